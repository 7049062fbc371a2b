/*
 * Computes the app's backdrop and its glass surfaces, and draws the pill buttons and the logo. The
 * backdrop is painted pixel by pixel into an image: four glows, placed relative to the window
 * rectangle, are blended in table order over a flat base colour. Surface colours are worked out
 * apart from the drawing, by functions that depend only on the palette and the control's state.
 * High contrast drops the glows and takes its surface colours straight from the palette.
 */
#include "look/aurora.h"

#include <imgui_internal.h>

#include <algorithm>
#include <cmath>

#include "look/assets.h"
#include "look/fonts.h"
#include "look/primitives.h"
#include "ui/access.h"
#include "ui/context.h"
#include "ui/image.h"

namespace ov {
namespace {

struct GlowSpec {
    float x, y, radius;  // centre as fractions of width and height; radius of the larger side
    std::uint8_t r, g, b, a;
};

// The last number is the alpha in the dark theme; backdrop_glows() lowers it for the light one.
// The order matters, as later glows are blended over earlier ones.
constexpr GlowSpec kGlows[] = {
    {0.20f, 0.30f, 0.62f, 226, 71, 127, 140},
    {0.70f, 0.12f, 0.60f, 91, 141, 239, 130},
    {0.58f, 0.95f, 0.52f, 63, 191, 110, 100},
    {0.96f, 0.68f, 0.48f, 166, 118, 243, 120},
};

// The knee lies at 45% of the radius, where the glow is down to 0.38 of its centre colour. It
// falls quickly up to there and more gently beyond.
constexpr float kInner = 0.45f;
constexpr double kInnerFade = 0.38;

// The three colours a glow passes through.
struct GlowStops {
    Color centre, knee, rim;
};

GlowStops glow_stops(Color color) {
    // The rim is transparent, but keeps the hue so the straight-alpha blend fades
    // towards it instead of towards black.
    return {color, scale_premultiplied(color, kInnerFade), with_alpha(color, 0)};
}

// `t` is the distance from the centre as a fraction of the radius. 0.225 is halfway from centre to
// knee, and 0.725 halfway from knee to rim. The negated test sends a `t` that is not a number to
// the rim too.
Color glow_at(const GlowStops& stops, float t) {
    if (!(t < 1)) return stops.rim;
    return t <= kInner ? mix(stops.centre, stops.knee, std::max(t, 0.0f) / kInner)
                       : mix(stops.knee, stops.rim, (t - kInner) / (1 - kInner));
}

}  // namespace

Color glow_color(Color color, float t) { return glow_at(glow_stops(color), t); }

// For a rectangle 1000 by 600 at the origin, the first glow is centred at (200, 180) with radius
// 620.
std::array<Glow, 4> backdrop_glows(const ui::Rect& rect, bool dark) {
    const float w = ui::width(rect), h = ui::height(rect);
    const float larger = std::isnan(h) ? w : std::max(w, h);
    const float scale = dark ? 1.0f : 0.55f;
    std::array<Glow, 4> glows{};
    for (std::size_t i = 0; i < glows.size(); ++i) {
        const GlowSpec& g = kGlows[i];
        // The cast drops the fraction: in the light theme an alpha of 130 becomes 71.5, stored as
        // 71.
        const auto a = static_cast<std::uint8_t>(std::clamp(float(g.a) * scale, 0.0f, 255.0f));
        const Color color = a == 0 ? rgba(0, 0, 0, 0) : rgba(g.r, g.g, g.b, a);
        glows[i] = {{rect.left + g.x * w, rect.top + g.y * h}, g.radius * larger, color};
    }
    return glows;
}

ui::Image paint_backdrop(const ui::Rect& rect, int width, int height, const Palette& palette) {
    // Negative sizes become zero and give an empty image. The step sizes below then divide by
    // zero, but no loop runs to use them.
    width = std::max(width, 0);
    height = std::max(height, 0);
    ui::Image image{width, height, std::vector<std::uint8_t>(std::size_t(width) * std::size_t(height) * 4)};
    const Color base = palette.high_contrast ? palette.bg : palette.dark ? rgba(11, 13, 26) : rgba(236, 238, 246);
    struct Painted {
        Glow glow;
        GlowStops stops;
    };
    // The stops are worked out once per glow rather than for every pixel, and glows that could not
    // show are left out. In high contrast the list stays empty and the image is flat.
    std::vector<Painted> glows;
    if (!palette.high_contrast)
        for (const Glow& g : backdrop_glows(rect, palette.dark))
            if (g.radius > 0 && alpha(g.color) > 0) glows.push_back({g, glow_stops(g.color)});
    // The image may be coarser than the rectangle. For a rectangle 1200 wide and an image of 300,
    // each pixel covers 4 units and the first is sampled at its middle, 2.
    const float step_x = ui::width(rect) / float(width), step_y = ui::height(rect) / float(height);
    std::uint8_t* out = image.rgba.data();
    for (int y = 0; y < height; ++y) {
        const float py = rect.top + (float(y) + 0.5f) * step_y;
        for (int x = 0; x < width; ++x) {
            const float px = rect.left + (float(x) + 0.5f) * step_x;
            // Each glow blends over what lies below it, as straight-alpha drawing does.
            float rgb[3] = {float(red(base)), float(green(base)), float(blue(base))};
            for (const Painted& p : glows) {
                const float dx = px - p.glow.centre.x, dy = py - p.glow.centre.y;
                const float reach = dx * dx + dy * dy;
                // Comparing squares spares the square root for pixels outside the glow.
                if (!(reach < p.glow.radius * p.glow.radius)) continue;
                const Color c = glow_at(p.stops, std::sqrt(reach) / p.glow.radius);
                const float a = float(alpha(c)) / 255.0f;
                const float src[3] = {float(red(c)), float(green(c)), float(blue(c))};
                // A base of 11 under a source of 226 at half alpha becomes 11 + 215 × 0.5 = 118.5.
                // Values stay fractional until all glows are in, so rounding happens once.
                for (int i = 0; i < 3; ++i) rgb[i] += (src[i] - rgb[i]) * a;
            }
            // Adding 0.5 before the cast rounds to the nearest value, so 118.5 is stored as 119.
            for (const float v : rgb) *out++ = std::uint8_t(std::clamp(v + 0.5f, 0.0f, 255.0f));
            *out++ = 255;
        }
    }
    return image;
}

// Every branch sets a border, which glass() relies on when it reads it unchecked. The caption is
// left at 0 for pill_colors() to fill in.
SurfaceColors glass_colors(const Palette& palette, bool hovered) {
    if (palette.high_contrast) return {hovered ? palette.bg_hover : palette.bg, palette.border, 0};
    if (palette.dark)
        return hovered ? SurfaceColors{from_premultiplied(24, 24, 24, 24), from_premultiplied(64, 64, 64, 64), 0}
                       : SurfaceColors{from_premultiplied(15, 15, 15, 15), from_premultiplied(36, 36, 36, 36), 0};
    return hovered ? SurfaceColors{from_premultiplied(215, 215, 215, 215), from_premultiplied(0, 0, 0, 40), 0}
                   : SurfaceColors{from_premultiplied(175, 175, 175, 175), from_premultiplied(0, 0, 0, 22), 0};
}

void glass(ImDrawList* painter, const ui::Rect& rect, float rounding, const Palette& palette, bool hovered) {
    const SurfaceColors c = glass_colors(palette, hovered);
    painter->AddRectFilled(ui::min(rect), ui::max(rect), c.fill, rounding);
    painter->AddRect(ui::min(rect), ui::max(rect), *c.border, rounding);
}

// Half the height makes both ends semicircles: a pill 32 high gets a radius of 16.
float pill_radius(const ui::Rect& rect) { return std::clamp(ui::height(rect) / 2, 0.0f, 255.0f); }

// A disabled pill ignores hovering and loses the primary look, so it is drawn as glass with a
// fainter caption. An enabled primary pill is a solid face without a border.
SurfaceColors pill_colors(bool primary, bool enabled, bool hovered, const Palette& palette) {
    hovered = hovered && enabled;
    if (palette.high_contrast) {
        if (primary && enabled) return {hovered ? palette.text_dim : palette.ink, std::nullopt, palette.ink_text};
        SurfaceColors c = glass_colors(palette, hovered);
        c.caption = enabled ? palette.text : palette.text_faint;
        return c;
    }
    const bool dark = palette.dark;
    const Color caption_disabled = dark ? from_premultiplied(120, 120, 120, 120) : from_premultiplied(0, 0, 0, 110);
    if (primary && enabled) {
        const Color face = dark ? rgba(255, 255, 255) : rgba(17, 17, 20);
        return {hovered ? scale_premultiplied(face, 0.86) : face, std::nullopt,
                dark ? rgba(17, 17, 20) : rgba(255, 255, 255)};
    }
    SurfaceColors c = glass_colors(palette, hovered);
    c.caption = !enabled ? caption_disabled : dark ? rgba(255, 255, 255) : rgba(20, 20, 24);
    return c;
}

ui::Response pill(ImGuiID id, const ui::Rect& rect, std::string_view text, bool primary, bool enabled,
                  const Palette& palette) {
    // A disabled pill senses only the pointer, not clicks. Its hover flag is then cleared, so
    // neither the colours nor the caller react to it.
    ui::Response response = ui::interact(id, rect, enabled ? ui::Sense::Click : ui::Sense::Hover);
    if (!enabled) response.hovered = false;
    const SurfaceColors c = pill_colors(primary, enabled, response.hovered, palette);
    const float r = pill_radius(rect);

    ImDrawList* painter = ImGui::GetWindowDrawList();
    painter->AddRectFilled(ui::min(rect), ui::max(rect), c.fill, r);
    if (c.border) painter->AddRect(ui::min(rect), ui::max(rect), *c.border, r);
    if (!text.empty()) {
        // The 16 taken off leaves 8 units free at each side. A longer caption is held to one row
        // and may be cut inside a word.
        const ui::TextLayout laid =
            ui::layout({std::string(text),
                        {bold_font(13.5f), c.caption, 0},
                        {.max_width = ui::width(rect) - 16, .max_rows = 1, .break_anywhere = true}});
        const ImVec2 centre = ui::center(rect);
        ui::paint(painter, {centre.x - laid.size.x / 2, centre.y - laid.size.y / 2}, laid);
    }
    end_button(id, rect, text, enabled, response.hovered);
    return response;
}

void ov_logo(ImDrawList* painter, const ui::Rect& rect) {
    static constexpr const char kKey[] = "ov-logo";
    // The fixed key gives the same id on each call, so the decoded logo is found again in the
    // cache.
    const ImTextureID texture = ui::cached_texture(ImHashStr(kKey), []() -> std::optional<ui::Image> {
        auto image = ui::decode_png(assets::ov_logo_png());
        if (!image) return std::nullopt;
        return std::move(*image);
    });
    if (texture) {
        painter->AddImage(texture, ui::min(rect), ui::max(rect));
        return;
    }
    // Without a texture, the name is drawn on a dark rounded square, with sizes taken from the
    // rectangle: a width of 40 gives a corner radius of 10.4, cut to 10.
    const float w = ui::width(rect), h = ui::height(rect);
    const float rounding = std::trunc(std::clamp(w * 0.26f, 0.0f, 255.0f));
    painter->AddRectFilled(ui::min(rect), ui::max(rect), rgba(13, 16, 23), rounding);
    const ImVec2 centre = ui::center(rect);
    draw_text(painter, centre.x, centre.y - 0.04f * h, Anchor::center(), "ov", bold_font(0.62f * h),
              rgba(73, 150, 255));
}

}  // namespace ov
