/*
 * Works out which pixels differ between two frames and redraws only those. fingerprint_tiles()
 * hashes, for each tile, the triangles that can touch it; damaged_box() joins the tiles whose
 * hashes differ into one box; render_within() draws just the triangles that can reach that box.
 * Fingerprinting and drawing share each_triangle(), so both judge reach by the same rules. Pixel
 * boxes count y from the bottom, as OpenGL does, and their upper edges are exclusive.
 */
#include "ui/damage.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace ov::ui {
namespace {

// The result depends on the order of the values mixed in, so the same triangles drawn in another
// order give a different hash.
std::uint64_t mix(std::uint64_t h, std::uint64_t v) {
    h ^= v;
    h = (h << 29 | h >> 35) * 0xbf58476d1ce4e5b9ull;
    return h ^ (h >> 31);
}

// Takes the exact bits, so even the smallest change of a coordinate counts as a change.
std::uint64_t bits(ImVec2 v) {
    std::uint64_t out = 0;
    static_assert(sizeof(ImVec2) == sizeof(out));
    std::memcpy(&out, &v, sizeof(out));
    return out;
}

// Boxes that do not meet give one with crossed edges, so callers test empty() before using the
// result.
PixelBox intersect(const PixelBox& a, const PixelBox& b) {
    return {std::max(a.x0, b.x0), std::max(a.y0, b.y0), std::min(a.x1, b.x1), std::min(a.y1, b.y1)};
}

// The pixels OpenGL's scissor keeps for a command, worked out exactly as ImGui's
// OpenGL back-end does, float truncation included.
PixelBox scissor_of(const ImDrawCmd& cmd, const ImDrawData& data, int height) {
    // ImGui's y runs down and OpenGL's runs up. At scale 2, height 600 and no offset, a clip from
    // (10, 20) to (110, 70) spans pixels (20, 40) to (220, 140) and becomes x 20 to 220, y 460 to
    // 560.
    const ImVec2 off = data.DisplayPos, scale = data.FramebufferScale;
    const ImVec2 min((cmd.ClipRect.x - off.x) * scale.x, (cmd.ClipRect.y - off.y) * scale.y);
    const ImVec2 max((cmd.ClipRect.z - off.x) * scale.x, (cmd.ClipRect.w - off.y) * scale.y);
    if (max.x <= min.x || max.y <= min.y) return {};
    const int x = int(min.x), y = int(float(height) - max.y);
    // The size is truncated on its own, not the far edge: from 10.6 to 20.4 the box starts at 10
    // and is int(9.8) = 9 wide, so it ends at 19.
    return {x, y, x + int(max.x - min.x), y + int(max.y - min.y)};
}

// The clip that makes the back-end's arithmetic give exactly `box`: each edge
// lands a fraction of a pixel inside, which the truncation then drops.
ImVec4 clip_for(const PixelBox& box, const ImDrawData& data, int height) {
    // Inverts scissor_of(). At scale 1, height 100 and no offset, the box x 10 to 30, y 20 to 50
    // gives the clip (10.5, 49.25) to (30.75, 79.5). Read back, that is x = 10, y = int(20.5) =
    // 20, width int(20.25) = 20 and height int(30.25) = 30.
    const ImVec2 off = data.DisplayPos, scale = data.FramebufferScale;
    // `top` comes from y0, the lower edge on screen, so it is the larger y and ends up as the
    // clip's bottom.
    const float top = float(height) - float(box.y0) - 0.5f;  // from the top, in pixels
    const float bottom = top - float(box.y1 - box.y0) - 0.25f;
    return {off.x + (float(box.x0) + 0.5f) / scale.x, off.y + bottom / scale.y,
            off.x + (float(box.x1) + 0.75f) / scale.x, off.y + top / scale.y};
}

// The pixels a triangle can touch: its corners' box, a pixel wider each way.
PixelBox reach(const ImDrawVert& a, const ImDrawVert& b, const ImDrawVert& c, const ImDrawData& data, int height) {
    const ImVec2 off = data.DisplayPos, scale = data.FramebufferScale;
    constexpr float kFar = 1e6f;  // beyond any framebuffer; keeps the casts defined
    const auto px = [&](float v, float o, float s) { return std::clamp((v - o) * s, -kFar, kFar); };
    const float x[] = {px(a.pos.x, off.x, scale.x), px(b.pos.x, off.x, scale.x), px(c.pos.x, off.x, scale.x)};
    const float y[] = {px(a.pos.y, off.y, scale.y), px(b.pos.y, off.y, scale.y), px(c.pos.y, off.y, scale.y)};
    const auto [x_min, x_max] = std::minmax({x[0], x[1], x[2]});
    const auto [y_min, y_max] = std::minmax({y[0], y[1], y[2]});
    // A NaN among the extremes fails the comparison. The huge box leaves the scissor as the only
    // limit and avoids casting NaN to int, which is undefined.
    if (!(x_min <= x_max) || !(y_min <= y_max)) return {-1 << 30, -1 << 30, 1 << 30, 1 << 30};  // not a number
    // The flip swaps the extremes: the largest y from the top gives y0. At height 100, y from 10.2
    // to 20.7 becomes 78 to 91, with the extra pixel on both sides.
    return {int(std::floor(x_min)) - 1, height - int(std::ceil(y_max)) - 1, int(std::ceil(x_max)) + 1,
            height - int(std::floor(y_min)) + 1};
}

// Calls `f(cmd, scissor, a, b, c)` for every triangle of the frame that can reach
// `bounds`, in drawing order, and `skip(cmd)` for commands without triangles
// (callbacks). False when an index points outside its list.
template <class OnCommand, class OnTriangle>
bool each_triangle(const ImDrawData& data, int height, const PixelBox& bounds, OnCommand on_command,
                   OnTriangle on_triangle) {
    for (int l = 0; l < data.CmdListsCount; ++l) {
        const ImDrawList& list = *data.CmdLists[l];
        for (const ImDrawCmd& cmd : list.CmdBuffer) {
            if (cmd.UserCallback) {
                // A false from on_command ends the whole walk for a callback, but below it merely
                // skips that one command.
                if (!on_command(l, cmd, PixelBox{})) return false;
                continue;
            }
            const PixelBox scissor = intersect(scissor_of(cmd, data, height), bounds);
            if (scissor.empty() || !on_command(l, cmd, scissor)) continue;
            // Added as size_t, so a large offset and count do not wrap round before the check
            // against the list.
            const std::size_t end = std::size_t(cmd.IdxOffset) + cmd.ElemCount;
            if (end > std::size_t(list.IdxBuffer.Size)) return false;
            // Indices left over after the last whole triangle are ignored.
            for (std::size_t i = cmd.IdxOffset; i + 2 < end; i += 3) {
                const std::size_t v[] = {cmd.VtxOffset + std::size_t(list.IdxBuffer[int(i)]),
                                         cmd.VtxOffset + std::size_t(list.IdxBuffer[int(i + 1)]),
                                         cmd.VtxOffset + std::size_t(list.IdxBuffer[int(i + 2)])};
                // Checked before any vertex is read, since the indices are relative to the
                // command's VtxOffset and may point past the list.
                if (std::max({v[0], v[1], v[2]}) >= std::size_t(list.VtxBuffer.Size)) return false;
                const ImDrawVert& a = list.VtxBuffer[int(v[0])];
                const ImDrawVert& b = list.VtxBuffer[int(v[1])];
                const ImDrawVert& c = list.VtxBuffer[int(v[2])];
                // The box handed on is already cut to the scissor and to `bounds`, so its corners
                // can be turned into tile numbers without further checks.
                const PixelBox touched = intersect(reach(a, b, c, data, height), scissor);
                if (!touched.empty()) on_triangle(l, i, touched, a, b, c);
            }
        }
    }
    return true;
}

}  // namespace

