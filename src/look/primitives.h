#pragma once
// The launcher's typography and flat controls: the upper-case, letter-spaced
// monospace caption, elided and wrapped text, badges and buttons. Painters take
// the draw list to paint into, so they clip like the rest of its content.

#include <imgui.h>

#include <optional>
#include <string_view>

#include "base/palette.h"
#include "ui/interact.h"
#include "ui/text.h"

namespace ov {

enum class Align { Start, Center, End };

// Which point of the text's box (x, y) names: horizontal then vertical.
struct Anchor {
    Align h = Align::Start;
    Align v = Align::Start;

    static constexpr Anchor left_top() { return {Align::Start, Align::Start}; }
    static constexpr Anchor left_center() { return {Align::Start, Align::Center}; }
    static constexpr Anchor center() { return {Align::Center, Align::Center}; }
    static constexpr Anchor right_center() { return {Align::End, Align::Center}; }
    static constexpr Anchor right_top() { return {Align::End, Align::Start}; }
};

// The caption style: the text in capitals (full case mapping, so it may grow),
// monospace at `size`, with `spacing` extra points between characters.
ui::TextJob caps_job(std::string_view text, float size, Color color, float spacing);

ui::Rect draw_caps(ImDrawList* painter, float x, float y, Anchor anchor, std::string_view text, float size, Color color,
                   float spacing);
// One text as given, broken only at line feeds.
ui::Rect draw_text(ImDrawList* painter, float x, float y, Anchor anchor, std::string_view text, ui::FontId font,
                   Color color);
// One row of at most `max_width`, cut at any character and ended with "…".
ui::Rect draw_elided(ImDrawList* painter, float x, float y, std::string_view text, ui::FontId font, Color color,
                     float max_width);
// Wrapped at word boundaries to `max_width`; at most `max_rows`, the last kept
// row ending with "…" when text was left out.
ui::Rect draw_wrapped(ImDrawList* painter, float x, float y, std::string_view text, ui::FontId font, Color color,
                      float max_width, int max_rows);

// A caption in a flat box: 6 points of margin left and right, 4 above and below.
ui::Rect badge(ImDrawList* painter, float x, float y, std::string_view text, Color text_color, Color fill,
               Color border);

enum class ButtonKind { Outline, Solid, Quiet };

struct ButtonColors {
    Color fill = 0;               // transparent: no fill
    std::optional<Color> border;  // 1 point, inside the rectangle
    Color caption = 0;
};

// The look of a button; `hovered` counts only for an enabled button.
ButtonColors button_colors(ButtonKind kind, const Palette& palette, bool hovered, bool enabled);

// What every push button ends with: the pointing hand while it is hovered, and its
// node for screen readers, named by its caption.
void end_button(ImGuiID id, const ui::Rect& rect, std::string_view caption, bool enabled, bool hovered);

// A flat box with a caption, in the current window. A disabled button only
// senses hover, never looks hovered, never clicks and leaves the cursor alone.
ui::Response button(ImGuiID id, const ui::Rect& rect, std::string_view text, ButtonKind kind, const Palette& palette,
                    bool enabled = true);

// The top-left point of a box of `size` placed at (x, y) by `anchor`.
ImVec2 anchored(float x, float y, Anchor anchor, ImVec2 size);

// A horizontal line one point thick whose top edge is at `y`, moved to the
// nearest whole device pixel so that it covers whole pixel rows at any display
// scale instead of blurring over two.
void hairline(ImDrawList* painter, float left, float right, float y, Color color);

}  // namespace ov
