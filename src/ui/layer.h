#pragma once
// A picture that changes rarely (the backdrop) kept in a texture: painted once
// per key and drawn from the texture in every other frame, so a repaint costs
// one textured rectangle instead of every blended triangle of the picture.

#include <imgui.h>

#include <cstdint>
#include <functional>

#include "ui/frame.h"

namespace ov::ui {

// Renders a draw list covering `size` points from `origin` into a new texture at
// `scale` pixels per point, rows bottom to top. Null when it cannot (the picture
// is then drawn directly).
using LayerRenderer = std::function<ImTextureID(const ImDrawList& list, ImVec2 origin, ImVec2 size, float scale)>;

struct CachedLayer {
    std::uint64_t key = 0;
    ImTextureID texture = nullptr;
};

// Draws into `target` what `paint` draws over `rect`, from the texture kept for
// `key` when the context has a renderer, or directly when it has none. `key`
// must change whenever the picture would (its size is part of it already).
// `detail` below 1 renders the texture at that fraction of the display's pixels
// and stretches it smoothly: for pictures without edges, such as soft glows.
void draw_cached_layer(ImDrawList* target, const Rect& rect, std::uint64_t key,
                       const std::function<void(ImDrawList*)>& paint, float detail = 1);

}  // namespace ov::ui
