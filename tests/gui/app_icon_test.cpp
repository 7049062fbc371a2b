#include "theme/app_icon.h"

#include <gtest/gtest.h>

#include <imgui.h>

#include <algorithm>
#include <set>

#include "gui/harness.h"
#include "ui/context.h"

namespace ov {
namespace {

const ImTextureID kFontTexture = reinterpret_cast<ImTextureID>(std::uintptr_t{1});  // the harness atlas
constexpr ui::Color kTile = ui::rgba(78, 123, 251);

struct Painted {
    int vertices = 0;
    float max_y = -1e9f;
    std::set<ImTextureID> textures;  // besides the font atlas
};

template <class F>
Painted painted(test::Harness& h, F&& paint) {
    Painted p;
    h.frame([&] {
        ImDrawList* dl = ImGui::GetWindowDrawList();
        const int v0 = dl->VtxBuffer.Size, c0 = dl->CmdBuffer.Size - 1;
        paint(dl);
        p.vertices = dl->VtxBuffer.Size - v0;
        for (int i = v0; i < dl->VtxBuffer.Size; ++i) p.max_y = std::max(p.max_y, dl->VtxBuffer[i].pos.y);
        for (int i = std::max(c0, 0); i < dl->CmdBuffer.Size; ++i)
            if (dl->CmdBuffer[i].ElemCount > 0 && dl->CmdBuffer[i].TextureId != kFontTexture)
                p.textures.insert(dl->CmdBuffer[i].TextureId);
    });
    return p;
}

Painted icon(test::Harness& h, std::string_view initials, std::string_view glyph, ui::Rect rect = {10, 10, 74, 74}) {
    return painted(h, [&](ImDrawList* dl) { app_icon(dl, rect, kTile, initials, glyph); });
}

TEST(AppIcon, UnitAndRadiusFollowTheWidth) {
    EXPECT_FLOAT_EQ(glyph_unit({0, 0, 64, 64}), 1.0f);
    EXPECT_FLOAT_EQ(tile_rounding({0, 0, 64, 64}), 11.0f);
    EXPECT_FLOAT_EQ(glyph_unit({5, 5, 45, 45}), 0.625f);
    EXPECT_FLOAT_EQ(tile_rounding({5, 5, 45, 45}), 7.0f);
    EXPECT_FLOAT_EQ(glyph_unit({0, 0, 64, 20}), 1.0f);  // not the height
}

TEST(AppIcon, GlyphsScaleWithTheWidthOnly) {
    test::Harness h;
    // On a 64 × 32 tile the bars still reach grid line 50, past the tile's bottom.
    const Painted bars = icon(h, "LN", "linnet", {0, 100, 64, 132});
    EXPECT_NEAR(bars.max_y, 150, 1.0f);
}

TEST(AppIcon, OnlyTheExactKeyDrawsItsGlyph) {
    test::Harness h;
    const Painted plain = icon(h, "", "none");  // shadow, tile and sheen
    const Painted initials = icon(h, "LN", "Linnet");
    EXPECT_EQ(initials.vertices - plain.vertices, 8);  // two letters, one quad each
    EXPECT_EQ(icon(h, "LN", "").vertices, initials.vertices);
    EXPECT_EQ(icon(h, "LN", "linnet ").vertices, initials.vertices);

    const Painted bars = icon(h, "LN", "linnet");
    EXPECT_NE(bars.vertices, initials.vertices);
    EXPECT_EQ(icon(h, "", "linnet").vertices, bars.vertices);  // the glyph replaces the initials
    h.frame([] { ui::context().textures.create = nullptr; });  // no pictures: the drawn glyphs
    for (const char* key : {"kestrel", "heron", "finch", "egret", "plover"}) {
        EXPECT_GT(icon(h, "", key).vertices, plain.vertices) << key;
    }
}

TEST(AppIcon, OfficialPicturesReplaceTheTile) {
    test::Harness h;
    const ui::Rect rect{10, 10, 74, 74};
    const Painted shadow = painted(h, [&](ImDrawList* dl) {
        dl->AddRectFilled({rect.left, rect.top + 2}, {rect.right, rect.bottom + 2}, ui::rgba(0, 0, 0, 25), 11);
    });
    for (const char* key : {"plover", "heron"}) {
        const Painted picture = icon(h, "OP", key, rect);
        EXPECT_EQ(picture.vertices, shadow.vertices + 4) << key;  // the shadow and one textured quad
        EXPECT_EQ(picture.textures.size(), 1u) << key;
    }
}

TEST(AppIcon, PicturesAreDecodedOnce) {
    test::Harness h;
    std::set<ImTextureID> used;
    for (int frame = 0; frame < 3; ++frame) {
        const Painted p = painted(h, [](ImDrawList* dl) {
            app_icon(dl, {0, 0, 48, 48}, kTile, "OH", "heron");
            app_icon(dl, {60, 0, 108, 48}, kTile, "OP", "plover");
            app_icon(dl, {120, 0, 152, 32}, kTile, "OH", "heron");
        });
        used.insert(p.textures.begin(), p.textures.end());
    }
    EXPECT_EQ(h.textures_created(), 2);
    EXPECT_EQ(used.size(), 2u);
}

TEST(AppIcon, WithoutATextureTheDrawnGlyphShows) {
    test::Harness h;
    h.frame([] { ui::context().textures.create = nullptr; });
    const Painted p = icon(h, "OP", "plover");
    EXPECT_TRUE(p.textures.empty());
    EXPECT_GT(p.vertices, icon(h, "", "none").vertices);
    EXPECT_EQ(h.textures_created(), 0);
}

}  // namespace
}  // namespace ov