// Gives nothing when a callback other than ImGui's reset occurs or an index is out of range, as
// the tiles would then not describe all that is drawn.
std::optional<TileFingerprints> fingerprint_tiles(const ImDrawData& data, int width, int height, std::uint64_t whole,
                                                  const TextureGeneration& generation) {
    TileFingerprints out;
    out.width = std::max(width, 0);
    out.height = std::max(height, 0);
    out.whole = whole;
    // Rounded up, so a frame one pixel wider than a whole number of tiles gets another column for
    // it.
    const int columns = (out.width + kTileSize - 1) / kTileSize, rows = (out.height + kTileSize - 1) / kTileSize;
    out.tiles.assign(std::size_t(columns) * std::size_t(rows), 0);
    // Carries the state of the current command to the triangles that follow it; on_command sets it
    // before their first call.
    std::uint64_t command = 0;
    const bool drawn = each_triangle(
        data, out.height, PixelBox{0, 0, out.width, out.height},
        [&](int, const ImDrawCmd& cmd, const PixelBox& scissor) {
            // Only the back-end's own reset is known to draw nothing.
            if (cmd.UserCallback) return cmd.UserCallback == ImDrawCallback_ResetRenderState;
            const auto texture = reinterpret_cast<std::uintptr_t>(cmd.GetTexID());
            // The generation is hashed beside the texture's id, so a new generation changes the
            // tiles although the id and the triangles stay the same.
            command = mix(mix(mix(mix(mix(0, std::uint64_t(scissor.x0)), std::uint64_t(scissor.y0)),
                                  std::uint64_t(scissor.x1) << 32 | std::uint32_t(scissor.y1)),
                              texture),
                          generation ? generation(cmd.GetTexID()) : 0);
            return true;
        },
        [&](int, std::size_t, const PixelBox& touched, const ImDrawVert& a, const ImDrawVert& b, const ImDrawVert& c) {
            std::uint64_t h = command;
            // The whole triangle is hashed, not just its part in one tile, so moving one corner
            // changes every tile the triangle can touch.
            for (const ImDrawVert* v : {&a, &b, &c}) h = mix(mix(mix(h, bits(v->pos)), bits(v->uv)), v->col);
            // The far edges are exclusive, hence the - 1: a box that ends exactly on a tile
            // boundary does not count for the next tile.
            for (int ty = touched.y0 / kTileSize; ty <= (touched.y1 - 1) / kTileSize; ++ty)
                for (int tx = touched.x0 / kTileSize; tx <= (touched.x1 - 1) / kTileSize; ++tx) {
                    std::uint64_t& tile = out.tiles[std::size_t(ty) * std::size_t(columns) + std::size_t(tx)];
                    tile = mix(tile, h);
                }
        });
    if (!drawn) return std::nullopt;
    return out;
}

