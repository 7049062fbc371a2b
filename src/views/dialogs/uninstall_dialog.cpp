// Asks before an app is uninstalled.
#include <imgui.h>

#include <string>

#include "engine/launcher_app.h"
#include "i18n/translate.h"
#include "look/fonts.h"
#include "views/dialogs/modal.h"
#include "views/views.h"

namespace ov {

// Must be called only while confirm_uninstall holds an id, since it is dereferenced unchecked. The
// id is copied because the queued action needs it and the field is cleared at the end.
void draw_uninstall_dialog(LauncherApp& app) {
    const std::string id = *app.confirm_uninstall;
    const AppEntry* shown = app.find_app(id);
    // An app that is no longer found leaves the name empty rather than stopping the dialog.
    const std::string title = fill(app.t("Uninstall {name}?"), {{"name", shown ? shown->name : std::string()}});
    const bool open = modal("##uninstall", title, 420, app.palette, [&] {
        const Palette& p = app.palette;
        wrapped_label(title, bold_font(19), p.text);
        ImGui::Dummy({0, 8});
        // Only a Windows Installer record is removed through Windows; the kind
        // must match exactly.
        const InstalledApp* record = app.installed_app(id);
        const bool installer = record && record->kind == "msi";
        wrapped_label(installer ? app.t("Windows will remove it like any installed program. Your documents and "
                                        "settings stay.")
                                : app.t("The app will be removed. Your documents and settings stay."),
                      proportional_font(14), p.text_dim);
        ImGui::Dummy({0, 18});
        const ButtonRow row = button_row(app.t("Cancel"), app.t("Uninstall"), p);
        if (row.confirm) app.actions.push_back(action::Uninstall{id});
        // Either button closes the dialog, but only the confirm button has queued the removal.
        return !row.cancel && !row.confirm;
    });
    // Also reached after Escape or a click outside, when the callback did not run and nothing was
    // queued.
    if (!open) app.confirm_uninstall.reset();
}

}  // namespace ov
