#include "ui/text.h"

#include <imgui_internal.h>

#include <algorithm>
#include <cmath>

namespace ov::ui {
namespace {

constexpr float kFitSlack = 1e-3f;  // float sums of the same widths may differ in the last bit

struct Glyph {
    ImWchar c;
    std::size_t begin, end;  // bytes in the text
    float advance;
};

float advance_of(const FontId& f, ImWchar c) {
    return f.font ? f.font->GetCharAdvance(c) * (f.size / f.font->FontSize) : 0.0f;
}

ImWchar next_char(std::string_view text, std::size_t& pos) {
    unsigned int c = 0;
    const int n = ImTextCharFromUtf8(&c, text.data() + pos, text.data() + text.size());
    pos += n > 0 ? std::size_t(n) : 1;
    // Fonts hold 16-bit code points; anything beyond shows the replacement glyph.
    return c > 0xFFFF ? ImWchar(0xFFFD) : ImWchar(c);
}

bool is_break_space(ImWchar c) { return c == ' ' || c == '\t' || c == 0x3000; }

std::vector<Glyph> glyphs_of(std::string_view text, const FontId& f) {
    std::vector<Glyph> out;
    out.reserve(text.size());
    for (std::size_t pos = 0; pos < text.size();) {
        const std::size_t begin = pos;
        const ImWchar c = next_char(text, pos);
        out.push_back({c, begin, pos, c == '\n' ? 0.0f : advance_of(f, c)});
    }
    return out;
}

struct Measure {
    const std::vector<Glyph>& glyphs;
    float spacing;

    float width(std::size_t a, std::size_t b) const {
        float w = 0;
        for (std::size_t i = a; i < b; ++i) w += glyphs[i].advance + (i > a ? spacing : 0);
        return w;
    }
    std::size_t trim_end(std::size_t a, std::size_t b) const {
        while (b > a && is_break_space(glyphs[b - 1].c)) --b;
        return b;
    }
};

}  // namespace

FontId font(Family family, float size) {
    const auto& baked = context().fonts[static_cast<std::size_t>(family)];
    if (baked.empty()) {
        ImFontAtlas* atlas = ImGui::GetIO().Fonts;
        return {atlas->Fonts.empty() ? nullptr : atlas->Fonts[0], size};
    }
    for (const BakedFont& b : baked)
        if (b.size >= size - kFitSlack) return {b.font, size};
    return {baked.back().font, size};
}

float text_width(std::string_view text, FontId f, float letter_spacing) {
    const auto glyphs = glyphs_of(text, f);
    return Measure{glyphs, letter_spacing}.width(0, glyphs.size());
}

TextLayout layout(const TextJob& job) {
    const TextFormat& fmt = job.format;
    const Wrap& wrap = job.wrap;
    const std::string_view text = job.text;
    const auto glyphs = glyphs_of(text, fmt.font);
    const Measure m{glyphs, fmt.letter_spacing};
    const float limit = wrap.max_width + kFitSlack;

    // Rows as glyph ranges.
    std::vector<std::pair<std::size_t, std::size_t>> ranges;
    std::size_t i = 0;
    while (true) {
        std::size_t end = i;
        while (end < glyphs.size() && glyphs[end].c != '\n') ++end;
        std::size_t row = i, last_break = 0;
        float x = 0;
        for (std::size_t j = i; j < end; ++j) {
            const float step = glyphs[j].advance + (j > row ? fmt.letter_spacing : 0);
            if (x + step > limit && j > row) {
                if (is_break_space(glyphs[j].c)) {
                    // White space hangs past the edge: the next row starts after it.
                    ranges.emplace_back(row, m.trim_end(row, j));
                    row = j + 1;
                    last_break = 0;
                    x = 0;
                    continue;
                }
                const bool at_space = !wrap.break_anywhere && last_break > row;
                const std::size_t cut = at_space ? last_break : j;
                ranges.emplace_back(row, at_space ? m.trim_end(row, cut) : cut);
                row = cut;
                last_break = 0;
                x = m.width(row, j);
            }
            x += glyphs[j].advance + (j > row ? fmt.letter_spacing : 0);
            if (is_break_space(glyphs[j].c)) last_break = j + 1;
        }
        ranges.emplace_back(row, end);
        if (end >= glyphs.size()) break;
        i = end + 1;
    }

    TextLayout out;
    out.format = fmt;
    bool cut = false;
    if (wrap.max_rows > 0 && ranges.size() > std::size_t(wrap.max_rows)) {
        ranges.resize(std::size_t(wrap.max_rows));
        cut = true;
    }
    const auto bytes = [&](std::size_t a, std::size_t b) {
        return a < b ? std::string(text.substr(glyphs[a].begin, glyphs[b - 1].end - glyphs[a].begin))
                     : std::string();
    };
    for (std::size_t r = 0; r < ranges.size(); ++r) {
        auto [a, b] = ranges[r];
        if (cut && r + 1 == ranges.size()) {
            const float ellipsis = advance_of(fmt.font, 0x2026);
            const auto with_ellipsis = [&](std::size_t end) {
                return end > a ? m.width(a, end) + fmt.letter_spacing + ellipsis : ellipsis;
            };
            b = m.trim_end(a, b);
            while (b > a && with_ellipsis(b) > limit) b = m.trim_end(a, b - 1);
            out.rows.push_back({bytes(a, b) + std::string(kEllipsis), with_ellipsis(b)});
        } else {
            out.rows.push_back({bytes(a, b), m.width(a, b)});
        }
        out.size.x = std::max(out.size.x, out.rows.back().width);
    }
    out.elided = cut;
    out.size.y = float(out.rows.size()) * out.row_height();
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
    float y = top_left.y;
    for (const TextRow& row : text.rows) {
        float x = top_left.x;
        for (std::size_t pos = 0; pos < row.text.size();) {
            const ImWchar c = next_char(row.text, pos);
            if (const ImFontGlyph* g = f.font->FindGlyph(c); g && g->Visible) {
                const ImVec2 at(snap(x), snap(y));
                const ImU32 color = g->Colored ? (text.format.color | ~IM_COL32_A_MASK) : text.format.color;
                painter->PrimReserve(6, 4);
                painter->PrimRectUV(ImVec2(at.x + g->X0 * k, at.y + g->Y0 * k),
                                    ImVec2(at.x + g->X1 * k, at.y + g->Y1 * k), ImVec2(g->U0, g->V0),
                                    ImVec2(g->U1, g->V1), color);
            }
            x += advance_of(f, c) + text.format.letter_spacing;
        }
        y += text.row_height();
    }
}

}  // namespace ov::ui
