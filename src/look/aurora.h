#pragma once
// The aurora backdrop, glass surfaces, pill buttons and the suite logo. Their
// colours are fixed per light and dark variant; the palette's `dark` flag picks one.
// In high contrast they give way to the palette's flat surfaces and solid edges.

#include <imgui.h>

#include <array>
#include <optional>
#include <string_view>

#include "base/color.h"
#include "base/palette.h"
#include "ui/frame.h"
#include "ui/interact.h"

namespace ov {

// One soft glow's colour at `t` times its radius from the centre: full colour at
// the centre, 38 % at 0.45, nothing from the rim on.
Color glow_color(Color color, float t);

struct Glow {
    ImVec2 centre;
    float radius = 0;
    Color color = 0;
};
// The backdrop's four glows over `rect`, in painting order.
std::array<Glow, 4> backdrop_glows(const ui::Rect& rect, bool dark);

// The flat base colour and the four glows over `rect`, painted as `width` ×
// `height` pixels; the palette's background alone in high contrast.
ui::Image paint_backdrop(const ui::Rect& rect, int width, int height, const Palette& palette);
// The share of the window's pixels, each way, the backdrop is painted with: its
// glows have no edges, and stretched with linear filtering it looks as painted whole
// (within 2 levels in 255) for a 64th of the painting.
inline constexpr float kBackdropDetail = 0.125f;

struct SurfaceColors {
    Color fill = 0;
    std::optional<Color> border;  // 1 point, inside
    Color caption = 0;            // pills only
};

SurfaceColors glass_colors(const Palette& palette, bool hovered);
void glass(ImDrawList* painter, const ui::Rect& rect, float rounding, const Palette& palette, bool hovered);

// Half the height, at most 255: fully rounded ends.
float pill_radius(const ui::Rect& rect);
SurfaceColors pill_colors(bool primary, bool enabled, bool hovered, const Palette& palette);
// A rounded button in the current window: a glass face, or a solid one when
// `primary`. A disabled pill only senses hover and never looks hovered.
ui::Response pill(ImGuiID id, const ui::Rect& rect, std::string_view text, bool primary, bool enabled,
                  const Palette& palette);

// The suite logo stretched over `rect`; a drawn stand-in if its picture cannot
// be decoded.
void ov_logo(ImDrawList* painter, const ui::Rect& rect);

}  // namespace ov
