#pragma once
// Finds where a text was painted in the last frame, from the glyph quads in its
// draw lists, so view tests can point at a control by its label.
//
//   h.click(screen_text::centre_of("Dark"), draw);

#include <imgui.h>
#include <imgui_internal.h>

#include <map>
#include <string_view>
#include <utility>
#include <vector>

#include "ui/frame.h"
#include "ui/interact.h"

namespace ov::test::screen_text {

namespace detail {

struct Glyph {
    unsigned codepoint;
    ImVec2 min, max;
};

// Top-left UV of every glyph of every font → its codepoint and bottom-right UV.
inline std::map<std::pair<float, float>, std::pair<unsigned, ImVec2>> glyph_uvs() {
    std::map<std::pair<float, float>, std::pair<unsigned, ImVec2>> uvs;
    for (const ImFont* font : ImGui::GetIO().Fonts->Fonts)
        for (const ImFontGlyph& g : font->Glyphs)
            if (g.Visible) uvs[{g.U0, g.V0}] = {g.Codepoint, ImVec2(g.U1, g.V1)};
    return uvs;
}

// The glyphs of one draw list in painting order. Text is painted as quads
// whose first vertex has the glyph's top-left UV and the second its top-right;
// a glyph clipped at its bottom (a descender in a tight button) keeps both.
inline std::vector<Glyph> glyphs_of(const ImDrawList& list,
                                    const std::map<std::pair<float, float>, std::pair<unsigned, ImVec2>>& uvs) {
    std::vector<Glyph> out;
    const ImVector<ImDrawVert>& v = list.VtxBuffer;
    for (int i = 0; i + 3 < v.Size;) {
        const auto found = uvs.find({v[i].uv.x, v[i].uv.y});
        if (found != uvs.end() && v[i + 1].uv.y == v[i].uv.y && v[i + 1].uv.x > v[i].uv.x) {
            out.push_back({found->second.first, v[i].pos, v[i + 2].pos});
            i += 4;
        } else {
            ++i;
        }
    }
    return out;
}

inline std::vector<unsigned> visible_codepoints(std::string_view text) {
    std::vector<unsigned> out;
    const char* p = text.data();
    const char* end = p + text.size();
    while (p < end) {
        unsigned c = 0;
        p += ImTextCharFromUtf8(&c, p, end);
        if (c != ' ') out.push_back(c);
    }
    return out;
}

}  // namespace detail

// Every rectangle where `text` was painted in the last frame (spaces paint
// nothing, so they are ignored; a match may run over several rows).
inline std::vector<ui::Rect> find(std::string_view text) {
    std::vector<ui::Rect> hits;
    const ImDrawData* data = ImGui::GetDrawData();
    const std::vector<unsigned> needle = detail::visible_codepoints(text);
    if (!data || needle.empty()) return hits;
    const auto uvs = detail::glyph_uvs();
    for (int l = 0; l < data->CmdListsCount; ++l) {
        const std::vector<detail::Glyph> glyphs = detail::glyphs_of(*data->CmdLists[l], uvs);
        for (std::size_t start = 0; start + needle.size() <= glyphs.size(); ++start) {
            std::size_t n = 0;
            while (n < needle.size() && glyphs[start + n].codepoint == needle[n]) ++n;
            if (n < needle.size()) continue;
            ui::Rect r{glyphs[start].min.x, glyphs[start].min.y, glyphs[start].max.x, glyphs[start].max.y};
            for (std::size_t k = start; k < start + n; ++k) {
                r.left = std::min(r.left, glyphs[k].min.x);
                r.top = std::min(r.top, glyphs[k].min.y);
                r.right = std::max(r.right, glyphs[k].max.x);
                r.bottom = std::max(r.bottom, glyphs[k].max.y);
            }
            hits.push_back(r);
        }
    }
    return hits;
}

inline bool shown(std::string_view text) { return !find(text).empty(); }

// The centre of the one place `text` was painted; (-1, -1) when it is not
// exactly one place, which no click can hit.
inline ImVec2 centre_of(std::string_view text) {
    const std::vector<ui::Rect> hits = find(text);
    return hits.size() == 1 ? ui::center(hits[0]) : ImVec2(-1, -1);
}

}  // namespace ov::test::screen_text
