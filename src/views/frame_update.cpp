/*
 * Takes a LauncherApp through one frame in three stages. The first copies the frame's inputs into
 * the app, the second draws from that state and collects actions, and the third applies those
 * actions and passes the results out through the frame. The order matters: the views read the
 * palette that the first stage brings up to date, and queued actions wait until drawing is over.
 */
#include "views/frame_update.h"

#include <imgui.h>

#include <utility>

#include "engine/frame_steps.h"
#include "engine/launcher_app.h"
#include "look/aurora.h"
#include "look/style.h"
#include "ui/focus.h"
#include "ui/layer.h"
#include "ui/screenshot.h"
#include "views/keyboard.h"
#include "views/views.h"

namespace ov {

inline constexpr float kTitleBarHeight = 48;
inline constexpr float kFooterHeight = 34;

void steps_before_views(LauncherApp& app, ui::Frame& frame) {
    if (app.screenshot_path) {
        // The progress is kept in the app between frames and lent to the step in a local struct.
        // Without copying it back, the next frame would start from the old values.
        ui::ScreenshotState shot{app.frames, app.shot_requested};
        ui::screenshot_step(frame, shot, *app.screenshot_path);
        app.frames = shot.frames;
        app.shot_requested = shot.requested;
    }
    app.window_away = frame.away;
    update_palette(app.settings.theme, frame.system_dark, frame.high_contrast, app.palette, app.applied_palette);
    app.reduced_motion = frame.reduced_motion;
    // Set after update_palette so that the ring takes this frame's accent.
    ui::set_ring_color(app.palette.accent);
    advance_frame(app);
}

void draw_views(LauncherApp& app, ui::Frame& frame) {
    // A modal window or an open menu takes Escape for itself; the drawer stays.
    const bool modal_open = app.settings_open || app.confirm_uninstall || app.flags_edit ||
                            ImGui::IsPopupOpen("", ImGuiPopupFlags_AnyPopupId | ImGuiPopupFlags_AnyPopupLevel);
    // Key repeat is off, so holding Escape closes once for each press.
    if (!modal_open && ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Escape), false)) close_on_escape(app);
    handle_list_keys(app, frame);

    const ImVec2 size = ImGui::GetIO().DisplaySize;
    const ui::Rect screen{0, 0, size.x, size.y};
    // The backdrop changes only with the window's size and the palette.
    ui::draw_cached_layer(
        ImGui::GetBackgroundDrawList(), screen, (app.palette.dark ? 1 : 0) + (app.palette.high_contrast ? 2 : 0),
        [&](int w, int h) { return paint_backdrop(screen, w, h, app.palette); }, kBackdropDetail);
    draw_title_bar(app, frame, {0, 0, size.x, kTitleBarHeight});
    draw_list_area(app, {0, kTitleBarHeight, size.x, size.y - kFooterHeight});
    draw_footer(app, {0, size.y - kFooterHeight, size.x, size.y});
    draw_details(app, screen);
    draw_picture_viewer(app, screen);
    if (app.confirm_uninstall) draw_uninstall_dialog(app);
    if (app.flags_edit) draw_flags_dialog(app);
    if (app.settings_open) draw_settings_window(app);
    draw_toasts(app, screen);
    if (!frame.maximized) handle_window_edges(app, frame, screen);
}

void steps_after_views(LauncherApp& app, ui::Frame& frame) {
    apply_actions(app);
    frame.repaint_after(finish_frame(app));
    // The exchange empties app.notices, so a notice goes out once, and its strings can be moved
    // because nothing else holds them.
    for (Notice& notice : std::exchange(app.notices, {}))
        frame.out.notifications.emplace_back(std::move(notice.text), std::move(notice.open_label));
}

void update(LauncherApp& app, ui::Frame& frame) {
    steps_before_views(app, frame);
    draw_views(app, frame);
    steps_after_views(app, frame);
}

}  // namespace ov
