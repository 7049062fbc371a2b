#pragma once
// Draws an ImGui draw list into pixels without OpenGL, for pictures made away from
// the window (menu icons). Blends as the OpenGL renderer does.

#include <imgui.h>

#include <functional>

#include "ui/frame.h"

namespace ov::ui {

// Coverage of a texture at `uv`, 0 to 1. Shapes sample the atlas's white pixel.
using TextureSample = std::function<float(ImTextureID texture, ImVec2 uv)>;

// Straight (unmultiplied) RGBA pixels of `list` drawn over a transparent
// `width` × `height` picture, in the list's coordinates.
Image rasterize(const ImDrawList& list, int width, int height, const TextureSample& sample);

}  // namespace ov::ui
