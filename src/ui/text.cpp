#include "ui/text.h"

#include <imgui_internal.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace ov::ui {
namespace {

constexpr float kFitSlack = 1e-3f;  // float sums of the same widths may differ in the last bit

// Advances of a font drawn at a size, in points: the baked advance scaled once.
struct Advances {
    const ImFont* font;
    float scale;

    explicit Advances(const FontId& f) : font(f.font), scale(f.font ? f.size / f.font->FontSize : 0.0f) {}
    float operator()(ImWchar c) const { return font ? font->GetCharAdvance(c) * scale : 0.0f; }
};

ImWchar next_char(std::string_view text, std::size_t& pos) {
    if (const auto byte = static_cast<unsigned char>(text[pos]); byte < 0x80) {
        ++pos;
        return byte;
    }
    unsigned int c = 0;
    const int n = ImTextCharFromUtf8(&c, text.data() + pos, text.data() + text.size());
    pos += n > 0 ? std::size_t(n) : 1;
    // Fonts hold 16-bit code points; anything beyond draws as the fonts' fallback.
    return c > 0xFFFF ? ImWchar(0xFFFD) : ImWchar(c);
}

bool is_break_space(ImWchar c) { return c == ' ' || c == '\t' || c == 0x3000; }

constexpr std::size_t kNone = std::numeric_limits<std::size_t>::max();

// One row: bytes [begin, end) of the text and its width; the same up to its last
// character that is not white space (where an ellipsis would follow); and
// whether another row comes after it.
struct RowSpan {
    std::size_t begin, end;
    float width;
    std::size_t ink_end;
    float ink_width;
    bool more;
};

// Breaks the text into rows as layout() describes, handing each to `on_row`
// until it returns false. Characters are decoded as they are reached, so the
// text after the last row wanted is never read.
template <class OnRow>
void break_rows(std::string_view text, const TextFormat& fmt, const Wrap& wrap, OnRow&& on_row) {
    const Advances advances(fmt.font);
    const float spacing = fmt.letter_spacing;
    const float limit = wrap.max_width + kFitSlack;

    // The row being filled. Widths are summed character by character from its
    // start, the same way every time, so equal spans give equal floats.
    std::size_t row = 0;
    bool empty = true;
    float x = 0;
    std::size_t ink_end = 0;
    float ink_width = 0;
    // After the row's last white space: where a next row would start, and the
    // row up to the ink before it.
    std::size_t brk = kNone, brk_ink_end = 0;
    float brk_ink_width = 0;

    const auto start_row = [&](std::size_t at) {
        row = ink_end = at;
        empty = true;
        x = ink_width = 0;
        brk = kNone;
    };
    const auto add = [&](ImWchar c, float advance, std::size_t next) {
        x += advance + (empty ? 0 : spacing);
        empty = false;
        if (is_break_space(c)) {
            brk = next;
            brk_ink_end = ink_end;
            brk_ink_width = ink_width;
        } else {
            ink_end = next;
            ink_width = x;
        }
    };

    std::size_t pos = 0;
    start_row(0);
    while (true) {
        std::size_t line_end = text.size();
        bool line_feed = false;
        while (pos < text.size()) {
            const std::size_t at = pos;
            const ImWchar c = next_char(text, pos);
            if (c == '\n') {
                line_end = at;
                line_feed = true;
                break;
            }
            const float advance = advances(c);
            if (!empty && x + (advance + spacing) > limit) {
                if (is_break_space(c)) {
                    // White space hangs past the edge: the next row starts after it.
                    if (!on_row(RowSpan{row, ink_end, ink_width, ink_end, ink_width, true})) return;
                    start_row(pos);
                    continue;
                }
                if (!wrap.break_anywhere && brk != kNone) {
                    if (!on_row(RowSpan{row, brk_ink_end, brk_ink_width, brk_ink_end, brk_ink_width, true})) return;
                    // The word since the break moves down with this character.
                    const std::size_t cut = brk;
                    start_row(cut);
                    for (std::size_t p = cut; p < at;) {
                        const ImWchar d = next_char(text, p);
                        add(d, advances(d), p);
                    }
                } else {
                    if (!on_row(RowSpan{row, at, x, ink_end, ink_width, true})) return;
                    start_row(at);
                }
            }
            add(c, advance, pos);
        }
        if (!on_row(RowSpan{row, line_end, x, ink_end, ink_width, line_feed}) || !line_feed) return;
        start_row(pos);
    }
}

// The last row kept of a cut text: without its trailing white space, ended with
// "…" and shortened a character at a time until it fits.
TextRow elided_row(std::string_view text, const TextFormat& fmt, const Wrap& wrap, const RowSpan& span) {
    const float limit = wrap.max_width + kFitSlack;
    const Advances advances(fmt.font);
    const float ellipsis = advances(0x2026);
    const auto row = [&](std::size_t end, float width) {
        return TextRow{std::string(text.substr(span.begin, end - span.begin)) + std::string(kEllipsis), width};
    };
    const auto with_ellipsis = [&](bool any, float width) {
        return any ? width + fmt.letter_spacing + ellipsis : ellipsis;
    };
    if (const float w = with_ellipsis(span.ink_end > span.begin, span.ink_width); w <= limit)
        return row(span.ink_end, w);

    // Too wide: the row itself fits the width, so it is short.
    struct Char {
        std::size_t end;
        float width;  // of the row up to here
        bool space;
    };
    std::vector<Char> chars;
    float x = 0;
    for (std::size_t p = span.begin; p < span.ink_end;) {
        const ImWchar c = next_char(text, p);
        x += advances(c) + (chars.empty() ? 0 : fmt.letter_spacing);
        chars.push_back({p, x, is_break_space(c)});
    }
    const auto trim = [&](std::size_t n) {
        while (n > 0 && chars[n - 1].space) --n;
        return n;
    };
    const auto width_of = [&](std::size_t n) { return with_ellipsis(n > 0, n > 0 ? chars[n - 1].width : 0); };
    std::size_t n = trim(chars.size());
    while (n > 0 && width_of(n) > limit) n = trim(n - 1);
    return row(n > 0 ? chars[n - 1].end : span.begin, width_of(n));
}

}  // namespace

