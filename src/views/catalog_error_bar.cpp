#include "views/catalog_error_bar.h"

#include <imgui.h>

#include <algorithm>
#include <string>

#include "engine/launcher_app.h"
#include "i18n/reader_text.h"
#include "i18n/translate.h"
#include "look/fonts.h"
#include "look/primitives.h"
#include "platform/files.h"
#include "ui/focus.h"

namespace ov {
namespace {

constexpr float kMarginX = 20;
constexpr float kMarginY = 10;
constexpr float kRowGap = 4;
constexpr float kButtonHeight = 30;
constexpr float kButtonGap = 16;
constexpr int kMessageRows = 3;  // a reader's message is one line; a long app name may wrap it

}  // namespace

ui::Rect draw_catalog_error_bar(LauncherApp& app, const ui::Rect& area) {
    if (!app.catalog_error) return area;
    const Palette& p = app.palette;
    ImDrawList* painter = ImGui::GetWindowDrawList();

    // The button keeps its whole label; the texts take the rest of the width.
    const std::string_view open = app.t("Open catalog file");
    const float button_width = ui::layout(caps_job(open, 11, p.text, 1.4f)).size.x + 32;
    const float text_width = std::max(ui::width(area) - 2 * kMarginX - button_width - kButtonGap, 120.0f);

    const std::string message =
        fill(app.t("The catalog couldn't be read: {e}"), {{"e", reader_text(app.spanish, *app.catalog_error)}});
    const ui::TextLayout said =
        ui::layout(message, {proportional_font(13.5f), p.text, 0}, {.max_width = text_width, .max_rows = kMessageRows});
    // The file's path, cut at any character: it is one long word.
    const ui::TextLayout file =
        ui::layout(platform::path_to_utf8(app.paths.catalog()), {mono_font(11.5f), p.text_dim, 0},
                   {.max_width = text_width, .max_rows = 2, .break_anywhere = true});
    const ui::TextLayout hint =
        ui::layout(app.t("Showing the built-in apps. Fix the file, then check for updates."),
                   {proportional_font(12.5f), p.text_dim, 0}, {.max_width = text_width, .max_rows = 2});

    const float content = said.size.y + kRowGap + file.size.y + kRowGap + hint.size.y;
    const float height = std::max(content, kButtonHeight) + 2 * kMarginY;
    const ui::Rect bar{area.left, area.top, area.right, std::min(area.top + height, area.bottom)};
    painter->AddRectFilled(ui::min(bar), ui::max(bar), p.bg_faint);
    painter->AddRectFilled({bar.left, bar.top}, {bar.left + 3, bar.bottom}, p.danger);
    painter->AddLine({bar.left, bar.bottom - 0.5f}, {bar.right, bar.bottom - 0.5f}, p.line);

    float y = bar.top + kMarginY;
    ui::paint(painter, {bar.left + kMarginX, y}, said);
    y += said.size.y + kRowGap;
    ui::paint(painter, {bar.left + kMarginX, y}, file);
    y += file.size.y + kRowGap;
    ui::paint(painter, {bar.left + kMarginX, y}, hint);

    const float mid = (bar.top + bar.bottom) / 2;
    const ui::Rect button_rect{bar.right - kMarginX - button_width, mid - kButtonHeight / 2, bar.right - kMarginX,
                               mid + kButtonHeight / 2};
    if (button(ImGui::GetID("catalog-error-open"), button_rect, open, ButtonKind::Outline, p).clicked)
        app.actions.push_back(action::OpenCatalog{});
    ui::tab_stop(ImGui::GetID("catalog-error-open"), button_rect);

    return {area.left, bar.bottom, area.right, area.bottom};
}

}  // namespace ov
