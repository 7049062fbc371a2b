#include "base/palette.h"

#include <gtest/gtest.h>

#include <imgui.h>

#include "gui/harness.h"
#include "theme/style.h"

namespace ov {
namespace {


TEST(Palette, LightFaintBackgroundIsTheInputBackgroundRaisedByTwo) {
    const Palette p = light_palette();
    EXPECT_EQ(p.bg_faint, p.bg_input + rgba(2, 2, 2, 0));
    EXPECT_NE(dark_palette().bg_faint, dark_palette().bg_input);
    EXPECT_FALSE(p.dark);
    EXPECT_TRUE(dark_palette().dark);
}

TEST(ChoosePalette, PicksOnlyWhenTheVariantChanges) {
    struct Case {
        Theme theme;
        std::optional<bool> system_dark, applied;
        std::optional<bool> expect;  // the variant applied, if any
    };
    const Case cases[] = {
        {Theme::System, std::nullopt, std::nullopt, false},  // no preference: light
        {Theme::System, std::nullopt, false, std::nullopt},
        {Theme::System, true, false, true},  // the desktop turned dark
        {Theme::System, true, true, std::nullopt},
        {Theme::System, false, true, false},
        {Theme::Light, true, std::nullopt, false},
        {Theme::Light, true, false, std::nullopt},
        {Theme::Dark, false, false, true},
        {Theme::Dark, std::nullopt, true, std::nullopt},
    };
    for (const Case& c : cases) {
        const auto chosen = choose_palette(c.theme, c.system_dark, c.applied);
        ASSERT_EQ(chosen.has_value(), c.expect.has_value()) << int(c.theme);
        if (chosen) {
            EXPECT_EQ(*chosen, *c.expect ? dark_palette() : light_palette());
        }
    }
}

TEST(UpdatePalette, SwitchingLightDarkLightAppliesOnlyOnChanges) {
    test::Harness h;
    Palette palette;
    std::optional<bool> applied;
    int applies = 0;
    const auto step = [&](Theme theme) {
        h.frame([&] { applies += update_palette(theme, std::nullopt, palette, applied); });
    };

    step(Theme::System);  // no system preference: light, once
    step(Theme::System);
    EXPECT_EQ(applies, 1);
    EXPECT_EQ(palette, light_palette());

    step(Theme::Light);
    EXPECT_EQ(applies, 1);
    step(Theme::Dark);
    EXPECT_EQ(applies, 2);
    EXPECT_EQ(applied, true);
    EXPECT_EQ(ImGui::ColorConvertFloat4ToU32(ImGui::GetStyle().Colors[ImGuiCol_WindowBg]), dark_palette().bg);
    step(Theme::Dark);
    step(Theme::Dark);
    EXPECT_EQ(applies, 2);
    step(Theme::Light);
    EXPECT_EQ(applies, 3);
    EXPECT_EQ(palette, light_palette());
    EXPECT_EQ(ImGui::ColorConvertFloat4ToU32(ImGui::GetStyle().Colors[ImGuiCol_Text]), light_palette().text);
}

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
    EXPECT_EQ(col(ImGuiCol_TextSelectedBg), rgba(46, 74, 138));
    EXPECT_EQ(col(ImGuiCol_PopupBg), p.bg);
}

}  // namespace
}  // namespace ov
