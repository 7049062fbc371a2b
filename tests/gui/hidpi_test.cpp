// Display scales above one pixel per point: where the scale comes from, fonts
// baked at the pixel size but measured in points, glyphs on whole pixels.
#include <gtest/gtest.h>
#include <imgui.h>

#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "gui/harness.h"
#include "look/fonts.h"
#include "ui/context.h"
#include "ui/shell.h"
#include "ui/text.h"

namespace ov {
namespace {

using ui::Family;

constexpr Family kFamilies[] = {Family::Proportional, Family::Monospace, Family::Bold};

using Scaled = test::FontContext;

// The baked sizes check an exact match, the five added ones the choice of a face for a size that
// has none of its own. 0.38f * 46 is about 17.48, a computed size that falls just beside 17.5.
std::vector<float> sizes_to_look_up(Family family) {
    std::vector<float> sizes(baked_sizes(family).begin(), baked_sizes(family).end());
    sizes.insert(sizes.end(), {9.0f, 13.2f, 17.5f, 0.38f * 46, 80.0f});  // between, below and above the faces
    return sizes;
}

// Runs the same lookup in two contexts, one at scale 1 and one at scale 2, and compares the faces
// they return. A face of 14 points is baked at 28 pixels for scale 2 and carries a Scale of 0.5,
// so 28 * 0.5 gives ImGui 14 again.
TEST(HiDpi, FontsAreBakedAtThePixelSizeAndLookedUpInPoints) {
    Scaled one(1), two(2);
    for (const Family family : kFamilies) {
        for (const float size : sizes_to_look_up(family)) {
            const ui::FontId a = one.in([&] { return ui::font(family, size); });
            const ui::FontId b = two.in([&] { return ui::font(family, size); });
            ASSERT_TRUE(a.font && b.font);
            // The id keeps the size that was asked for, not that of the face chosen: 80 stays 80
            // although it lies above the faces.
            EXPECT_FLOAT_EQ(b.size, size);
            // The same face at twice the pixels...
            EXPECT_FLOAT_EQ(b.font->FontSize, 2 * a.font->FontSize) << int(family) << " " << size;
            // ...which ImGui's own widgets draw at its size in points.
            EXPECT_FLOAT_EQ(b.font->FontSize * b.font->Scale, a.font->FontSize) << int(family) << " " << size;
        }
    }
}

// Layout must not depend on the scale: the same text has to break at the same words and take the
// same room in points, or views would shift between screens.
TEST(HiDpi, TextMeasuresTheSameInPointsAtEveryScale) {
    const std::string line = "Re\u00fane tareas \u2014 INSTALL v1.2.3 \u2197 \u201cOrvane\u201d\t\u00f1 \u2026";
    const std::string paragraph =
        "Heron ordena el trabajo del d\u00eda en columnas seg\u00fan su urgencia. Funciona sin conexi\u00f3n "
        "y guarda todo en este equipo.\nOtra l\u00ednea";
    const auto measure = [&](Scaled& at, Family family, float size) {
        return at.in([&] {
            const ui::FontId f = ui::font(family, size);
            // The width limit grows with the font, 126 points at size 9 and 1120 at size 80, so
            // the paragraph has to wrap at small and large sizes alike. The row limit brings the
            // cut after the third row into the comparison.
            const ui::TextLayout text = ui::layout({paragraph, {f, 0, 0.4f}, {.max_width = 14 * size, .max_rows = 3}});
            std::vector<std::string> rows;
            // The text of the rows is kept, not just their number, so a line broken at another
            // word fails even when the overall size agrees.
            for (const ui::TextRow& row : text.rows) rows.push_back(row.text);
            return std::tuple(ui::text_width(line, f, 0.6f), rows, text.size.x, text.size.y);
        });
    };
    // One context at scale 1 is the reference for the four other scales. Both contexts stay alive
    // and are used in turn, so a lookup in one must not disturb the other.
    Scaled one(1);
    for (const float scale : {1.25f, 1.5f, 2.0f, 3.0f}) {
        Scaled other(scale);
        for (const Family family : kFamilies) {
            for (const float size : sizes_to_look_up(family)) {
                const auto [width1, rows1, layout_w1, layout_h1] = measure(one, family, size);
                const auto [width, rows, layout_w, layout_h] = measure(other, family, size);
                const std::string where = "scale " + std::to_string(scale) + " family " + std::to_string(int(family)) +
                                          " size " + std::to_string(size);
                // Widths add up many advances in floating point, hence a tolerance of a thousandth
                // of a point; heights get the tighter float comparison.
                EXPECT_NEAR(width, width1, 1e-3f) << where;
                EXPECT_EQ(rows, rows1) << where;
                EXPECT_NEAR(layout_w, layout_w1, 1e-3f) << where;
                EXPECT_FLOAT_EQ(layout_h, layout_h1) << where;
            }
        }
    }
}

TEST(HiDpi, ImGuiWidgetsSizeTextInPoints) {
    Scaled two(2);
    two.in([] {
        // PushFont and GetFontSize need a frame in progress, and PopFont has to come before
        // EndFrame.
        ImGui::NewFrame();
        EXPECT_FLOAT_EQ(ImGui::GetFontSize(), 14);  // the default face, baked at 28 pixels
        const ui::FontId heading = bold_font(22);
        ImGui::PushFont(heading.font);
        EXPECT_FLOAT_EQ(ImGui::GetFontSize(), 22);
        // CalcTextSize rounds its width up to a whole number while text_width keeps the fraction,
        // so the two may differ by up to one point.
        EXPECT_NEAR(ImGui::CalcTextSize("Orvane Suite").x, ui::text_width("Orvane Suite", heading), 1.0f);
        ImGui::PopFont();
        ImGui::EndFrame();
    });
}

// Paints three faces at a fractional scale and checks the vertices that reach the draw list, which
// are in points, after turning them into pixels.
TEST(HiDpi, GlyphsStartOnWholePixelsAtAFractionalScale) {
    constexpr float kScale = 1.5f;
    Scaled scaled(kScale);
    scaled.in([&] {
        ImGui::NewFrame();
        ImDrawList* list = ImGui::GetForegroundDrawList();
        const int before = list->VtxBuffer.Size;
        for (const ui::FontId f : {proportional_font(14), bold_font(19), mono_font(11)}) {
            // The origin below is 15.45 by 31.05 pixels at this scale, off the grid on both axes,
            // so painting has to do the snapping. The sizes come to 21, 28.5 and 16.5 pixels, two
            // of them fractional as well.
            const ui::TextLayout text = ui::layout({"Install Heron 1.2 \u2197", {f, 0, 0.7f}, {}});
            ui::paint(list, ImVec2(10.3f, 20.7f), text);
        }
        // Without new vertices the loop below would pass having checked nothing.
        ASSERT_GT(list->VtxBuffer.Size, before);
        for (int i = before; i < list->VtxBuffer.Size; ++i) {
            const ImVec2 p(list->VtxBuffer[i].pos.x * kScale, list->VtxBuffer[i].pos.y * kScale);
            // Each corner is tested, not just the top left one, so a glyph's width and height must
            // be whole pixels too.
            EXPECT_NEAR(p.x, std::round(p.x), 1e-3f) << "vertex " << i - before;
            EXPECT_NEAR(p.y, std::round(p.y), 1e-3f) << "vertex " << i - before;
        }
        ImGui::EndFrame();
    });
}

TEST(HiDpi, AtlasStaysWithinTextureLimits) {
    for (const float scale : {1.0f, 2.0f, 4.0f}) {
        Scaled scaled(scale);
        scaled.in([&] {
            const ImFontAtlas& atlas = *ImGui::GetIO().Fonts;
            // Doubling the scale about quadruples the pixels the glyphs take, so scale 4 is
            // allowed twice the side length.
            const int limit = scale <= 2 ? 4096 : 8192;
            EXPECT_LE(atlas.TexWidth, limit) << "scale " << scale;
            EXPECT_LE(atlas.TexHeight, limit) << "scale " << scale;
        });
    }
}

// An override goes before the drawable's ratio, and that before the DPI; with no usable source the
// scale is 1. DPI counts against 96, so 144 gives 1.5. Results are held between 1 and 4, but an
// infinite override is rejected rather than clamped: it gives 1, not 4.
TEST(HiDpi, DisplayScaleComesFromTheFirstSourceThatGivesOne) {
    struct Case {
        const char* what;
        // Sources a case does not name keep their defaults, which count as not known.
        ui::ScaleSources sources;
        float scale;
    };
    const Case cases[] = {
        {"nothing known", {}, 1},
        {"override", {.override_value = "2"}, 2},
        {"fractional override", {.override_value = "1.25"}, 1.25f},
        {"override before the drawable", {.override_value = "1.5", .drawable_ratio = 2}, 1.5f},
        {"override that is no number", {.override_value = "2x", .drawable_ratio = 2}, 2},
        {"empty override", {.override_value = "", .gdk_scale = "2"}, 2},
        {"negative override", {.override_value = "-2"}, 1},
        {"infinite override", {.override_value = "inf"}, 1},
        {"clamped above", {.override_value = "9"}, 4},
        {"clamped below", {.override_value = "0.5"}, 1},
        {"drawable larger than the window", {.drawable_ratio = 2}, 2},
        {"drawable before the DPI", {.drawable_ratio = 2, .display_dpi = 120}, 2},
        {"Windows at 150 %", {.display_dpi = 144}, 1.5f},
        {"Windows at 125 %", {.display_dpi = 120}, 1.25f},
        {"Windows at 100 %", {.display_dpi = 96}, 1},
        {"DPI unknown", {.display_dpi = 0, .gdk_scale = "2"}, 2},
        {"GDK_SCALE", {.gdk_scale = "2"}, 2},
        {"GDK_SCALE that is no number", {.gdk_scale = "two"}, 1},
    };
    for (const Case& c : cases) EXPECT_FLOAT_EQ(ui::display_scale(c.sources), c.scale) << c.what;
}

// The first size fits the screen's usable area, with the window buttons on it,
// at every scale; only the minimum may be larger.
TEST(HiDpi, TheFirstPlacementFitsTheUsableArea) {
    struct Case {
        const char* what;
        float window_scale;
        ui::Placement usable, placed;
    };
    // The default 1440 x 748 is multiplied by the window scale, cut to the usable area and centred
    // in it. At scale 2 that is 2880 x 1496, placed at (3840 - 2880) / 2 = 480 and (2100 - 1496) /
    // 2 = 302. At 1.5 it would be 2160 x 1122, so both sides are cut. The area's origin is added,
    // which gives -1600 + 80 = -1520 on the left monitor. Below the minimum of 760 x 480 the
    // window starts at the area's corner instead of at a negative centred position.
    const Case cases[] = {
        {"a large screen", 1, {0, 0, 1920, 1040}, {240, 146, 1440, 748}},
        {"a 1366 x 768 laptop with its taskbar", 1, {0, 0, 1366, 728}, {0, 0, 1366, 728}},
        {"150 % on a 1920 x 1080 laptop", 1.5f, {0, 0, 1920, 1032}, {0, 0, 1920, 1032}},
        {"200 % on 3840 x 2160", 2, {0, 0, 3840, 2100}, {480, 302, 2880, 1496}},
        {"a second monitor to the left, panel on top", 1, {-1600, 32, 1600, 868}, {-1520, 92, 1440, 748}},
        {"smaller than the minimum", 1, {0, 0, 700, 400}, {0, 0, 760, 480}},
    };
    for (const Case& c : cases) {
        const ui::Placement p = ui::first_placement(ui::WindowDesc{}, c.window_scale, c.usable);
        EXPECT_EQ(std::tie(p.x, p.y, p.width, p.height),
                  std::tie(c.placed.x, c.placed.y, c.placed.width, c.placed.height))
            << c.what;
    }
}

}  // namespace
}  // namespace ov
