/*
 * Checks the faces that the font lookups return: a baked size gives a face of just that size, and
 * another size borrows a baked face while the FontId keeps the size asked for. Each test makes a
 * Harness first, since it bakes the shared fonts when needed and makes its context current.
 */
#include "look/fonts.h"

#include <gtest/gtest.h>

#include "gui/harness.h"

namespace ov {
namespace {

using ui::Family;

TEST(Fonts, EverySizeTheViewsUseIsBaked) {
    test::Harness h;
    for (const Family family : {Family::Proportional, Family::Monospace, Family::Bold}) {
        for (const float size : baked_sizes(family)) {
            const ui::FontId f = ui::font(family, size);
            ASSERT_NE(f.font, nullptr);
            EXPECT_FLOAT_EQ(f.font->FontSize, size) << int(family);
            EXPECT_FLOAT_EQ(f.size, size);
        }
    }
    for (const float size : {9.5f, 10.0f, 10.5f, 11.0f, 12.5f, 13.0f, 13.5f, 14.0f, 16.0f, 18.0f})
        EXPECT_FLOAT_EQ(proportional_font(size).font->FontSize, size);
    for (const float size : {13.5f, 14.5f, 15.0f, 17.0f, 19.0f, 20.0f, 22.0f, 28.0f, 50.0f})
        EXPECT_FLOAT_EQ(bold_font(size).font->FontSize, size);
}

TEST(Fonts, OtherSizesDrawFromTheNextLargerFace) {
    test::Harness h;
    const ui::FontId between = bold_font(17.5f);
    EXPECT_FLOAT_EQ(between.font->FontSize, 18);
    EXPECT_FLOAT_EQ(between.size, 17.5f);
    // Past the largest bold face, 50, there is nothing larger to take, so that one is enlarged by
    // 80/50 = 1.6.
    const ui::FontId huge = bold_font(80);
    EXPECT_FLOAT_EQ(huge.font->FontSize, 50);
    EXPECT_FLOAT_EQ(huge.size, 80);
    EXPECT_NE(bold_font(14).font, proportional_font(14).font);
    EXPECT_NE(mono_font(14).font, proportional_font(14).font);
}

TEST(Fonts, SymbolsAndSpanishLettersHaveGlyphsInEveryFamily) {
    test::Harness h;
    const char16_t chars[] = u"‹›↗↑↓→•▶·✓–—“”…ñÑáéíóúü¿¡";
    for (const Family family : {Family::Proportional, Family::Monospace, Family::Bold}) {
        const ImFont* f = ui::font(family, 13).font;
        for (const char16_t c : chars) {
            // The array includes the literal's closing zero.
            if (c == 0) continue;
            // The NoFallback lookup gives null for a missing glyph, where FindGlyph would return
            // the fallback and hide the gap.
            EXPECT_NE(f->FindGlyphNoFallback(ImWchar(c)), nullptr)
                << "family " << int(family) << " lacks U+" << std::hex << int(c);
        }
    }
}

}  // namespace
}  // namespace ov
