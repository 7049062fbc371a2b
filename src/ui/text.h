#pragma once
// Text layout on ImGui fonts: letter spacing, rows limited in width and number,
// word wrapping and elision with "…".

#include <imgui.h>

#include <cstddef>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "base/color.h"
#include "ui/context.h"

namespace ov::ui {

// A font at a size in points. `font` is the baked face nearest at or above the
// size; it is drawn scaled to `size`.
struct FontId {
    ImFont* font = nullptr;
    float size = 0;
};

// The baked face of `family` for `size`; the largest one when none is as large.
FontId font(Family family, float size);

inline constexpr std::string_view kEllipsis = "\u2026";

struct TextFormat {
    FontId font;
    Color color = rgba(0, 0, 0);
    float letter_spacing = 0;  // extra points between two characters
};

struct Wrap {
    float max_width = std::numeric_limits<float>::infinity();
    int max_rows = 0;             // 0: unlimited
    bool break_anywhere = false;  // false: break after white space where possible
};

// What to lay out: one run of text in one format.
struct TextJob {
    std::string text;
    TextFormat format;
    Wrap wrap;
};

struct TextRow {
    std::string text;
    float width = 0;
};

struct TextLayout {
    TextFormat format;
    std::vector<TextRow> rows;  // from layout() at least one, empty for an empty text
    ImVec2 size{0, 0};
    bool elided = false;  // text was cut and the last row ends with "…"
    // Rows left out before `rows` (layout_rows); painting starts that much lower.
    std::size_t first_row = 0;

    float row_height() const { return format.font.size; }
};

// Width of one row of text: the advances plus the spacing between characters.
float text_width(std::string_view text, FontId font, float letter_spacing = 0);

// Breaks the text into rows: at line feeds, and where a row would pass
// `max_width`, after the last white space (a word longer than a row is broken
// anywhere). When more rows than `max_rows` result, the last kept row ends with
// "…", shortened until it fits. The text is read only as far as the rows kept
// (and one character more, to know whether it was cut).
TextLayout layout(const TextJob& job);
TextLayout layout(std::string_view text, const TextFormat& format, const Wrap& wrap);

// layout() building only the rows from `first` on, at most `count` of them: the
// others are counted, never built, so a long text in a scroll area costs little
// beyond the rows in view. `size.y` covers every row and `first_row` is `first`;
// `size.x` is the widest row built.
TextLayout layout_rows(std::string_view text, const TextFormat& format, const Wrap& wrap, std::size_t first,
                       std::size_t count);

// Paints the rows from `top_left`, each character snapped to whole pixels.
// Characters outside the painter's clip rectangle are left out.
void paint(ImDrawList* painter, ImVec2 top_left, const TextLayout& text);

}  // namespace ov::ui
