/*
 * Checks the colours and geometry of the window's backdrop, glass surfaces, pills and logo. Most
 * expectations are exact colours, often compared after premultiplying, because that form shows
 * what is added to the background. The backdrop is painted into memory and inspected pixel by
 * pixel, while pills and the logo are drawn in harness frames and judged by vertices, clicks,
 * cursor and textures. Palettes for the dark, light and high contrast variants are passed in, so
 * the variants can be compared within one test.
 */
#include "look/aurora.h"

#include <gtest/gtest.h>

#include <imgui.h>

#include <algorithm>
#include <cmath>

#include "gui/harness.h"

namespace ov {
namespace {

Palette look(bool dark) { return dark ? dark_palette() : light_palette(); }

struct Mesh {
    int vertices = 0, indices = 0;
    std::vector<ImDrawVert> vtx;
};

template <class F>
Mesh painted(test::Harness& h, F&& paint) {
    Mesh m;
    h.frame([&] {
        ImDrawList* dl = ImGui::GetWindowDrawList();
        // The window's list may already hold vertices, so sizes are taken before and after
        // painting and subtracted.
        const int v0 = dl->VtxBuffer.Size, i0 = dl->IdxBuffer.Size;
        paint(dl);
        m.vertices = dl->VtxBuffer.Size - v0;
        m.indices = dl->IdxBuffer.Size - i0;
        // Copied while the frame is running, because the draw list's buffer is reused by later
        // frames.
        m.vtx.assign(dl->VtxBuffer.Data + v0, dl->VtxBuffer.Data + dl->VtxBuffer.Size);
    });
    return m;
}

TEST(Glow, FullAtTheCentreFadingToNothingAtTheRim) {
    const Color c = rgba(226, 71, 127, 140);
    // The second argument is the distance from the centre as a share of the radius: full colour at
    // 0, 38 % of it at 0.45, nothing from 1 on.
    EXPECT_EQ(glow_color(c, 0), c);
    EXPECT_EQ(to_premultiplied(glow_color(c, 0.45f)), rgba(47, 15, 27, 53));  // (124,39,70,140) * 0.38
    EXPECT_EQ(alpha(glow_color(c, 1)), 0);
    // Distances beyond the rim have to stay transparent and not run on into negative alpha.
    EXPECT_EQ(alpha(glow_color(c, 7)), 0);
    // Halfway along each stretch, halfway between its ends.
    EXPECT_NEAR(alpha(glow_color(c, 0.225f)), (140 + 53) / 2.0, 1);
    // 0.725 is the middle of 0.45 and 1, so alpha should be near (53 + 0) / 2 = 26.5. The
    // tolerance of 1 leaves room for alpha being a whole number.
    EXPECT_NEAR(alpha(glow_color(c, 0.725f)), 53 / 2.0, 1);
}

TEST(Backdrop, GlowsFollowTheWindowAndTheVariant) {
    const ui::Rect window{0, 0, 1200, 800};
    const auto dark = backdrop_glows(window, true);
    // Centres are shares of the window's width and height, here 0.2 × 1200 and 0.3 × 800. The
    // radius is a share of the longer side, 0.62 × 1200 = 744.
    EXPECT_FLOAT_EQ(dark[0].centre.x, 240);
    EXPECT_FLOAT_EQ(dark[0].centre.y, 240);
    EXPECT_FLOAT_EQ(dark[0].radius, 744);
    EXPECT_EQ(dark[0].color, rgba(226, 71, 127, 140));
    EXPECT_EQ(dark[3].color, rgba(166, 118, 243, 120));

    const auto light = backdrop_glows(window, false);
    // For the first and last glow these are 0.55 of the dark alphas: 140 becomes 77 and 120
    // becomes 66.
    const int alphas[] = {77, 71, 55, 66};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(alpha(light[std::size_t(i)].color), alphas[i]) << i;

    // A window away from the origin shows that its left and top are added to the centre: 100 + 140
    // = 240 and 50 + 120 = 170. With height 1000 as the longer side the radius is 600.
    const auto offset = backdrop_glows({100, 50, 300, 1050}, true);  // taller than wide
    EXPECT_FLOAT_EQ(offset[1].centre.x, 100 + 0.7f * 200);
    EXPECT_FLOAT_EQ(offset[1].centre.y, 50 + 0.12f * 1000);
    EXPECT_FLOAT_EQ(offset[1].radius, 0.6f * 1000);
}

// Stretched over the window as the window draws it (linear filtering, clamped
// edges), the backdrop painted at its detail looks as painted whole.
TEST(Backdrop, AtItsDetailItLooksAsPaintedWhole) {
    const ui::Rect window{0, 0, 1440, 748};
    // Rounded up, so a fractional size still gets a texel for its last part.
    const int w = int(std::ceil(1440 * kBackdropDetail)), h = int(std::ceil(748 * kBackdropDetail));
    for (const bool dark : {false, true}) {
        const ui::Image whole = paint_backdrop(window, 1440, 748, look(dark));
        const ui::Image small = paint_backdrop(window, w, h, look(dark));
        // Reads one channel of the small image, with coordinates outside it moved to the nearest
        // edge. The sampling below relies on this at the borders, where one of the two neighbours
        // lies outside.
        const auto texel = [&](int x, int y, int channel) {
            x = std::clamp(x, 0, w - 1);
            y = std::clamp(y, 0, h - 1);
            return float(small.rgba[std::size_t(y * w + x) * 4 + std::size_t(channel)]);
        };
        int worst = 0;
        for (int y = 0; y < 748; ++y)
            for (int x = 0; x < 1440; ++x) {
                // Pixel and texel centres sit at half coordinates, hence the 0.5 added before
                // scaling and taken off afterwards. In the first column of an enlarged image u is
                // slightly negative.
                const float u = (float(x) + 0.5f) * float(w) / 1440 - 0.5f;
                const float v = (float(y) + 0.5f) * float(h) / 748 - 0.5f;
                // Floor, not a plain cast: for u = -0.3 it gives -1 and a fraction of 0.7, while a
                // cast would give 0 and a negative fraction.
                const int x0 = int(std::floor(u)), y0 = int(std::floor(v));
                const float fx = u - float(x0), fy = v - float(y0);
                for (int c = 0; c < 3; ++c) {
                    // Blends the two texels of the upper row, then those of the lower row, then
                    // the two results by the vertical fraction.
                    const float top = texel(x0, y0, c) + (texel(x0 + 1, y0, c) - texel(x0, y0, c)) * fx;
                    const float bottom = texel(x0, y0 + 1, c) + (texel(x0 + 1, y0 + 1, c) - texel(x0, y0 + 1, c)) * fx;
                    const float stretched = top + (bottom - top) * fy;
                    const int painted = whole.rgba[std::size_t(y * 1440 + x) * 4 + std::size_t(c)];
                    worst = std::max(worst, int(std::lround(std::abs(stretched - float(painted)))));
                }
            }
        // The largest difference of a colour channel over the whole window may be 2 steps of 255.
        EXPECT_LE(worst, 2) << (dark ? "dark" : "light");
    }
}

TEST(Backdrop, GlowsBlendOverThePaleOrDarkBase) {
    const ui::Rect window{0, 0, 1200, 800};
    const int w = 300, h = 200;  // a quarter of the pixels each way
    const ui::Image light = paint_backdrop(window, w, h, light_palette());
    const ui::Image dark = paint_backdrop(window, w, h, dark_palette());
    // The sizes are asserted first because the pixel reads below index the buffers without a
    // check.
    ASSERT_EQ(light.rgba.size(), std::size_t(w * h * 4));
    ASSERT_EQ(dark.rgba.size(), light.rgba.size());
    const auto pixel = [&](const ui::Image& image, int x, int y) {
        const std::uint8_t* p = &image.rgba[std::size_t(y * w + x) * 4];
        return rgba(p[0], p[1], p[2], p[3]);
    };
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            ASSERT_EQ(alpha(pixel(light, x, y)), 255);
            // Green is higher in the light image at each pixel, whatever glow lies there. An
            // assertion stops at the first bad pixel instead of reporting up to 60000.
            ASSERT_GT(green(pixel(light, x, y)), green(pixel(dark, x, y))) << x << "," << y;
        }
    // At the first glow's centre its pink lies over the base.
    const Glow first = backdrop_glows(window, false)[0];
    // The glow's centre (240, 240) in window units is pixel (60, 60) of the quarter size image.
    const Color at = pixel(light, int(first.centre.x / 4), int(first.centre.y / 4));
    EXPECT_GT(red(at), green(at));
    EXPECT_LT(green(at), 238);  // the base's green
}

TEST(Glass, ColoursPerVariantAndHover) {
    struct Case {
        bool dark, hovered;
        Color fill, border;  // premultiplied
    };
    // Premultiplied, a white film has four equal numbers, such as 15 for white at alpha 15, and a
    // black one keeps just its alpha, as the light borders do.
    const Case cases[] = {
        {true, false, rgba(15, 15, 15, 15), rgba(36, 36, 36, 36)},
        {true, true, rgba(24, 24, 24, 24), rgba(64, 64, 64, 64)},
        {false, false, rgba(175, 175, 175, 175), rgba(0, 0, 0, 22)},
        {false, true, rgba(215, 215, 215, 215), rgba(0, 0, 0, 40)},
    };
    for (const Case& c : cases) {
        const SurfaceColors got = glass_colors(c.dark ? dark_palette() : light_palette(), c.hovered);
        EXPECT_EQ(to_premultiplied(got.fill), c.fill);
        // The border is optional and is dereferenced on the next line.
        ASSERT_TRUE(got.border);
        EXPECT_EQ(to_premultiplied(*got.border), c.border);
    }
}

TEST(Pill, RadiusIsHalfTheHeightUpTo255) {
    EXPECT_FLOAT_EQ(pill_radius({0, 0, 100, 30}), 15);
    // Half of 600 is 300, which is cut to 255.
    EXPECT_FLOAT_EQ(pill_radius({0, 0, 100, 600}), 255);
}

TEST(Pill, Colours) {
    const Color white = rgba(255, 255, 255);
    // Primary, enabled.
    EXPECT_EQ(pill_colors(true, true, false, look(true)).fill, white);
    EXPECT_EQ(to_premultiplied(pill_colors(true, true, true, look(true)).fill), rgba(219, 219, 219, 219));
    // The colour (17, 17, 20) at alpha 219 premultiplies to (15, 15, 17), so hovering lowers the
    // alpha of the fill.
    EXPECT_EQ(to_premultiplied(pill_colors(true, true, true, look(false)).fill), rgba(15, 15, 17, 219));
    EXPECT_EQ(pill_colors(true, true, false, look(true)).caption, rgba(17, 17, 20));
    EXPECT_EQ(pill_colors(true, true, false, look(false)).caption, white);
    EXPECT_FALSE(pill_colors(true, true, false, look(true)).border);
    // Glass pills.
    EXPECT_EQ(pill_colors(false, true, true, look(true)).fill, glass_colors(look(true), true).fill);
    EXPECT_EQ(pill_colors(false, true, false, look(false)).caption, rgba(20, 20, 24));
    EXPECT_EQ(pill_colors(false, true, false, look(true)).caption, white);
    // Disabled: idle glass, faint caption, whatever the hover.
    for (const bool dark : {false, true}) {
        // Primary and hovered but disabled: it has to lose both the solid fill and the hover
        // colours.
        const SurfaceColors off = pill_colors(true, false, true, look(dark));
        EXPECT_EQ(off.fill, glass_colors(look(dark), false).fill);
        EXPECT_EQ(off.border, glass_colors(look(dark), false).border);
        EXPECT_EQ(off.caption, pill_colors(false, false, true, look(dark)).caption);
    }
    EXPECT_EQ(to_premultiplied(pill_colors(false, false, false, look(true)).caption), rgba(120, 120, 120, 120));
    EXPECT_EQ(pill_colors(false, false, false, look(false)).caption, rgba(0, 0, 0, 110));
}

TEST(HighContrast, SurfacesAreFlatWithSolidEdgesAndTheBackdropHasNoGlows) {
    for (const bool dark : {false, true}) {
        const Palette p = high_contrast_palette(dark);
        EXPECT_EQ(glass_colors(p, false).fill, p.bg);
        EXPECT_EQ(glass_colors(p, true).fill, p.bg_hover);
        EXPECT_EQ(glass_colors(p, false).border, p.border);
        EXPECT_EQ(pill_colors(true, true, false, p).fill, p.ink);
        EXPECT_EQ(pill_colors(true, true, false, p).caption, p.ink_text);
        EXPECT_EQ(pill_colors(false, false, false, p).caption, p.text_faint);
        const ui::Image image = paint_backdrop({0, 0, 1200, 800}, 30, 20, p);
        // Steps over four bytes at a time, one pixel each.
        for (std::size_t i = 0; i < image.rgba.size(); i += 4)  // one flat colour
            ASSERT_EQ(rgba(image.rgba[i], image.rgba[i + 1], image.rgba[i + 2], image.rgba[i + 3]), p.bg) << i;
    }
}

TEST(Pill, EmptyTextPaintsOnlyTheFace) {
    test::Harness h;
    const ui::Rect r{10, 10, 150, 42};
    // The reference is a glass face with the pill's own radius, as a different rounding would
    // change the vertex count.
    const Mesh face = painted(h, [&](ImDrawList* dl) { glass(dl, r, pill_radius(r), look(true), false); });
    const Mesh pill_only = painted(h, [&](ImDrawList*) { pill(ImGui::GetID("p"), r, "", false, true, look(true)); });
    EXPECT_EQ(pill_only.vertices, face.vertices);
    const Mesh labelled = painted(h, [&](ImDrawList*) { pill(ImGui::GetID("p"), r, "Open", false, true, look(true)); });
    EXPECT_GT(labelled.vertices, face.vertices);
}

TEST(Pill, DisabledPrimaryNeverClicksNorChangesTheCursor) {
    test::Harness h;
    bool enabled = false, clicked = false;
    const auto draw = [&] {
        // Or-ed together over the frames, since a click is reported in a single frame and would be
        // overwritten by the next.
        clicked |= pill(ImGui::GetID("u"), {100, 8, 250, 40}, "Update all", true, enabled, look(false)).clicked;
    };
    h.move({150, 20}, draw);
    h.click({150, 20}, draw);
    EXPECT_FALSE(clicked);
    EXPECT_EQ(h.cursor(), ImGuiMouseCursor_Arrow);
    // The callback reads this variable by reference, so the same pill is enabled from the next
    // frame on. Clicked is still false here, so a true value later can come from the enabled pill
    // alone.
    enabled = true;
    h.move({151, 20}, draw);
    h.click({150, 20}, draw);
    EXPECT_TRUE(clicked);
    EXPECT_EQ(h.cursor(), ImGuiMouseCursor_Hand);
}

TEST(Logo, TextureIsMadeOnceAndDrawnStretched) {
    test::Harness h;
    int images = 0;
    const auto draw = [&] {
        ImDrawList* dl = ImGui::GetWindowDrawList();
        const int v0 = dl->VtxBuffer.Size;
        ov_logo(dl, {18, 12, 42, 36});
        EXPECT_EQ(dl->VtxBuffer.Size - v0, 4);  // one textured rectangle
        EXPECT_FLOAT_EQ(dl->VtxBuffer[v0].pos.x, 18);
        // The third vertex of a rectangle is its bottom right corner, so this and the line above
        // pin opposite edges.
        EXPECT_FLOAT_EQ(dl->VtxBuffer[v0 + 2].pos.y, 36);
        // Reset in each frame, so the check at the end sees the second frame's count.
        images = 0;
        for (const ImDrawCmd& cmd : dl->CmdBuffer) images += cmd.TextureId != ImGui::GetIO().Fonts->TexID;
    };
    h.frame(draw);
    h.frame(draw);
    EXPECT_EQ(h.textures_created(), 1);
    EXPECT_EQ(images, 1);
}

}  // namespace
}  // namespace ov
