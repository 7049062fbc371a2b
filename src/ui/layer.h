#pragma once
// A picture that changes rarely (the backdrop) kept in a texture: painted once
// per key, in software, and drawn from the texture in every frame, so a repaint
// costs one textured rectangle instead of every blended pixel of the picture.

#include <imgui.h>

#include <cstdint>
#include <functional>

#include "ui/frame.h"

namespace ov::ui {

struct CachedLayer {
    std::uint64_t key = 0;
    ImTextureID texture = nullptr;
};

// Paints the picture over the layer's rectangle as `width` × `height` pixels.
using PaintPixels = std::function<Image(int width, int height)>;

// Draws into `target` the picture `paint` makes of `rect`, from the texture kept
// for `key`. `key` must change whenever the picture would (its size is part of it
// already). `detail` below 1 paints at that fraction of the display's pixels and
// stretches them smoothly: for pictures without edges, such as soft glows. Draws
// nothing when the context cannot make textures.
void draw_cached_layer(ImDrawList* target, const Rect& rect, std::uint64_t key, const PaintPixels& paint,
                       float detail = 1);

}  // namespace ov::ui
