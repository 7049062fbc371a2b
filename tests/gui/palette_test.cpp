/*
 * Checks how a palette is chosen from the theme, the system's preference and high contrast, and
 * how it reaches ImGui's style. choose_palette is tested as a plain function that returns a
 * palette only when it differs from the one applied. update_palette is then stepped through theme
 * changes inside a harness frame, with the palette and the applied value carried from step to
 * step. The remaining tests hold the colours themselves to fixed relations, contrast ratios and a
 * flat style.
 */
#include "base/palette.h"

#include <gtest/gtest.h>

#include <imgui.h>

#include <utility>

#include "gui/harness.h"
#include "look/style.h"

namespace ov {
namespace {

// The faint background is tied to the input background, so changing one in the light palette means
// changing the other. The added alpha is 0, which leaves the opacity alone. The dark palette only
// has to keep the two apart.
TEST(Palette, LightFaintBackgroundIsTheInputBackgroundRaisedByTwo) {
    const Palette p = light_palette();
    EXPECT_EQ(p.bg_faint, p.bg_input + rgba(2, 2, 2, 0));
    EXPECT_NE(dark_palette().bg_faint, dark_palette().bg_input);
    EXPECT_FALSE(p.dark);
    EXPECT_TRUE(dark_palette().dark);
}

TEST(ChoosePalette, PicksOnlyWhenTheChoiceChanges) {
    const Palette light = light_palette(), dark = dark_palette();
    const Palette hc_light = high_contrast_palette(false), hc_dark = high_contrast_palette(true);
    struct Case {
        // An empty system_dark means the system states no preference; an empty applied means no
        // palette has been set yet, so the first choice is always returned.
        Theme theme;
        std::optional<bool> system_dark;
        bool high_contrast;
        std::optional<Palette> applied;
        std::optional<Palette> expect;  // the palette applied, if any
    };
    // The rows pair up: where a choice gives a new palette, the same choice with that palette
    // already applied mostly gives nothing. An explicit Light or Dark overrides the system's
    // preference, as in Light with a dark desktop.
    const Case cases[] = {
        {Theme::System, std::nullopt, false, std::nullopt, light},  // no preference: light
        {Theme::System, std::nullopt, false, light, std::nullopt},
        {Theme::System, true, false, light, dark},  // the desktop turned dark
        {Theme::System, true, false, dark, std::nullopt},
        {Theme::System, false, false, dark, light},
        {Theme::Light, true, false, std::nullopt, light},
        {Theme::Light, true, false, light, std::nullopt},
        {Theme::Dark, false, false, light, dark},
        {Theme::Dark, std::nullopt, false, dark, std::nullopt},
        // The system's high contrast keeps the user's light or dark.
        {Theme::Dark, std::nullopt, true, dark, hc_dark},
        {Theme::Light, true, true, light, hc_light},
        {Theme::System, true, true, hc_dark, std::nullopt},
        {Theme::System, true, false, hc_dark, dark},  // and gives way when it is turned off
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << int(c.theme) << " hc " << c.high_contrast);
        EXPECT_EQ(choose_palette(c.theme, c.system_dark, c.high_contrast, c.applied), c.expect);
    }
}

TEST(HighContrastPalette, EveryTextAndEdgeStandsAtLeastSevenToOneOnEverySurface) {
    // The formula is checked against known values before the palettes are judged by it. Black on
    // white is the largest ratio there is: (1 + 0.05) / (0 + 0.05) = 21.
    EXPECT_DOUBLE_EQ(contrast_ratio(rgba(0, 0, 0), rgba(255, 255, 255)), 21.0);
    EXPECT_NEAR(contrast_ratio(rgba(118, 118, 118), rgba(255, 255, 255)), 4.54, 0.01);  // WCAG's own example
    for (const bool dark : {false, true}) {
        const Palette p = high_contrast_palette(dark);
        EXPECT_TRUE(p.high_contrast);
        EXPECT_EQ(p.dark, dark);
        // Lines and borders are held to the same ratio as text, since in this look they mark where
        // controls begin and end.
        const std::pair<const char*, Color> inks[] = {
            {"text", p.text},
            {"text_dim", p.text_dim},
            {"text_faint", p.text_faint},
            {"amber", p.amber},
            {"danger", p.danger},
            {"accent", p.accent},
            {"line", p.line},
            {"line_strong", p.line_strong},
            {"border", p.border},
            {"amber_line", p.amber_line},
        };
        const std::pair<const char*, Color> surfaces[] = {
            {"bg", p.bg}, {"bg_hover", p.bg_hover}, {"bg_input", p.bg_input}, {"bg_faint", p.bg_faint}};
        for (const auto& [ink_name, ink] : inks)
            for (const auto& [surface_name, surface] : surfaces)
                EXPECT_GE(contrast_ratio(ink, surface), 7.0)
                    << (dark ? "dark " : "light ") << ink_name << " on " << surface_name;
        EXPECT_GE(contrast_ratio(p.ink_text, p.ink), 7.0);
        EXPECT_GE(contrast_ratio(p.ink_text, p.text_dim), 7.0);  // a hovered primary button
        // An app's own ink, however pale or dark, is made to stand out as well.
        for (const Color brand : {rgba(255, 214, 10), rgba(20, 20, 60), rgba(229, 72, 125), rgba(128, 128, 128)}) {
            // The adjustment is told only about the hover background, yet its result must also
            // reach 7 on the plain one, so an ink need not change when the pointer moves over a
            // row.
            const Color ink = legible_on(brand, p.bg_hover, p.text, 7.0);
            EXPECT_GE(contrast_ratio(ink, p.bg_hover), 7.0);
            EXPECT_GE(contrast_ratio(ink, p.bg), 7.0);
        }
    }
}

TEST(UpdatePalette, SwitchingLightDarkLightAppliesOnlyOnChanges) {
    test::Harness h;
    Palette palette;
    // Starts empty, so the first step applies light even though nothing was chosen explicitly.
    std::optional<Palette> applied;
    int applies = 0;
    const auto step = [&](Theme theme) {
        // The result counts as 1 when a palette was applied and 0 otherwise, so the sum is the
        // number of applications.
        h.frame([&] { applies += update_palette(theme, std::nullopt, false, palette, applied); });
    };

    step(Theme::System);  // no system preference: light, once
    step(Theme::System);
    EXPECT_EQ(applies, 1);
    EXPECT_EQ(palette, light_palette());

    // System already resolved to light, so naming Light changes the theme but not the palette, and
    // nothing is applied again.
    step(Theme::Light);
    EXPECT_EQ(applies, 1);
    step(Theme::Dark);
    EXPECT_EQ(applies, 2);
    EXPECT_EQ(applied, dark_palette());
    // The style holds floats; converting back to 8 bits per channel gives the exact colour, so
    // equality is enough.
    EXPECT_EQ(ImGui::ColorConvertFloat4ToU32(ImGui::GetStyle().Colors[ImGuiCol_WindowBg]), dark_palette().bg);
    step(Theme::Dark);
    step(Theme::Dark);
    EXPECT_EQ(applies, 2);
    step(Theme::Light);
    EXPECT_EQ(applies, 3);
    EXPECT_EQ(palette, light_palette());
    EXPECT_EQ(ImGui::ColorConvertFloat4ToU32(ImGui::GetStyle().Colors[ImGuiCol_Text]), light_palette().text);
}

// Reads the live style after applying the dark palette: corners without rounding, borders one
// wide, and widget colours taken from palette fields.
TEST(ApplyPalette, FlatSquareLook) {
    test::Harness h;
    h.frame([] { apply_palette(dark_palette()); });
    const ImGuiStyle& s = ImGui::GetStyle();
    EXPECT_EQ(s.WindowRounding, 0);
    EXPECT_EQ(s.FrameRounding, 0);
    EXPECT_EQ(s.PopupRounding, 0);
    EXPECT_EQ(s.WindowBorderSize, 1);
    EXPECT_EQ(s.FrameBorderSize, 1);
    const auto col = [&](ImGuiCol c) { return ImGui::ColorConvertFloat4ToU32(s.Colors[c]); };
    const Palette p = dark_palette();
    EXPECT_EQ(col(ImGuiCol_Border), p.line);
    EXPECT_EQ(col(ImGuiCol_Button), p.bg);
    EXPECT_EQ(col(ImGuiCol_ButtonHovered), p.bg_hover);
    EXPECT_EQ(col(ImGuiCol_ButtonActive), p.bg_input);
    EXPECT_EQ(col(ImGuiCol_FrameBg), p.bg_input);
    // The selection colour is compared with a literal, not a palette field, so a new shade has to
    // be entered here too.
    EXPECT_EQ(col(ImGuiCol_TextSelectedBg), rgba(46, 74, 138));
    EXPECT_EQ(col(ImGuiCol_PopupBg), p.bg);
}

}  // namespace
}  // namespace ov
