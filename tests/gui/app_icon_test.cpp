/*
 * Paints app icons into a test frame's draw list and judges them from outside, by how many
 * vertices they add, how far down they reach and which textures they bind. The expected counts
 * come from reference paintings made in the same test, so a change in how shapes are tessellated
 * moves both sides together. The menu icon tests work on PNG bytes instead: they decode the result
 * and look at single pixels, or compare it with the embedded picture.
 */
#include "look/app_icon.h"

#include <gtest/gtest.h>

#include <imgui.h>

#include <algorithm>
#include <set>

#include "gui/harness.h"
#include "look/assets.h"
#include "ui/context.h"
#include "ui/image.h"

namespace ov {
namespace {

const ImTextureID kFontTexture = reinterpret_cast<ImTextureID>(std::uintptr_t{1});  // the harness atlas
constexpr Color kTile = rgba(78, 123, 251);

struct Painted {
    int vertices = 0;
    // Starts below any real coordinate so the first vertex replaces it; it keeps this value when
    // nothing is painted.
    float max_y = -1e9f;
    std::set<ImTextureID> textures;  // besides the font atlas
};

// Runs the paint callback inside one harness frame and records what it added to the window's draw
// list. The numbers are copied out during the frame, so they stay valid when the list is reused
// for the next one.
template <class F>
Painted painted(test::Harness& h, F&& paint) {
    Painted p;
    h.frame([&] {
        ImDrawList* dl = ImGui::GetWindowDrawList();
        // The last command that exists before painting is still open, and new shapes with the same
        // texture and clip rectangle are merged into it. The scan for textures therefore starts at
        // that command, not after it.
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

// The default rectangle is 64 wide, which gives a glyph unit of 1.
Painted icon(test::Harness& h, std::string_view initials, std::string_view glyph, ui::Rect rect = {10, 10, 74, 74}) {
    return painted(h, [&](ImDrawList* dl) { app_icon(dl, rect, kTile, initials, glyph); });
}

TEST(AppIcon, UnitAndRadiusFollowTheWidth) {
    EXPECT_FLOAT_EQ(glyph_unit({0, 0, 64, 64}), 1.0f);
    EXPECT_FLOAT_EQ(tile_rounding({0, 0, 64, 64}), 11.0f);
    // 40 / 64 is 0.625. The radius 11 × 0.625 would be 6.875, and 7 is expected, so it comes out
    // as a whole number.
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
    // Neither initials nor a known key, so this is the baseline to which letters or a glyph add
    // their vertices.
    const Painted plain = icon(h, "", "none");  // shadow, tile and sheen
    const Painted initials = icon(h, "LN", "Linnet");
    EXPECT_EQ(initials.vertices - plain.vertices, 8);  // two letters, one quad each
    EXPECT_EQ(icon(h, "LN", "").vertices, initials.vertices);
    EXPECT_EQ(icon(h, "LN", "linnet ").vertices, initials.vertices);

    const Painted bars = icon(h, "LN", "linnet");
    EXPECT_NE(bars.vertices, initials.vertices);
    EXPECT_EQ(icon(h, "", "linnet").vertices, bars.vertices);  // the glyph replaces the initials
    // The hook stays cleared for the later frames of this harness. With it, "heron" and "plover"
    // would paint as a shadow and one quad, which cannot be compared with the plain tile.
    h.frame([] { ui::context().textures.create = nullptr; });  // no pictures: the drawn glyphs
    for (const char* key : {"kestrel", "heron", "finch", "egret", "plover"}) {
        EXPECT_GT(icon(h, "", key).vertices, plain.vertices) << key;
    }
}

TEST(AppIcon, OfficialPicturesReplaceTheTile) {
    test::Harness h;
    const ui::Rect rect{10, 10, 74, 74};
    // The reference shadow must have the icon's corner radius, 11 at this width, because the
    // number of vertices in a rounded corner depends on the radius.
    const Painted shadow = painted(h, [&](ImDrawList* dl) {
        dl->AddRectFilled({rect.left, rect.top + 2}, {rect.right, rect.bottom + 2}, rgba(0, 0, 0, 25), 11);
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
        // Two keys at three places and two sizes, so "heron" has to share one texture between its
        // 48 and 32 wide icons.
        const Painted p = painted(h, [](ImDrawList* dl) {
            app_icon(dl, {0, 0, 48, 48}, kTile, "OH", "heron");
            app_icon(dl, {60, 0, 108, 48}, kTile, "OP", "plover");
            app_icon(dl, {120, 0, 152, 32}, kTile, "OH", "heron");
        });
        used.insert(p.textures.begin(), p.textures.end());
    }
    EXPECT_EQ(h.textures_created(), 2);
    // The set collects ids over the three frames. Two in total means later frames bind the same
    // textures again.
    EXPECT_EQ(used.size(), 2u);
}

TEST(AppIcon, WithoutATextureTheDrawnGlyphShows) {
    test::Harness h;
    h.frame([] { ui::context().textures.create = nullptr; });
    const Painted p = icon(h, "OP", "plover");
    EXPECT_TRUE(p.textures.empty());
    // More vertices than the bare tile shows that a glyph was drawn in place of the picture.
    EXPECT_GT(p.vertices, icon(h, "", "none").vertices);
    EXPECT_EQ(h.textures_created(), 0);
}

}  // namespace
}  // namespace ov

namespace ov {
namespace {

// A pixel of a decoded picture.
Color pixel(const ui::Image& image, int x, int y) {
    // Rows follow each other without padding, four bytes to a pixel. In a 256 wide image, pixel
    // (20, 128) starts at (128 × 256 + 20) × 4 = 131152.
    const std::size_t i = (std::size_t(y) * std::size_t(image.width) + std::size_t(x)) * 4;
    return rgba(image.rgba[i], image.rgba[i + 1], image.rgba[i + 2], image.rgba[i + 3]);
}

int white_pixels(const ui::Image& image) {
    // Counts opaque pixels with the three channels above 230. The tile's own red is 78, so plain
    // tile pixels do not count.
    int n = 0;
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x) {
            const Color c = pixel(image, x, y);
            n += red(c) > 230 && green(c) > 230 && blue(c) > 230 && alpha(c) == 255;
        }
    return n;
}

TEST(MenuIcon, TheTileWithItsGlyphOrInitialsOnATransparentSquare) {
    test::Harness h;
    struct Case {
        const char* glyph;
        const char* initials;
        bool marked;  // white strokes or letters on the tile
    };
    for (const Case& c : {Case{"finch", "OF", true}, Case{"", "ZQ", true}, Case{"", "", false}}) {
        SCOPED_TRACE(std::string(c.glyph) + "/" + c.initials);
        std::string png;
        h.frame([&] { png = app_icon_png(kTile, c.initials, c.glyph, 256); });
        auto image = ui::decode_png({reinterpret_cast<const std::uint8_t*>(png.data()), png.size()});
        // Stops here on a decoding error, since the lines below dereference the image.
        ASSERT_TRUE(image) << image.error();
        ASSERT_EQ(image->width, 256);
        ASSERT_EQ(image->height, 256);
        EXPECT_EQ(alpha(pixel(*image, 0, 0)), 0);  // outside the tile
        EXPECT_EQ(alpha(pixel(*image, 255, 255)), 0);
        EXPECT_EQ(alpha(pixel(*image, 20, 128)), 255);  // the tile's left edge
        // Near the tile's colour under its faint sheen.
        const Color edge = pixel(*image, 20, 200);
        EXPECT_NEAR(red(edge), red(kTile), 12);
        EXPECT_NEAR(green(edge), green(kTile), 12);
        EXPECT_NEAR(blue(edge), blue(kTile), 12);
        // The count is compared as a yes or no with the case: 200 of 65536 pixels is enough to
        // call the tile marked, and the case without glyph and initials has to stay at or below
        // that.
        EXPECT_EQ(white_pixels(*image) > 200, c.marked);
    }
}

TEST(MenuIcon, AnOfficialPictureIsUsedAsItIs) {
    test::Harness h;
    std::string png;
    h.frame([&] { png = app_icon_png(kTile, "HE", "heron", 256); });
    // Comparing the bytes rather than the pixels also rules out that the picture was decoded,
    // resized and encoded again.
    const auto heron = assets::heron_png();
    EXPECT_EQ(png, std::string(reinterpret_cast<const char*>(heron.data()), heron.size()));
}

}  // namespace
}  // namespace ov
