/*
 * Draws an app's square icon, either into a window's draw list or as a PNG made in memory. Both
 * ways prefer the embedded picture for the key, then a vector glyph on the coloured tile, then the
 * initials, and they share the tile, glyph and size helpers. The window path keeps decoded
 * pictures as cached textures and adds a shadow. The PNG path records its shapes in a draw list of
 * its own and rasterizes that, with a private font atlas for the initials.
 */
#include "look/app_icon.h"

#include <imgui_internal.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <optional>
#include <span>
#include <vector>

#include "look/assets.h"
#include "look/fonts.h"
#include "look/primitives.h"
#include "platform/files.h"
#include "platform/font_files.h"
#include "ui/context.h"
#include "ui/image.h"
#include "ui/interact.h"
#include "ui/raster.h"

namespace ov {
namespace {

constexpr Color kWhite = rgba(255, 255, 255);
constexpr Color kSoftWhite = from_premultiplied(213, 213, 213, 170);
constexpr Color kShadow = rgba(0, 0, 0, 25);
// One colour per horizontal band, from top to bottom: the alpha falls from 24 to 4 in steps of 4,
// so the sheen fades downwards.
constexpr Color kSheen[6] = {
    from_premultiplied(86, 86, 86, 24), from_premultiplied(79, 79, 79, 20), from_premultiplied(71, 71, 71, 16),
    from_premultiplied(61, 61, 61, 12), from_premultiplied(50, 50, 50, 8),  from_premultiplied(34, 34, 34, 4),
};
constexpr Color kGreen = rgba(57, 217, 138);
constexpr Color kAmber = rgba(255, 209, 102);
constexpr Color kCoral = rgba(255, 122, 107);
constexpr Color kStrokeEnd = rgba(250, 243, 239);

// Points on the 64-grid, placed on the screen. `scale` maps a design grid onto
// the 64-grid (the plover monogram is drawn on a 120-grid).
struct Grid {
    ImVec2 origin;
    float u = 1;
    float scale = 1;

