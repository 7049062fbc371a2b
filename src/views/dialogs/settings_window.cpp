// The settings window: every preference of the launcher, written straight into
// the settings record through edit_settings. Starting at log-in changes the system
// too, so that box queues an action instead.
#include <imgui.h>
#include <imgui_stdlib.h>

#include <algorithm>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

#include "base/unicode.h"
#include "engine/launcher_app.h"
#include "engine/settings_edits.h"
#include "i18n/translate.h"
#include "look/fonts.h"
#include "look/primitives.h"
#include "platform/files.h"
#include "platform/process.h"
#include "ui/access.h"
#include "ui/focus.h"
#include "views/dialogs/modal.h"
#include "views/dialogs/section.h"
#include "views/views.h"

namespace ov {
namespace {

constexpr float kContentWidth = 600;
constexpr float kBodyWidth = 588;
// The 12 points left beside the body are exactly the scrollbar's, so the rows keep their width
// whether or not the scrollbar shows.
constexpr float kScrollbarWidth = kContentWidth - kBodyWidth;

// A stock widget's label: the text shown, and an id that stays the same in
// every language.
std::string label(std::string_view text, std::string_view id) { return std::string(text) + "###" + std::string(id); }

// One option of a radio row or of the combo box. The text is only a view, so the string behind it
// must last until the row has been drawn.
template <class E>
struct Choice {
    std::string_view text;
    E value;
};

// Radio buttons on the current row; a click stores its value.
template <class E>
void radio_buttons(const char* id, std::initializer_list<Choice<E>> choices, E& value) {
    // Every button in a row has the same "radio" id, so the row's id and the index pushed below
    // are what keep the buttons apart. Two rows in one window therefore need different ids.
    ImGui::PushID(id);
    int index = 0;
    for (const Choice<E>& choice : choices) {
        if (index > 0) ImGui::SameLine();
        ImGui::PushID(index++);
        // Read before the button is handled, so on the frame of a click the clicked button is
        // still reported as unchecked; the next frame shows the new value.
        const bool checked = value == choice.value;
        if (ImGui::RadioButton(label(choice.text, "radio").c_str(), checked)) value = choice.value;
        ui::last_item_stop();
        ui::expose_last_item(ui::Role::RadioButton, choice.text, checked ? ui::state::kChecked : 0u);
        ImGui::PopID();
    }
    ImGui::PopID();
}

// Starts a row with text lowered to the baseline of framed widgets, and leaves the cursor on the
// same line for the widget that the caller draws next.
void row_label(std::string_view text) {
    ImGui::AlignTextToFramePadding();
    ImGui::TextUnformatted(text.data(), text.data() + text.size());
    ImGui::SameLine();
}

// The value is already the new one when this returns true, and true lasts for the one frame of the
// change. Callers that bind a settings field directly can ignore the result.
bool checkbox(std::string_view text, const char* id, bool& value) {
    const bool changed = ImGui::Checkbox(label(text, id).c_str(), &value);
    ui::last_item_stop();
    ui::expose_last_item(ui::Role::CheckBox, text, value ? ui::state::kChecked : 0u);
    return changed;
}

void check_every_row(const LauncherApp& app, CheckEvery& value) {
    const Choice<CheckEvery> choices[] = {
        {app.t("Every hour"), CheckEvery::Hour},
        {app.t("Every 4 hours"), CheckEvery::FourHours},
        {app.t("Every day"), CheckEvery::Day},
        {app.t("Only when I ask"), CheckEvery::Never},
    };
    row_label(app.t("Check for updates"));
    // One pass finds both the widest text and the text of the current value. Sizing the box for
    // the widest keeps it from changing width when another choice is picked.
    float widest = 0;
    std::string_view current;
    for (const auto& c : choices) {
        widest = std::max(widest, ImGui::CalcTextSize(c.text.data(), c.text.data() + c.text.size()).x);
        if (c.value == value) current = c.text;
    }
    const ImGuiStyle& style = ImGui::GetStyle();
    // The frame height is added for the square arrow button at the box's right end: a widest text
    // of 100 with padding 4 and frame height 20 gives 100 + 8 + 20 = 128.
    const float width = widest + style.FramePadding.x * 2 + ImGui::GetFrameHeight();
    // The box opens from its own press, so it is a stop before it is drawn.
    const ImVec2 at = ImGui::GetCursorScreenPos();
    const ui::Rect box{at.x, at.y, at.x + width, at.y + ImGui::GetFrameHeight()};
    ui::stock_stop(ImGui::GetID("##check-every"), box);
    ImGui::SetNextItemWidth(width);
    const bool open = ImGui::BeginCombo("##check-every", std::string(current).c_str());
    ui::expose({.id = ImGui::GetID("##check-every"),
                .role = ui::Role::ComboBox,
                .name = std::string(app.t("Check for updates")),
                .bounds = box,
                .states = open ? ui::state::kExpanded : 0u,
                .description = std::string(current)});
    // BeginCombo must be matched by EndCombo only when it returned true, so a closed box leaves
    // here, before the trap of the list is begun.
    if (!open) return;
    ui::begin_trap(ImGui::GetID("check-every-list"), true);
    int index = 0;
    for (const auto& c : choices) {
        const std::string id = "choice" + std::to_string(index++);
        // The numbered id keeps the entries distinct whatever their translated text. A pick is
        // written to the value at once; the box above was already drawn, so it shows the new text
        // from the next frame.
        if (ImGui::Selectable(label(c.text, id).c_str(), c.value == value)) value = c.value;
        ui::last_item_stop();
        ui::expose_last_item(ui::Role::MenuItem, c.text, c.value == value ? ui::state::kSelected : 0u);
    }
    ui::end_trap();
    ImGui::EndCombo();
}

// Each frame the entry starts from the stored folder; what it holds after the
// row, trimmed, is stored again (empty: the default folder). A relative folder is
// not stored: it would follow wherever the launcher was started from.
void install_folder_row(const LauncherApp& app, std::optional<std::string>& install_root) {
    // With no folder stored the entry is empty and the hint shows through. ImGui keeps its own
    // copy of the text while the entry is being edited, so a half-typed relative path stays
    // visible although it is not stored.
    std::string folder = install_root.value_or("");
    const std::string hint =
        std::string(app.t("System default")) + " \u2014 " + platform::path_to_utf8(Paths::default_install_root());
    ImGui::SetNextItemWidth(420);
    // SetKeyboardFocusHere acts on the next widget, so it has to stand directly before the entry.
    if (ui::focus_arrived(ImGui::GetID("##install-folder"))) ImGui::SetKeyboardFocusHere();
    ImGui::InputTextWithHint("##install-folder", hint.c_str(), &folder);
    ui::last_item_stop();
    if (ui::access_wanted()) {
        ui::expose_last_item(ui::Role::Entry, app.t("Install folder"));
        // Adds to the item exposed just before, so nothing else may be exposed between the two
        // calls.
        ui::access_last().text = folder;
    }
    ImGui::SameLine();
    // Clears the local text before it is trimmed and judged below, so the same frame already
    // resets the stored folder.
    if (ImGui::Button(label(app.t("Use default"), "use-default").c_str())) folder.clear();
    ui::last_item_stop();
    ui::expose_last_item(ui::Role::Button, app.t("Use default"));
    // A view into the local text, which must not change until the value has been copied out.
    // Spaces alone trim to empty and reset the folder; "apps" is relative, so the stored folder
    // stays as it was and the message below appears.
    const std::string_view trimmed = trim(folder);
    const bool relative = !trimmed.empty() && !platform::path_from_utf8(trimmed).is_absolute();
    if (trimmed.empty()) install_root.reset();
    else if (!relative)
        install_root = std::string(trimmed);
    if (relative) {
        const std::string example = platform::path_to_utf8(Paths::default_install_root());
        wrapped_label(fill(app.t("Enter a full folder path, such as {example}."), {{"example", example}}),
                      proportional_font(12.5f), app.palette.danger);
    }
}

// One row per hidden id; "Unhide App" removes every occurrence of its id.
void hidden_rows(const LauncherApp& app, std::vector<std::string>& hidden, const Palette& palette) {
    if (hidden.empty()) {
        wrapped_label(app.t("None"), proportional_font(13), palette.text_faint);
        return;
    }
    // The id is copied and the removal waits until after the loop: erasing inside it would shift
    // the rows still to be drawn and leave the name's view dangling.
    std::optional<std::string> unhide;
    for (std::size_t i = 0; i < hidden.size(); ++i) {
        const AppEntry* entry = app.find_app(hidden[i]);
        // A hidden id whose app is not found is listed by the id itself, so it can still be
        // unhidden.
        const std::string_view name = entry ? std::string_view(entry->name) : std::string_view(hidden[i]);
        // The row number keeps the buttons apart, since they share one label id and the same app
        // id may occur twice.
        ImGui::PushID(static_cast<int>(i));
        ImGui::AlignTextToFramePadding();
        ImGui::TextUnformatted(name.data(), name.data() + name.size());
        ImGui::SameLine();
        if (ImGui::SmallButton(label(app.t("Unhide App"), "unhide").c_str())) unhide = hidden[i];
        ui::last_item_stop();
        if (ui::access_wanted()) {
            ui::expose_last_item(ui::Role::Button, app.t("Unhide App"));
            ui::access_last().description = std::string(name);
        }
        ImGui::PopID();
    }
    // Compares against the copy, not an element of the list being changed. With a, b, a hidden,
    // unhiding a leaves only b.
    if (unhide) std::erase(hidden, *unhide);
}

// Draws all sections in order. Widgets write into the record passed in, while effects beyond it
// are queued in app.actions.
void body(LauncherApp& app, Settings& s) {
    const Palette& p = app.palette;
    const ui::FontId label13 = proportional_font(13);
    const ui::FontId note = proportional_font(12.5f);

    section(app.t("Appearance"), p);
    radio_buttons<Theme>(
        "theme", {{app.t("Match system"), Theme::System}, {app.t("Light"), Theme::Light}, {app.t("Dark"), Theme::Dark}},
        s.theme);

    section(app.t("Language"), p);
    // The languages are named in their own words.
    radio_buttons<Language>(
        "language",
        {{app.t("Automatic"), Language::Auto}, {"English", Language::English}, {"Espa\u00f1ol", Language::Spanish}},
        s.language);

    section(app.t("Default install folder"), p);
    wrapped_label(app.t("Install folder"), label13, p.text_dim);
    install_folder_row(app, s.install_root);
    wrapped_label(std::string(app.t("Apps are placed inside this folder.")) + " " +
                      std::string(app.t("New installs use this folder. Updates stay in their current location.")),
                  note, p.text_faint);
    ImGui::Dummy({0, 6});
    wrapped_label(app.t("Install new apps as"), label13, p.text_dim);
    if (platform::runs_windows_programs()) {
        radio_buttons<PackageKind>(
            "kind", {{app.t("Installer (.msi)"), PackageKind::Msi}, {app.t("Portable (.zip)"), PackageKind::Zip}},
            s.preferred_kind);
    } else {
        // Windows Installer packages need Windows: the choice is shown fixed, and the
        // stored one is left for the user's Windows machines.
        PackageKind here = PackageKind::Zip;
        ImGui::BeginDisabled();
        radio_buttons<PackageKind>(
            "kind", {{app.t("Installer (.msi)"), PackageKind::Msi}, {app.t("Portable (.zip)"), PackageKind::Zip}},
            here);
        ImGui::EndDisabled();
        wrapped_label(app.t("Installer packages (.msi) need Windows; here apps are installed portable."), note,
                      p.text_faint);
    }
    wrapped_label(app.t("Updates always use the format an app was installed with."), note, p.text_faint);

    section(app.t("Updates"), p);
    check_every_row(app, s.check_every);
    checkbox(app.t("Automatically download and install updates"), "auto-update", s.auto_update);
    checkbox(app.t("Ask for permission once when updating all apps"), "batch-updates", s.batch_updates);
    checkbox(app.t("Notify me when an installed app has an update"), "notify", s.notify);
    checkbox(app.t("Include pre-releases (betas and release candidates)"), "prereleases", s.prereleases);
    row_label(app.t("Launcher version"));
    radio_buttons<LauncherChannel>(
        "channel", {{app.t("Stable"), LauncherChannel::Stable}, {app.t("Nightly"), LauncherChannel::Nightly}},
        s.launcher_version);

    section(app.t("Running in the background"), p);
    checkbox(app.t("Keep running when the window is closed"), "close-to-tray", s.close_to_tray);
    // The box works on a copy, so a click does not touch the record. Until the stored setting
    // itself changes, the next frame shows the old state again.
    bool start_at_login = s.start_at_login;
    if (checkbox(app.t("Start Suite OV when I log in"), "start-at-login", start_at_login))
        app.actions.push_back(action::SetLoginItem{start_at_login});

    section(app.t("Community"), p);
    checkbox(app.t("Hide community apps"), "hide-community", s.hide_community_apps);

    section(app.t("Hidden Apps"), p);
    wrapped_label(app.t("Apps you hid"), label13, p.text_dim);
    hidden_rows(app, s.hidden, p);

    section(app.t("Catalog"), p);
    wrapped_label(app.t("Edit the catalog to list your own apps, then check for updates."), label13, p.text_dim);
    wrapped_label(platform::path_to_utf8(app.paths.catalog()), mono_font(11.5f), p.text_faint);
    if (ImGui::Button(label(app.t("Open catalog file"), "open-catalog").c_str()))
        app.actions.push_back(action::OpenCatalog{});
    ui::last_item_stop();
    ui::expose_last_item(ui::Role::Button, app.t("Open catalog file"));
    // Besides the space at the end, this is the last item of the body, and scroll_area takes the
    // content's height from its bottom edge.
    ImGui::Dummy({0, 10});
}

// At most H = max(screen height − 120, 300) tall, else as tall as the body (the
// body's height is the one measured in the previous frame).
void scroll_area(LauncherApp& app) {
    // A screen 720 high allows 600; at 380 the floor of 300 applies instead of 260.
    const float max_height = std::max(ImGui::GetIO().DisplaySize.y - 120, 300.0f);
    // Storage and key are fetched before the child begins, so they belong to the enclosing window,
    // and the write inside the child reaches the same slot that is read here. With nothing
    // measured yet, the full height is used.
    ImGuiStorage* memory = ImGui::GetStateStorage();
    const ImGuiID height_key = ImGui::GetID("body-height");
    const float height = std::min(memory->GetFloat(height_key, max_height), max_height);

    ImGui::SetNextWindowContentSize({kBodyWidth, 0});
    // The scrollbar size must be in force when the child begins. It is popped straight after, so
    // lists opened from the body keep the usual size.
    ImGui::PushStyleVar(ImGuiStyleVar_ScrollbarSize, kScrollbarWidth);
    const bool visible = ImGui::BeginChild("body", {kContentWidth, height});
    ImGui::PopStyleVar();
    // When the child is not visible the body is skipped and the last measured height is kept;
    // EndChild is needed in either case.
    if (visible) {
        edit_settings(app, [&](Settings& s) { body(app, s); });
        // Adding the scroll offset makes the height independent of the scroll position: an item
        // ending at 700 in a window at 100, scrolled by 200, gives 800.
        memory->SetFloat(height_key, ImGui::GetItemRectMax().y - ImGui::GetWindowPos().y + ImGui::GetScrollY());
    }
    ImGui::EndChild();
}

}  // namespace

// The frame's callback returns false when the cross is clicked, and modal reports that like its
// own ways of closing. Closing is only queued here.
void draw_settings_window(LauncherApp& app) {
    const bool open = modal("##settings", app.t("Settings"), kContentWidth, app.palette, [&] {
        const Palette& p = app.palette;
        const ImVec2 top = ImGui::GetCursorScreenPos();
        draw_text(ImGui::GetWindowDrawList(), top.x, top.y + 15, Anchor::left_center(), app.t("Settings"),
                  bold_font(22), p.text);
        const bool close =
            close_button(ImGui::GetID("close"), {top.x + kContentWidth - 30, top.y}, app.t("Close (Esc)"), p);
        // Claims the title's row, as tall as the cross, so that the scroll area starts below both.
        ImGui::Dummy({kContentWidth, 30});
        ImGui::Dummy({0, 6});

        scroll_area(app);
        // The click was taken before the scroll area was drawn, but is returned after it, so edits
        // made in this last frame still go through.
        return !close;
    });
    if (!open) app.actions.push_back(action::CloseSettings{});
}

}  // namespace ov
