/*
 * Builds each colour set as a complete value from a constexpr function, so there is no shared
 * state and a set can be copied or compared freely. Callers pick a function, and drawing code then
 * reads colours by role. The two flags travel with the colours, for code that has to choose fixed
 * colours of its own, as the backdrop does.
 */
#pragma once
// The launcher's colour sets: light and dark, and each again in high contrast, where
// every text and control edge stands at least 7:1 against every surface it is drawn
// on. Plain data with no toolkit dependency, so the engine can hold the current palette.

#include <cstdint>

#include "base/color.h"

namespace ov {

// Colours in Dear ImGui's byte order (rgba); all are opaque.
struct Palette {
    // Set in the high-contrast sets too, where `app_ink` still uses it to pick an app's dark or
    // light ink.
    bool dark = false;
    bool high_contrast = false;  // flat surfaces with solid edges, no backdrop
    // A colour left out of a set stays 0, which is fully transparent, so each set has to name them
    // all.
    std::uint32_t bg = 0;
    std::uint32_t bg_hover = 0;
    std::uint32_t text = 0;
    // Also the face of a hovered primary pill in high contrast, so `ink_text` must be readable on
    // it.
    std::uint32_t text_dim = 0;
    std::uint32_t text_faint = 0;
    std::uint32_t line = 0;
    std::uint32_t line_strong = 0;
    std::uint32_t bg_input = 0;
    std::uint32_t bg_faint = 0;
    std::uint32_t border = 0;
    // A solid face, as on toasts, with `ink_text` written on it; change the two together.
    std::uint32_t ink = 0;
    std::uint32_t ink_text = 0;
    std::uint32_t amber = 0;
    std::uint32_t amber_line = 0;
    std::uint32_t danger = 0;
    std::uint32_t accent = 0;

    // Compares every field, flags included; a new field joins in by itself.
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

// `ink` and `ink_text` trade places against the light set: a pale face with dark text.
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

// `bg_hover` lies nearer to `text` than `bg` does, so it is the harder surface for text and edges
// to stand out on.
constexpr Palette high_contrast_palette(bool dark) {
    if (dark)
        return {
            .dark = true,
            .high_contrast = true,
            .bg = rgba(0, 0, 0),
            .bg_hover = rgba(31, 31, 31),
            .text = rgba(255, 255, 255),
            .text_dim = rgba(235, 235, 235),
            .text_faint = rgba(194, 194, 194),
            .line = rgba(184, 184, 184),
            .line_strong = rgba(255, 255, 255),
            .bg_input = rgba(20, 20, 20),
            .bg_faint = rgba(13, 13, 13),
            .border = rgba(214, 214, 214),
            .ink = rgba(255, 255, 255),
            .ink_text = rgba(0, 0, 0),
            .amber = rgba(255, 211, 77),
            .amber_line = rgba(255, 211, 77),
            .danger = rgba(255, 158, 150),
            .accent = rgba(143, 193, 255),
        };
    // `line` has little room here: grey 77 on the 235 of `bg_hover` gives about 7.09:1, so
    // lightening the line or darkening that surface soon breaks the 7:1 rule.
    return {
        .dark = false,
        .high_contrast = true,
        .bg = rgba(255, 255, 255),
        .bg_hover = rgba(235, 235, 235),
        .text = rgba(0, 0, 0),
        .text_dim = rgba(26, 26, 26),
        .text_faint = rgba(61, 61, 61),
        .line = rgba(77, 77, 77),
        .line_strong = rgba(0, 0, 0),
        .bg_input = rgba(242, 242, 242),
        .bg_faint = rgba(247, 247, 247),
        .border = rgba(51, 51, 51),
        .ink = rgba(0, 0, 0),
        .ink_text = rgba(255, 255, 255),
        .amber = rgba(92, 61, 0),
        .amber_line = rgba(92, 61, 0),
        .danger = rgba(138, 16, 7),
        .accent = rgba(11, 61, 158),
    };
}

}  // namespace ov
