#include <imgui.h>

#include "engine/launcher_app.h"
#include "engine/list_model.h"
#include "platform/clock.h"
#include "ui/access.h"
#include "ui/interact.h"
#include "views/cards_view.h"
#include "views/catalog_error_bar.h"
#include "views/feed_expired_bar.h"
#include "views/keyboard.h"
#include "views/table_view.h"
#include "views/views.h"

namespace ov {

namespace {

// What the list model needs to keep the order still under the pointer.
void note_pointer(LauncherApp& app, const ui::Rect& area) {
    const ImGuiIO& io = ImGui::GetIO();
    PointerOverList& p = app.pointer_over_list;
    const platform::Instant now = app.clock.monotonic();
    // Under a dialog, a menu or the drawer the list is not what the pointer is on.
    p.over = ImGui::IsMouseHoveringRect(ui::min(area), ui::max(area), false) &&
             !ImGui::IsPopupOpen("", ImGuiPopupFlags_AnyPopupId | ImGuiPopupFlags_AnyPopupLevel) && !app.details;
    if (p.over && (io.MouseDelta.x != 0 || io.MouseDelta.y != 0)) p.moved_at = now;
    if (p.over && ImGui::IsMouseClicked(ImGuiMouseButton_Left)) p.clicked_at = now;
}

}  // namespace

void draw_list_area(LauncherApp& app, const ui::Rect& area) {
    note_pointer(app, area);
    const ui::Rect rect = draw_feed_expired_bar(app, draw_catalog_error_bar(app, area));
    list_stop(rect);
    ui::begin_group({.id = list_stop_id(),
                     .role = app.settings.view == View::Table ? ui::Role::Table : ui::Role::List,
                     .name = std::string(app.t("Apps")),
                     .bounds = rect});
    if (app.settings.view == View::Table) draw_table(app, rect);
    else
        draw_cards(app, rect);
    ui::end_group();
    app.scroll_to_focus = false;  // asked for once; the scroll follows in the next frame
}

}  // namespace ov