namespace {

// A font read from the cache gets its lookup tables on first use: most of the
// sizes never draw, and each table spans every code point up to the highest baked.
FontId ready(FontId id) {
    if (id.font && id.font->IndexLookup.Size == 0 && id.font->Glyphs.Size > 0) id.font->BuildLookupTable();
    return id;
}

}  // namespace

FontId font(Family family, float size) {
    const auto& baked = context().fonts[static_cast<std::size_t>(family)];
    if (baked.empty()) {
        ImFontAtlas* atlas = ImGui::GetIO().Fonts;
        return ready({atlas->Fonts.empty() ? nullptr : atlas->Fonts[0], size});
    }
    for (const BakedFont& b : baked)
        if (b.size >= size - kFitSlack) return ready({b.font, size});
    return ready({baked.back().font, size});
}

float text_width(std::string_view text, FontId f, float letter_spacing) {
    const Advances advances(f);
    float w = 0;
    for (std::size_t pos = 0; pos < text.size();) {
        const bool first = pos == 0;
        const ImWchar c = next_char(text, pos);
        w += (c == '\n' ? 0.0f : advances(c)) + (first ? 0 : letter_spacing);
    }
    return w;
}

TextLayout layout(const TextJob& job) { return layout(job.text, job.format, job.wrap); }

TextLayout layout(std::string_view text, const TextFormat& format, const Wrap& wrap) {
    return layout_rows(text, format, wrap, 0, kNone);
}

TextLayout layout_rows(std::string_view text, const TextFormat& format, const Wrap& wrap, std::size_t first,
                       std::size_t count) {
    TextLayout out;
    out.format = format;
    out.first_row = first;
    const std::size_t keep = wrap.max_rows > 0 ? std::size_t(wrap.max_rows) : kNone;
    std::size_t total = 0;
    break_rows(text, format, wrap, [&](const RowSpan& span) {
        const bool cut = total + 1 == keep && span.more;
        if (total >= first && total - first < count) {
            out.rows.push_back(cut ? elided_row(text, format, wrap, span)
                                   : TextRow{std::string(text.substr(span.begin, span.end - span.begin)), span.width});
            out.size.x = std::max(out.size.x, out.rows.back().width);
        }
        out.elided = cut;
        return ++total < keep;
    });
    out.size.y = float(total) * out.row_height();
    return out;
}

void paint(ImDrawList* painter, ImVec2 top_left, const TextLayout& text) {
    const FontId& f = text.format.font;
    if (!painter || !f.font) return;
    // Glyphs were baked for the framebuffer's pixels: each starts on a whole
    // pixel, which at a fractional scale is not a whole point.
    const float pixels = std::max(ImGui::GetIO().DisplayFramebufferScale.x, 1.0f);
    const auto snap = [pixels](float v) { return std::floor(v * pixels + 0.5f) / pixels; };
    const float k = f.size / f.font->FontSize;
    const Advances advances(f);
    const ImVec2 clip_min = painter->GetClipRectMin(), clip_max = painter->GetClipRectMax();
    const float h = text.row_height();
    float y = top_left.y + float(text.first_row) * h;
    for (const TextRow& row : text.rows) {
        // A character's box stays within a row's height of its own row.
        if (y + 2 * h < clip_min.y || y - h > clip_max.y) {
            y += h;
            continue;
        }
        float x = top_left.x;
        for (std::size_t pos = 0; pos < row.text.size();) {
            const ImWchar c = next_char(row.text, pos);
            if (const ImFontGlyph* g = f.font->FindGlyph(c); g && g->Visible) {
                const ImVec2 at(snap(x), snap(y));
                const ImVec2 a(at.x + g->X0 * k, at.y + g->Y0 * k), b(at.x + g->X1 * k, at.y + g->Y1 * k);
                if (b.x >= clip_min.x && a.x <= clip_max.x && b.y >= clip_min.y && a.y <= clip_max.y) {
                    const ImU32 color = g->Colored ? (text.format.color | ~IM_COL32_A_MASK) : text.format.color;
                    painter->PrimReserve(6, 4);
                    painter->PrimRectUV(a, b, ImVec2(g->U0, g->V0), ImVec2(g->U1, g->V1), color);
                }
            }
            x += advances(c) + text.format.letter_spacing;
        }
        y += h;
    }
}

}  // namespace ov::ui
