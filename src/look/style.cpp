#include "look/style.h"

#include <imgui.h>

namespace ov {
namespace {

ImVec4 color(std::uint32_t c) { return ImGui::ColorConvertU32ToFloat4(c); }

}  // namespace

void apply_palette(const Palette& p) {
    ImGuiStyle style;
    if (p.dark) ImGui::StyleColorsDark(&style);
    else
        ImGui::StyleColorsLight(&style);
    ImVec4* c = style.Colors;

    c[ImGuiCol_Text] = color(p.text);
    c[ImGuiCol_TextDisabled] = color(p.text_faint);

    // Square corners everywhere; pills and glass are drawn by hand.
    style.WindowRounding = style.ChildRounding = style.PopupRounding = 0;
    style.FrameRounding = style.GrabRounding = style.ScrollbarRounding = style.TabRounding = 0;

    // Widgets: 1-point frames in `line`; ImGui has one border colour, so the
    // hovered border (`border`) has no place.
    style.FrameBorderSize = 1;
    c[ImGuiCol_Border] = color(p.line);
    c[ImGuiCol_BorderShadow] = ImVec4(0, 0, 0, 0);
    c[ImGuiCol_Separator] = color(p.line);
    c[ImGuiCol_SeparatorHovered] = color(p.border);
    c[ImGuiCol_SeparatorActive] = color(p.border);

    c[ImGuiCol_Button] = color(p.bg);
    c[ImGuiCol_ButtonHovered] = color(p.bg_hover);
    c[ImGuiCol_ButtonActive] = color(p.bg_input);
    // Frames are mostly text entries, which take the input background.
    c[ImGuiCol_FrameBg] = color(p.bg_input);
    c[ImGuiCol_FrameBgHovered] = color(p.bg_hover);
    c[ImGuiCol_FrameBgActive] = color(p.bg_input);

    // Selection: selected items, text selection, check marks.
    const std::uint32_t selection = p.dark ? rgba(46, 74, 138) : rgba(201, 215, 245);
    c[ImGuiCol_Header] = color(selection);
    c[ImGuiCol_HeaderHovered] = color(p.bg_hover);
    c[ImGuiCol_HeaderActive] = color(p.bg_input);
    c[ImGuiCol_TextSelectedBg] = color(selection);
    c[ImGuiCol_CheckMark] = color(p.text);
    c[ImGuiCol_SliderGrab] = color(p.text_dim);
    c[ImGuiCol_SliderGrabActive] = color(p.text);

    c[ImGuiCol_TableRowBgAlt] = color(p.bg_faint);
    c[ImGuiCol_ScrollbarBg] = color(p.bg_input);

    // Windows, pop-ups and menus: flat `bg` with a 1-point `line` border.
    // ImGui draws no window shadows.
    c[ImGuiCol_WindowBg] = color(p.bg);
    c[ImGuiCol_PopupBg] = color(p.bg);
    c[ImGuiCol_MenuBarBg] = color(p.bg);
    c[ImGuiCol_TitleBg] = color(p.bg);
    c[ImGuiCol_TitleBgActive] = color(p.bg);
    c[ImGuiCol_TitleBgCollapsed] = color(p.bg);
    style.WindowBorderSize = 1;
    style.PopupBorderSize = 1;
    // A disabled control is drawn faded; in high contrast only so far that its text
    // still stands 7:1.
    if (p.high_contrast) style.DisabledAlpha = 0.72f;

    ImGui::GetStyle() = style;
}

bool update_palette(Theme theme, std::optional<bool> system_dark, bool high_contrast, Palette& palette,
                    std::optional<Palette>& applied) {
    const std::optional<Palette> next = choose_palette(theme, system_dark, high_contrast, applied);
    if (!next) return false;
    palette = *next;
    apply_palette(palette);
    applied = palette;
    return true;
}

}  // namespace ov