    // With u = 2 and scale = 1, the point {32, 32} lands 64 pixels right of and below the origin.
    // Lengths take the same factor without the origin, so strokes keep their proportion to the
    // tile.
    ImVec2 operator()(ImVec2 p) const { return {origin.x + p.x * scale * u, origin.y + p.y * scale * u}; }
    float length(float l) const { return l * scale * u; }
};

// `width` is in design units, like the points. A tile without a positive width gives no stroke and
// draws nothing.
void polyline(ImDrawList* painter, const Grid& g, std::span<const ImVec2> points, Color color, float width) {
    const float w = g.length(width);
    if (w <= 0) return;
    std::vector<ImVec2> screen;
    screen.reserve(points.size());
    for (const ImVec2& p : points) {
        const ImVec2 s = g(p);
        // Joints of sampled curves repeat a point; a zero-length segment would
        // make ImGui's mitred joins twice as wide there.
        if (!screen.empty() && std::abs(screen.back().x - s.x) < 1e-4f && std::abs(screen.back().y - s.y) < 1e-4f)
            continue;
        screen.push_back(s);
    }
    painter->AddPolyline(screen.data(), int(screen.size()), color, ImDrawFlags_None, w);
}

// Lets callers pass a braced list. The span only borrows the list, which lives until the call
// returns.
void polyline(ImDrawList* painter, const Grid& g, std::initializer_list<ImVec2> points, Color color, float width) {
    polyline(painter, g, std::span<const ImVec2>(points.begin(), points.size()), color, width);
}

void dot(ImDrawList* painter, const Grid& g, ImVec2 centre, float radius, Color color) {
    const float r = g.length(radius);
    if (r > 0) painter->AddCircleFilled(g(centre), r, color);
}

// Appends the cubic Bézier a-b-c-d sampled at t = 0, 0.1, …, 1.
void cubic(std::vector<ImVec2>& out, ImVec2 a, ImVec2 b, ImVec2 c, ImVec2 d) {
    // Eleven points, both ends included, so a curve that continues another repeats the joint;
    // polyline() drops that repeat.
    for (int i = 0; i <= 10; ++i) {
        const float t = float(i) / 10, mt = 1 - t;
        const float ka = mt * mt * mt, kb = 3 * mt * mt * t, kc = 3 * mt * t * t, kd = t * t * t;
        out.push_back({ka * a.x + kb * b.x + kc * c.x + kd * d.x, ka * a.y + kb * b.y + kc * c.y + kd * d.y});
    }
}

// Takes the grid by value, so changing its scale to the 120-unit design leaves the caller's grid
// alone. On screen, 120 design units then span the same width as 64 units of the other glyphs.
void plover(ImDrawList* painter, Grid g) {
    g.scale = 64.0f / 120.0f;
    std::vector<ImVec2> s;
    cubic(s, {50, 28}, {42, 22}, {26, 24}, {26, 36});
    cubic(s, {26, 36}, {26, 48}, {50, 48}, {50, 60});
    cubic(s, {50, 60}, {50, 72}, {34, 74}, {26, 68});
    polyline(painter, g, s, kWhite, 9);

    polyline(painter, g, {{60, 26}, {60, 72}}, kWhite, 9);

    // The curve starts at {72, 26} again, a repeat that polyline() removes. The outline stays
    // open, as both its ends lie on the upright stroke at x = 60.
    std::vector<ImVec2> bowl{{60, 26}, {72, 26}};
    cubic(bowl, {72, 26}, {84, 26}, {88, 33}, {88, 41});
    cubic(bowl, {88, 41}, {88, 49}, {84, 56}, {72, 56});
    bowl.push_back({60, 56});
    polyline(painter, g, bowl, kWhite, 9);

    // ImGui ends its lines square. A dot of radius 4.5, half the stroke width of 9, rounds each of
    // these four ends.
    for (const ImVec2 end : {ImVec2{60, 26}, ImVec2{60, 72}, ImVec2{50, 28}, ImVec2{26, 68}})
        dot(painter, g, end, 4.5f, kStrokeEnd);

    polyline(painter, g, {{66, 80}, {72, 80}, {76, 96}, {94, 96}, {98, 86}, {74, 86}}, kAmber, 4);
    dot(painter, g, {80, 103}, 3.5f, kAmber);
    dot(painter, g, {92, 103}, 3.5f, kAmber);
}

// Draws the glyph of `key`; false when the key has none.
bool glyph(ImDrawList* painter, const Grid& g, std::string_view key) {
    if (key == "linnet") {
        // Whole pixels, rounded down: a 48-pixel tile has u = 0.75, so 1.5 becomes 1. Each bar
        // below is left, top, right, bottom, and all three stand on y = 50.
        const float r = std::trunc(std::clamp(2 * g.u, 0.0f, 255.0f));
        for (const ImVec4 bar : {ImVec4{14, 34, 22, 50}, ImVec4{28, 24, 36, 50}, ImVec4{42, 14, 50, 50}})
            painter->AddRectFilled(g({bar.x, bar.y}), g({bar.z, bar.w}), kWhite, r);
    } else if (key == "kestrel") {
        polyline(painter, g, {{25, 14}, {39, 14}}, kWhite, 4.5f);
        polyline(painter, g, {{28, 14}, {28, 28}, {17, 47}, {20, 50}, {44, 50}, {47, 47}, {36, 28}, {36, 14}}, kWhite,
                 4.5f);
        polyline(painter, g, {{22, 41}, {42, 41}}, kSoftWhite, 3.5f);
    } else if (key == "heron") {
        polyline(painter, g,
                 {{30, 16}, {20, 16}, {20, 48}, {30, 48}, {40, 46}, {47, 41}, {51, 32}, {47, 23}, {40, 18}, {30, 16}},
                 kWhite, 5.5f);
        dot(painter, g, {32, 23.5f}, 3, kGreen);
        dot(painter, g, {32, 32}, 3, kAmber);
        dot(painter, g, {32, 40.5f}, 3, kCoral);
    } else if (key == "finch") {
        polyline(painter, g, {{14, 14}, {14, 50}, {50, 50}}, kWhite, 4.5f);
        polyline(painter, g, {{19, 43}, {47, 21}}, kSoftWhite, 3.5f);
        for (const ImVec2 p : {ImVec2{24, 34}, ImVec2{31, 37}, ImVec2{37, 24}, ImVec2{44, 29}})
            dot(painter, g, p, 3, kWhite);
    } else if (key == "egret") {
        polyline(painter, g, {{20, 20}, {46, 24}}, kWhite, 3.5f);
        polyline(painter, g, {{20, 20}, {30, 46}}, kWhite, 3.5f);
        polyline(painter, g, {{46, 24}, {30, 46}}, kWhite, 3.5f);
        // The dots come after the three lines so that they cover the line ends.
        dot(painter, g, {20, 20}, 6.5f, kWhite);
        dot(painter, g, {46, 24}, 6.5f, kSoftWhite);
        dot(painter, g, {30, 46}, 6.5f, kWhite);
    } else if (key == "plover") {
        plover(painter, g);
    } else {
        return false;
    }
    return true;
}

// The one list of keys with a picture. The window and the PNG path both ask here, so a key added
// here changes both.
std::optional<std::span<const std::uint8_t>> picture_png(std::string_view key) {
    if (key == "heron") return assets::heron_png();
    if (key == "plover") return assets::plover_png();
    return std::nullopt;
}

// The official picture of `key` as a texture, decoded on first use. Null when
// the key has none or it cannot be decoded; a failed decode is retried later.
ImTextureID picture(std::string_view key) {
    const auto png = picture_png(key);
    if (!png) return nullptr;
    // The length is passed because a string_view need not end in a zero. The "icon-" seed keeps
    // these ids apart from a plain hash of the same text.
    const ImGuiID id = ImHashData(key.data(), key.size(), ImHashStr("icon-"));
    return ui::cached_texture(id, [&]() -> std::optional<ui::Image> {
        auto image = ui::decode_png(*png);
        if (!image) return std::nullopt;
        return std::move(*image);
    });
}

// The offset of 2 does not scale with the tile. It must be drawn before the tile or picture, which
// then leaves just the lower edge showing.
void shadow(ImDrawList* painter, const ui::Rect& rect, float r) {
    painter->AddRectFilled({rect.left, rect.top + 2}, {rect.right, rect.bottom + 2}, kShadow, r);
}

// The coloured tile and its sheen.
void tile_body(ImDrawList* painter, const ui::Rect& rect, Color tile, float r) {
    painter->AddRectFilled(ui::min(rect), ui::max(rect), tile, r);
    const float band = ui::height(rect) / 6;
    for (int k = 0; k < 6; ++k) {
        const float top = rect.top + float(k) * band;
        // The last band ends exactly at the tile's edge, so rounding errors in the summed heights
        // leave no gap or overhang. Only the outer bands round their corners, to follow the tile's
        // outline; inner ones must stay square to join without notches.
        const float bottom = k == 5 ? rect.bottom : top + band;
        const ImDrawFlags corners = k == 0   ? ImDrawFlags_RoundCornersTop
                                    : k == 5 ? ImDrawFlags_RoundCornersBottom
                                             : ImDrawFlags_RoundCornersNone;
        painter->AddRectFilled({rect.left, top}, {rect.right, bottom}, kSheen[k], r, corners);
    }
}

}  // namespace

// A rectangle 128 wide gives 2 pixels per unit. Height plays no part, so a glyph fits only a
// square tile.
float glyph_unit(const ui::Rect& rect) { return ui::width(rect) / 64; }

// A tile 48 wide gives 8.64, cut to 8.
float tile_rounding(const ui::Rect& rect) { return std::trunc(std::clamp(ui::width(rect) * 0.18f, 0.0f, 255.0f)); }

void app_icon(ImDrawList* painter, const ui::Rect& rect, Color tile, std::string_view initials, std::string_view key) {
    const float r = tile_rounding(rect);
    shadow(painter, rect, r);
    // A picture replaces the tile completely: colour, sheen, glyph and initials are skipped. While
    // no texture can be made, the drawn icon appears instead.
    if (const ImTextureID texture = picture(key)) {
        painter->AddImage(texture, ui::min(rect), ui::max(rect));
        return;
    }

    tile_body(painter, rect, tile, r);
    // glyph() draws as well as answers, so it must run after the tile is down and only once.
    if (glyph(painter, {ui::min(rect), glyph_unit(rect)}, key)) return;
    const ImVec2 centre = ui::center(rect);
    draw_text(painter, centre.x, centre.y, Anchor::center(), initials, bold_font(0.38f * ui::height(rect)), kWhite);
}

}  // namespace ov

