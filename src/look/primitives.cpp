/*
 * Draws the flat text, badges and buttons of the interface straight into an ImGui draw list. Text
 * is laid out first, because its measured size decides where its top-left corner goes; only then
 * is it painted, and the painted box is returned. Captions pass through one job builder, so badges
 * and buttons share the same lettering. A button senses the pointer before it picks colours, then
 * paints fill, border and caption in that order and finally publishes its accessible node.
 */
#include "look/primitives.h"

#include <algorithm>
#include <cmath>

#include "look/fonts.h"
#include "platform/text.h"
#include "ui/access.h"

namespace ov {
namespace {

// Offset from the anchor coordinate to the box's leading edge along one axis: for an extent of 40,
// Start gives 0, Center -20 and End -40.
float shift(Align align, float extent) {
    switch (align) {
        case Align::Start: return 0;
        case Align::Center: return -extent / 2;
        case Align::End: return -extent;
    }
    return 0;
}

// The rectangle is returned even when nothing is painted, so callers can still position things
// around an empty text.
ui::Rect place(ImDrawList* painter, ImVec2 top_left, const ui::TextLayout& text, bool paint) {
    if (paint) ui::paint(painter, top_left, text);
    return ui::rect_at(top_left, text.size);
}

bool has_text(std::string_view text) { return !text.empty(); }

}  // namespace

ImVec2 anchored(float x, float y, Anchor anchor, ImVec2 size) {
    return {x + shift(anchor.h, size.x), y + shift(anchor.v, size.y)};
}

void hairline(ImDrawList* painter, float left, float right, float y, Color color) {
    // Floored at 1, so a display scale of zero or below one neither divides by zero nor drops the
    // line under one pixel.
    const float scale = std::max(ImGui::GetIO().DisplayFramebufferScale.y, 1.0f);
    const float top = std::round(y * scale) / scale;
    // Rounded to whole device pixels and then brought back to points. At scale 1.5 with y 10.3,
    // the top is round(15.45) / 1.5 = 10 and the thickness 2 / 1.5 = 1.33, exactly two pixel rows.
    const float thickness = std::max(std::round(scale), 1.0f) / scale;
    painter->AddRectFilled({left, top}, {right, top + thickness}, color);
}

ui::TextJob caps_job(std::string_view text, float size, Color color, float spacing) {
    return {platform::to_upper(text), {mono_font(size), color, spacing}, {}};
}

ui::Rect draw_caps(ImDrawList* painter, float x, float y, Anchor anchor, std::string_view text, float size, Color color,
                   float spacing) {
    const ui::TextLayout laid = ui::layout(caps_job(text, size, color, spacing));
    return place(painter, anchored(x, y, anchor, laid.size), laid, has_text(text));
}

ui::Rect draw_text(ImDrawList* painter, float x, float y, Anchor anchor, std::string_view text, ui::FontId font,
                   Color color) {
    const ui::TextLayout laid = ui::layout(text, {font, color, 0}, {});
    return place(painter, anchored(x, y, anchor, laid.size), laid, has_text(text));
}

ui::Rect draw_elided(ImDrawList* painter, float x, float y, std::string_view text, ui::FontId font, Color color,
                     float max_width) {
    const ui::TextLayout laid =
        ui::layout(text, {font, color, 0}, {.max_width = max_width, .max_rows = 1, .break_anywhere = true});
    return place(painter, {x, y}, laid, has_text(text));
}

ui::Rect draw_wrapped(ImDrawList* painter, float x, float y, std::string_view text, ui::FontId font, Color color,
                      float max_width, int max_rows) {
    const ui::TextLayout laid = ui::layout(text, {font, color, 0}, {.max_width = max_width, .max_rows = max_rows});
    return place(painter, {x, y}, laid, has_text(text));
}

ui::Rect badge(ImDrawList* painter, float x, float y, std::string_view text, Color text_color, Color fill,
               Color border) {
    const ui::TextLayout laid = ui::layout(caps_job(text, 9.5f, text_color, 1.2f));
    // The box grows from the laid-out caption: a 30 by 10 text gives 42 by 18, and centring it
    // below leaves the margins even.
    const ui::Rect box{x, y, x + laid.size.x + 12, y + laid.size.y + 8};
    painter->AddRectFilled(ui::min(box), ui::max(box), fill);
    painter->AddRect(ui::min(box), ui::max(box), border);
    if (has_text(text)) {
        const ImVec2 c = ui::center(box);
        ui::paint(painter, {c.x - laid.size.x / 2, c.y - laid.size.y / 2}, laid);
    }
    return box;
}

ButtonColors button_colors(ButtonKind kind, const Palette& p, bool hovered, bool enabled) {
    // Masked before the switch, so no kind can give a disabled button its hover fill or border.
    hovered = hovered && enabled;
    ButtonColors c;
    switch (kind) {
        case ButtonKind::Outline: c = {hovered ? p.bg_hover : p.bg, hovered ? p.text_dim : p.border, p.text}; break;
        case ButtonKind::Solid:
            c = {hovered ? scale_premultiplied(p.ink, 0.85) : p.ink, std::nullopt, p.ink_text};
            break;
        case ButtonKind::Quiet: c = {hovered ? p.bg_hover : rgba(0, 0, 0, 0), std::nullopt, p.text_dim}; break;
    }
    // Runs after the switch to override the caption colour of whichever kind was chosen; fill and
    // border keep their resting colours.
    if (!enabled) c.caption = p.text_faint;
    return c;
}

void end_button(ImGuiID id, const ui::Rect& rect, std::string_view caption, bool enabled, bool hovered) {
    if (hovered) ImGui::SetMouseCursor(ImGuiMouseCursor_Hand);
    ui::expose({.id = id,
                .role = ui::Role::Button,
                .name = std::string(caption),
                .bounds = rect,
                .states = enabled ? 0u : ui::state::kDisabled});
}

ui::Response button(ImGuiID id, const ui::Rect& rect, std::string_view text, ButtonKind kind, const Palette& palette,
                    bool enabled) {
    ui::Response response = ui::interact(id, rect, enabled ? ui::Sense::Click : ui::Sense::Hover);
    // Hover sensing can still report the pointer over a disabled button, so the flag is cleared
    // here, before the colours, the cursor and the returned response use it.
    if (!enabled) response.hovered = false;
    const ButtonColors colors = button_colors(kind, palette, response.hovered, enabled);

    ImDrawList* painter = ImGui::GetWindowDrawList();
    if (alpha(colors.fill) > 0) painter->AddRectFilled(ui::min(rect), ui::max(rect), colors.fill);
    if (colors.border) painter->AddRect(ui::min(rect), ui::max(rect), *colors.border);

    ui::TextJob job = caps_job(text, 11, colors.caption, 1.4f);
    // Keeps 6 points free at each side: a button 100 wide gives its caption 88, and a longer one
    // is cut to a single row.
    job.wrap = {.max_width = ui::width(rect) - 12, .max_rows = 1, .break_anywhere = true};
    const ui::TextLayout laid = ui::layout(job);
    if (!text.empty()) {
        const ImVec2 c = ui::center(rect);
        ui::paint(painter, {c.x - laid.size.x / 2, c.y - laid.size.y / 2}, laid);
    }
    // Passes the text as the caller wrote it, so the accessible name is neither capitalised nor
    // shortened as the painted caption may be.
    end_button(id, rect, text, enabled, response.hovered);
    return response;
}

}  // namespace ov
