#pragma once
// What changed between two frames' pictures, told from their draw data alone.
// The framebuffer is cut into tiles, and each tile gets a fingerprint of the
// triangles that can reach it, in drawing order, with their clips and textures.
// A tile whose fingerprint is unchanged shows the same pixels as before, so only
// the box around the changed tiles needs drawing again.

#include <imgui.h>

#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <vector>

namespace ov::ui {

// Framebuffer pixels in OpenGL's order (rows bottom up), ends exclusive.
struct PixelBox {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;

    bool empty() const { return x1 <= x0 || y1 <= y0; }
    long long area() const { return empty() ? 0 : (long long)(x1 - x0) * (y1 - y0); }
    bool operator==(const PixelBox&) const = default;
};

inline constexpr int kTileSize = 32;

struct TileFingerprints {
    int width = 0, height = 0;         // the framebuffer's pixels
    std::uint64_t whole = 0;           // what every pixel depends on (the clear colour)
    std::vector<std::uint64_t> tiles;  // rows of tiles, bottom up
};

// A number that changes whenever a texture's pixels change under the same name
// (names are reused once freed); 0 for textures that never change.
using TextureGeneration = std::function<std::uint64_t(ImTextureID)>;

// The fingerprints of a frame drawn into a `width` × `height` framebuffer.
// Absent when the draw data runs code of its own (a draw callback), whose
// pixels cannot be told from it.
std::optional<TileFingerprints> fingerprint_tiles(const ImDrawData& data, int width, int height, std::uint64_t whole,
                                                  const TextureGeneration& generation);

// The box to draw again: empty when the pictures are the same, the whole
// framebuffer when its size or what every pixel depends on changed.
PixelBox damaged_box(const TileFingerprints& before, const TileFingerprints& now);

// Draws `data` through `render` as if the framebuffer ended at `box`: every
// command's clip shrinks to the box (to the same scissor pixels as OpenGL's
// back-end gives the whole frame), and triangles that cannot reach it are left
// out. The draw lists are as they were when it returns. `scratch` keeps its
// memory from one frame to the next.
// Deques: growing one never copies the ImVectors already in it (ImVector's copy
// passes a null pointer to memcpy when it is empty).
struct ClipScratch {
    std::deque<ImVector<ImDrawIdx>> indices;
    std::deque<ImVector<ImDrawCmd>> commands;
};
void render_within(ImDrawData& data, int height, const PixelBox& box, ClipScratch& scratch,
                   const std::function<void(ImDrawData&)>& render);

}  // namespace ov::ui
