#include "app/launcher_app.h"
#include "app/views/cards_view.h"
#include "app/views/catalog_error_bar.h"
#include "app/views/feed_expired_bar.h"
#include "app/views/table_view.h"
#include "app/views/views.h"

namespace ov {

void draw_list_area(LauncherApp& app, const ui::Rect& area) {
    const ui::Rect rect = draw_feed_expired_bar(app, draw_catalog_error_bar(app, area));
    if (app.settings.view == View::Table) draw_table(app, rect);
    else draw_cards(app, rect);
    app.scroll_to_focus = false;  // asked for once; the scroll follows in the next frame
}

}  // namespace ov