// The answer is a single box, so two changed tiles in opposite corners damage the whole frame.
// With no change it stays empty.
PixelBox damaged_box(const TileFingerprints& before, const TileFingerprints& now) {
    const PixelBox all{0, 0, now.width, now.height};
    // Tiles can only be compared one to one when both frames have the same grid; a different
    // `whole` also redraws everything.
    if (before.width != now.width || before.height != now.height || before.whole != now.whole ||
        before.tiles.size() != now.tiles.size())
        return all;
    const int columns = (now.width + kTileSize - 1) / kTileSize;
    PixelBox box;
    for (std::size_t i = 0; i < now.tiles.size(); ++i) {
        if (before.tiles[i] == now.tiles[i]) continue;
        const int tx = int(i % std::size_t(columns)), ty = int(i / std::size_t(columns));
        // Tiles on the right and top edges may stick out of the frame, so they are cut to it.
        const PixelBox tile =
            intersect({tx * kTileSize, ty * kTileSize, (tx + 1) * kTileSize, (ty + 1) * kTileSize}, all);
        box = box.empty() ? tile
                          : PixelBox{std::min(box.x0, tile.x0), std::min(box.y0, tile.y0), std::max(box.x1, tile.x1),
                                     std::max(box.y1, tile.y1)};
    }
    return box;
}

// Puts filtered copies of the index and command lists into the draw data, renders, and puts the
// originals back. Vertices stay where they are, so `render` must be done with the data when it
// returns.
void render_within(ImDrawData& data, int height, const PixelBox& box, ClipScratch& scratch,
                   const std::function<void(ImDrawData&)>& render) {
    const std::size_t lists = std::size_t(std::max(data.CmdListsCount, 0));
    if (scratch.indices.size() < lists) scratch.indices.resize(lists);
    if (scratch.commands.size() < lists) scratch.commands.resize(lists);
    for (std::size_t l = 0; l < lists; ++l) {
        // resize(0) keeps the storage, so later frames can fill the lists without allocating
        // again.
        scratch.indices[l].resize(0);
        scratch.commands[l].resize(0);
    }
    ImDrawCmd* open = nullptr;  // the command whose triangles are being copied
    each_triangle(
        data, height, box,
        [&](int l, const ImDrawCmd& cmd, const PixelBox& scissor) {
            auto& commands = scratch.commands[std::size_t(l)];
            commands.push_back(cmd);
            // Taken anew after each push_back, which may move the commands and leave the earlier
            // pointer dangling.
            open = &commands.back();
            // Callbacks are copied unchanged and keep their place among the drawing commands.
            if (cmd.UserCallback) return true;
            // The command now starts at the end of the copied indices; its VtxOffset still holds
            // because the vertices are not copied.
            open->IdxOffset = unsigned(scratch.indices[std::size_t(l)].Size);
            open->ElemCount = 0;
            // Triangles are kept whole even when they reach out of the box, so this narrower clip
            // is what confines their pixels to it.
            open->ClipRect = clip_for(scissor, data, height);
            return true;
        },
        [&](int l, std::size_t i, const PixelBox&, const ImDrawVert&, const ImDrawVert&, const ImDrawVert&) {
            const ImDrawList& list = *data.CmdLists[l];
            auto& indices = scratch.indices[std::size_t(l)];
            for (int k = 0; k < 3; ++k) indices.push_back(list.IdxBuffer[int(i) + k]);
            open->ElemCount += 3;
        });
    for (std::size_t l = 0; l < lists; ++l) {
        data.CmdLists[l]->IdxBuffer.swap(scratch.indices[l]);
        data.CmdLists[l]->CmdBuffer.swap(scratch.commands[l]);
    }
    render(data);
    // The same swap again returns the original lists to the draw data and the filtered ones to
    // `scratch` for reuse.
    for (std::size_t l = 0; l < lists; ++l) {
        data.CmdLists[l]->IdxBuffer.swap(scratch.indices[l]);
        data.CmdLists[l]->CmdBuffer.swap(scratch.commands[l]);
    }
}

}  // namespace ov::ui
