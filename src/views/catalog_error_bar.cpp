/*
 * Puts a notice strip along the top of a view's area while app.catalog_error holds an error, and
 * hands the caller the space beneath it. The three texts are laid out first, because the strip is
 * drawn around them and its bottom edge is known only afterwards. The button is then centred on
 * the finished strip, and a click on it queues an action on app.actions instead of opening the
 * file here.
 */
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
#include "views/notice_bar.h"

namespace ov {
namespace {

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
    // Measured from the laid-out label, so a longer translation widens the button: a label 120
    // points wide gives 152.
    const float button_width = ui::layout(caps_job(open, 11, p.text, 1.4f)).size.x + 32;
    // The floor of 120 keeps the wrap width positive in a narrow window, where the subtraction
    // could go below zero.
    const float text_width = std::max(ui::width(area) - 2 * kNoticeMarginX - button_width - kButtonGap, 120.0f);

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

    const ui::Rect bar = draw_notice_bar(painter, area, p.danger, {&said, &file, &hint}, kButtonHeight, p);

    const float mid = (bar.top + bar.bottom) / 2;
    const ui::Rect button_rect{bar.right - kNoticeMarginX - button_width, mid - kButtonHeight / 2,
                               bar.right - kNoticeMarginX, mid + kButtonHeight / 2};
    if (button(ImGui::GetID("catalog-error-open"), button_rect, open, ButtonKind::Outline, p).clicked)
        app.actions.push_back(action::OpenCatalog{});
    ui::tab_stop(ImGui::GetID("catalog-error-open"), button_rect);

    // Only the top edge moves down; left, right and bottom stay as the caller gave them.
    return {area.left, bar.bottom, area.right, area.bottom};
}

}  // namespace ov
