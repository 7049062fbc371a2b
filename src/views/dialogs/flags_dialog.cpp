// Edits the launch options of one app; the text is saved only through "Save".
#include <imgui.h>
#include <imgui_stdlib.h>

#include <string>

#include "engine/launcher_app.h"
#include "i18n/translate.h"
#include "look/fonts.h"
#include "store/values.h"
#include "ui/access.h"
#include "ui/focus.h"
#include "views/dialogs/modal.h"
#include "views/views.h"

namespace ov {

// Called in each frame while app.flags_edit is set; it is dereferenced at once, so the caller has
// to check it first.
void draw_flags_dialog(LauncherApp& app) {
    const AppEntry* shown = app.find_app(app.flags_edit->first);
    // The app may have left the catalog while its options are being edited; the title then has an
    // empty name and the dialog goes on working.
    const std::string title = fill(app.t("{name} launch options"), {{"name", shown ? shown->name : std::string()}});
    const bool open = modal("##launch-options", title, 460, app.palette, [&] {
        const Palette& p = app.palette;
        // References into app.flags_edit: typing changes the stored text in place, which is how it
        // lasts from frame to frame.
        auto& [id, text] = *app.flags_edit;
        wrapped_label(title, bold_font(19), p.text);
        ImGui::Dummy({0, 6});
        wrapped_label(app.t("Flags added each time the app is opened"), proportional_font(14), p.text_dim);
        ImGui::Dummy({0, 10});

        ImGui::PushFont(mono_font(13).font);
        ImGui::PushStyleVar(ImGuiStyleVar_FramePadding, {8, 8});
        ImGui::SetNextItemWidth(-FLT_MIN);
        // Typing goes to the field from the moment the dialog shows.
        if (ImGui::IsWindowAppearing() || ui::focus_arrived(ImGui::GetID("##flags"))) ImGui::SetKeyboardFocusHere();
        // With this flag the call returns true on Enter, not on every edit.
        const bool entered =
            ImGui::InputTextWithHint("##flags", "--flag \"\u2026\"", &text, ImGuiInputTextFlags_EnterReturnsTrue);
        ui::last_item_stop();
        if (ui::access_wanted()) {
            ui::expose_last_item(ui::Role::Entry, app.t("Flags added each time the app is opened"));
            ui::access_last().text = text;
        }
        ImGui::PopStyleVar();
        ImGui::PopFont();

        // Checked on the text as it is after this frame's typing.
        const bool quotes_closed = split_flags(text).has_value();
        ImGui::Dummy({0, 6});
        if (quotes_closed)
            wrapped_label(app.t("Separate flags with spaces. Quote a value that has spaces in it."),
                          proportional_font(12.5f), p.text_faint);
        else
            wrapped_label(app.t("A quote isn't closed."), proportional_font(12.5f), p.danger);
        ImGui::Dummy({0, 16});

        const ButtonRow row = button_row(app.t("Cancel"), app.t("Save"), p, quotes_closed);
        // Enter saves as "Save" does, when "Save" may.
        const bool save = row.confirm || (entered && quotes_closed);
        if (save) app.actions.push_back(action::SaveFlags{id, text});
        return !row.cancel && !save;
    });
    // Reached after Save, Cancel, Escape or a press outside. The reset waits until modal has
    // returned because its body works on references into this value.
    if (!open) app.flags_edit.reset();
}

}  // namespace ov
