#pragma once
// The launcher's two colour sets. Plain data with no toolkit dependency, so the
// engine can hold the current palette.

#include <cstdint>

#include "base/color.h"

namespace ov {

// Colours in Dear ImGui's byte order (rgba); all are opaque.
struct Palette {
    bool dark = false;
    std::uint32_t bg = 0;
    std::uint32_t bg_hover = 0;
    std::uint32_t text = 0;
    std::uint32_t text_dim = 0;
    std::uint32_t text_faint = 0;
    std::uint32_t line = 0;
    std::uint32_t line_strong = 0;
    std::uint32_t bg_input = 0;
    std::uint32_t bg_faint = 0;
    std::uint32_t border = 0;
    std::uint32_t ink = 0;
    std::uint32_t ink_text = 0;
    std::uint32_t amber = 0;
    std::uint32_t amber_line = 0;
    std::uint32_t danger = 0;
    std::uint32_t accent = 0;

    bool operator==(const Palette&) const = default;
};

constexpr Palette light_palette() {
    return {
        .dark = false,
        .bg = rgba(242, 241, 238),
        .bg_hover = rgba(236, 235, 231),
        .text = rgba(11, 11, 12),
        .text_dim = rgba(74, 74, 77),
        .text_faint = rgba(147, 146, 143),
        .line = rgba(206, 205, 203),
        .line_strong = rgba(176, 175, 173),
        .bg_input = rgba(231, 230, 226),
        .bg_faint = rgba(233, 232, 228),
        .border = rgba(151, 151, 151),
        .ink = rgba(16, 16, 20),
        .ink_text = rgba(242, 241, 238),
        .amber = rgba(138, 90, 0),
        .amber_line = rgba(210, 205, 191),
        .danger = rgba(179, 38, 30),
        .accent = rgba(42, 91, 196),
    };
}

constexpr Palette dark_palette() {
    return {
        .dark = true,
        .bg = rgba(21, 21, 24),
        .bg_hover = rgba(29, 29, 33),
        .text = rgba(242, 241, 238),
        .text_dim = rgba(184, 183, 179),
        .text_faint = rgba(126, 125, 122),
        .line = rgba(48, 48, 52),
        .line_strong = rgba(69, 69, 74),
        .bg_input = rgba(32, 32, 36),
        .bg_faint = rgba(34, 34, 38),
        .border = rgba(90, 90, 96),
        .ink = rgba(242, 241, 238),
        .ink_text = rgba(16, 16, 20),
        .amber = rgba(255, 193, 77),
        .amber_line = rgba(90, 74, 42),
        .danger = rgba(255, 122, 112),
        .accent = rgba(142, 180, 255),
    };
}

}  // namespace ov
