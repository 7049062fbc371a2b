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

namespace ov {
namespace {

constexpr float kMarginX = 20;
constexpr float kMarginY = 10;
constexpr float kRowGap = 4;

}  // namespace

ui::Rect draw_feed_expired_bar(LauncherApp& app, const ui::Rect& area) {
    if (!feed_out_of_date(app)) return area;
    const Palette& p = app.palette;
    ImDrawList* painter = ImGui::GetWindowDrawList();
    const float text_width = std::max(ui::width(area) - 2 * kMarginX, 120.0f);

    const std::string message =
        fill(app.t("The feed of {host} went out of date {ago}; updates from it are paused until its publisher "
                   "renews it."),
             {{"host", feed_host(app.feed.cache->url)}, {"ago", ago(app.spanish, *app.feed.expires, now(app.clock))}});
    const ui::TextLayout said =
        ui::layout(message, {proportional_font(13.5f), p.text, 0}, {.max_width = text_width, .max_rows = 3});
    const ui::TextLayout hint =
        ui::layout(app.t("Installed apps still open as usual."), {proportional_font(12.5f), p.text_dim, 0},
                   {.max_width = text_width, .max_rows = 2});

    const float height = said.size.y + kRowGap + hint.size.y + 2 * kMarginY;
    const ui::Rect bar{area.left, area.top, area.right, std::min(area.top + height, area.bottom)};
    painter->AddRectFilled(ui::min(bar), ui::max(bar), p.bg_faint);
    painter->AddRectFilled({bar.left, bar.top}, {bar.left + 3, bar.bottom}, p.amber);
    painter->AddLine({bar.left, bar.bottom - 0.5f}, {bar.right, bar.bottom - 0.5f}, p.line);
    float y = bar.top + kMarginY;
    ui::paint(painter, {bar.left + kMarginX, y}, said);
    y += said.size.y + kRowGap;
    ui::paint(painter, {bar.left + kMarginX, y}, hint);
    return {area.left, bar.bottom, area.right, area.bottom};
}

}  // namespace ov
