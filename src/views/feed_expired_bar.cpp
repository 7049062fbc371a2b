/*
 * Lays out the message and its hint first, because the bar is drawn from finished layouts, and
 * then hands back the area that remains, so views below move down by whatever the bar took.
 */
#include "views/feed_expired_bar.h"

#include <imgui.h>

#include <algorithm>
#include <string>

#include "engine/launcher_app.h"
#include "i18n/dates.h"
#include "i18n/translate.h"
#include "jobs/feed.h"
#include "look/fonts.h"
#include "look/primitives.h"
#include "store/values.h"
#include "views/notice_bar.h"

namespace ov {
ui::Rect draw_feed_expired_bar(LauncherApp& app, const ui::Rect& area) {
    if (!feed_out_of_date(app)) return area;
    const Palette& p = app.palette;
    ImDrawList* painter = ImGui::GetWindowDrawList();
    // Keeps at least 120 points for wrapping when the area is narrower than its margins allow.
    const float text_width = std::max(ui::width(area) - 2 * kNoticeMarginX, 120.0f);

    // Both the cache and the expiry time are dereferenced here, so feed_out_of_date may be true
    // only when both are set.
    const std::string message =
        fill(app.t("The feed of {host} went out of date {ago}; updates from it are paused until its publisher "
                   "renews it."),
             {{"host", feed_host(app.feed.cache->url)}, {"ago", ago(app.spanish, *app.feed.expires, now(app.clock))}});
    const ui::TextLayout said =
        ui::layout(message, {proportional_font(13.5f), p.text, 0}, {.max_width = text_width, .max_rows = 3});
    const ui::TextLayout hint =
        ui::layout(app.t("Installed apps still open as usual."), {proportional_font(12.5f), p.text_dim, 0},
                   {.max_width = text_width, .max_rows = 2});

    const ui::Rect bar = draw_notice_bar(painter, area, p.amber, {&said, &hint}, 0, p);
    return {area.left, bar.bottom, area.right, area.bottom};
}

}  // namespace ov