namespace ov {

std::string app_icon_png(Color tile, std::string_view initials, std::string_view key, int size) {
    // The embedded bytes go out unchanged, so `size` and `tile` have no effect here, and no ImGui
    // context is needed.
    if (const auto png = picture_png(key)) return std::string(reinterpret_cast<const char*>(png->data()), png->size());
    // The draw list below borrows the shared data and font texture of the current context, so
    // without one there is nothing to draw with.
    if (!ImGui::GetCurrentContext() || size <= 0) return {};
    ImDrawList list(ImGui::GetDrawListSharedData());
    // A list built by hand has no draw command yet; the reset adds the first, which the pushes and
    // shapes below rely on.
    list._ResetForNewFrame();
    // Lines from the atlas would need its pixels, which the window no longer keeps.
    list.Flags &= ~ImDrawListFlags_AntiAliasedLinesUseTex;
    list.PushClipRect({0, 0}, {float(size), float(size)});
    // Shapes are recorded under the main atlas's id, which lets the sampler below tell them from
    // letters.
    list.PushTextureID(ImGui::GetIO().Fonts->TexID);
    // Icon themes leave a margin around the tile.
    const float margin = std::round(float(size) / 16);
    // At size 128 the margin is 8, the tile 112 wide and a glyph unit 1.75 pixels.
    const ui::Rect rect{margin, margin, float(size) - margin, float(size) - margin};
    tile_body(&list, rect, tile, tile_rounding(rect));

    // Initials come from an atlas of their own, whose pixels stay here.
    ImFontAtlas letters;
    // The pixels belong to `letters`, so the atlas is declared outside the branches and must live
    // until rasterizing is done.
    const unsigned char* letter_pixels = nullptr;
    int letters_w = 0, letters_h = 0;
    // Fonts are searched for and loaded only when no glyph was drawn. Any failure on the way, such
    // as no font file, leaves a plain tile rather than no icon.
    if (!glyph(&list, {ui::min(rect), glyph_unit(rect)}, key) && !initials.empty()) {
        const platform::FontFiles files = platform::find_fonts();
        if (const auto face = files.bold ? files.bold : files.regular) {
            const float px = 0.38f * ui::height(rect);
            const std::string path = platform::path_to_utf8(*face);
            if (ImFont* font = letters.AddFontFromFileTTF(path.c_str(), px)) {
                unsigned char* pixels = nullptr;
                // This call also builds the atlas, so it has to come before the text is measured
                // or drawn.
                letters.GetTexDataAsAlpha8(&pixels, &letters_w, &letters_h);
                if (pixels) {
                    letter_pixels = pixels;
                    // The atlas's own address serves as a unique, non-null id. It is only
                    // compared, never used as a real texture.
                    letters.SetTexID(reinterpret_cast<ImTextureID>(&letters));
                    const char* begin = initials.data();
                    const char* end = begin + initials.size();
                    const ImVec2 extent = font->CalcTextSizeA(px, FLT_MAX, 0, begin, end);
                    const ImVec2 centre = ui::center(rect);
                    // ImGui expects the current texture to be the font's atlas when text is added,
                    // hence the push and pop around it.
                    list.PushTextureID(letters.TexID);
                    // Whole-pixel positions keep the letters aligned with the atlas pixels, so
                    // they are not smeared.
                    list.AddText(font, px, {std::round(centre.x - extent.x / 2), std::round(centre.y - extent.y / 2)},
                                 kWhite, begin, end);
                    list.PopTextureID();
                }
            }
        }
    }
    const ImTextureID letters_id = letter_pixels ? letters.TexID : nullptr;
    const ui::Image image = ui::rasterize(list, size, size, [&](ImTextureID texture, ImVec2 uv) -> float {
        if (!letters_id || texture != letters_id) return 1;  // shapes: the white pixel
        // Takes the atlas pixel that holds the point. In an atlas 512 wide, 0.5 gives column 256,
        // and 1.0 would give 512, so the clamp brings it back to 511.
        const int x = std::clamp(int(uv.x * float(letters_w)), 0, letters_w - 1);
        const int y = std::clamp(int(uv.y * float(letters_h)), 0, letters_h - 1);
        // The atlas stores coverage from 0 to 255; the rasterizer gets it as 0 to 1.
        return float(letter_pixels[std::size_t(y) * std::size_t(letters_w) + std::size_t(x)]) / 255;
    });
    auto png = ui::encode_png(image);
    return png ? std::move(*png) : std::string();
}

}  // namespace ov
