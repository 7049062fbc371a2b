#pragma once
// 32-bit RGBA colours in Dear ImGui's byte order (red in the low byte), without
// including ImGui, so plain data such as the palette can hold them.
//
// ImGui blends straight (unmultiplied) colours. Some of the look's constants are
// given premultiplied; `from_premultiplied` turns such a value into the straight
// colour that paints the same, and `to_premultiplied` goes back.

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace ov {

using Color = std::uint32_t;

constexpr Color rgba(std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a = 255) {
    return Color(r) | (Color(g) << 8) | (Color(b) << 16) | (Color(a) << 24);
}

constexpr std::uint8_t red(Color c) { return std::uint8_t(c); }
constexpr std::uint8_t green(Color c) { return std::uint8_t(c >> 8); }
constexpr std::uint8_t blue(Color c) { return std::uint8_t(c >> 16); }
constexpr std::uint8_t alpha(Color c) { return std::uint8_t(c >> 24); }

constexpr Color with_alpha(Color c, std::uint8_t a) { return (c & 0x00FFFFFFu) | (Color(a) << 24); }

namespace detail {
constexpr std::uint8_t clamp_byte(double v) { return v <= 0 ? 0 : v >= 255 ? 255 : std::uint8_t(v + 0.5); }
}  // namespace detail

// The straight colour that paints like the premultiplied (r, g, b, a).
constexpr Color from_premultiplied(std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a) {
    if (a == 0) return rgba(r, g, b, 0);
    const double k = 255.0 / a;
    return rgba(detail::clamp_byte(r * k), detail::clamp_byte(g * k), detail::clamp_byte(b * k), a);
}

constexpr Color to_premultiplied(Color c) {
    const double k = alpha(c) / 255.0;
    return rgba(detail::clamp_byte(red(c) * k), detail::clamp_byte(green(c) * k), detail::clamp_byte(blue(c) * k),
                alpha(c));
}

// Multiplies all four premultiplied channels by `factor`, each rounded to the
// nearest: the colour fades (or darkens, when opaque) as a premultiplied value would.
constexpr Color scale_premultiplied(Color c, double factor) {
    const Color p = to_premultiplied(c);
    const auto s = [factor](std::uint8_t v) { return detail::clamp_byte(v * factor); };
    const std::uint8_t a = s(alpha(p));
    if (a == 0) return with_alpha(c, 0);  // keep the hue for smooth gradients
    return from_premultiplied(s(red(p)), s(green(p)), s(blue(p)), a);
}

// The straight colour `t` of the way from `a` to `b` (0 to 1), each channel
// rounded: what drawing interpolates between two vertices.
constexpr Color mix(Color a, Color b, double t) {
    const auto m = [t](std::uint8_t x, std::uint8_t y) { return detail::clamp_byte(x + (y - x) * t); };
    return rgba(m(red(a), red(b)), m(green(a), green(b)), m(blue(a), blue(b)), m(alpha(a), alpha(b)));
}

// WCAG's contrast ratio of two opaque colours: 1 (the same) to 21 (black on white).
inline double contrast_ratio(Color a, Color b) {
    const auto luminance = [](Color c) {
        const auto channel = [](std::uint8_t v) {
            const double s = v / 255.0;
            return s <= 0.03928 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * channel(red(c)) + 0.7152 * channel(green(c)) + 0.0722 * channel(blue(c));
    };
    const double x = luminance(a), y = luminance(b);
    return (std::max(x, y) + 0.05) / (std::min(x, y) + 0.05);
}

// `ink` moved towards `toward` (a colour that stands out on `ground`) in tenths until
// it stands at least `ratio` on `ground`: as near its hue as legibility allows.
inline Color legible_on(Color ink, Color ground, Color toward, double ratio) {
    for (int step = 0; step <= 10; ++step) {
        const Color c = with_alpha(mix(ink, toward, step / 10.0), 255);
        if (contrast_ratio(c, ground) >= ratio) return c;
    }
    return toward;
}

}  // namespace ov
