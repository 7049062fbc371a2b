/*
 * Fills a draw list's triangles in software, in command order, into a float buffer of
 * premultiplied colour, then divides the alpha back out to give bytes. Each command's clip
 * rectangle bounds its triangles. The caller's sampler supplies a single coverage value that
 * scales alpha only, so colour comes from the vertices alone. Later triangles blend over earlier
 * ones, so the order of drawing matters.
 */
#include "ui/raster.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "base/color.h"

namespace ov::ui {
namespace {

std::array<float, 4> channels(ImU32 c) {
    return {red(c) / 255.0f, green(c) / 255.0f, blue(c) / 255.0f, alpha(c) / 255.0f};
}

}  // namespace

Image rasterize(const ImDrawList& list, int width, int height, const TextureSample& sample) {
    // Premultiplied while drawing: the renderer's blend (source alpha over, alpha added
    // up the same way) keeps colour × alpha.
    std::vector<std::array<float, 4>> px(std::size_t(std::max(width, 0)) * std::size_t(std::max(height, 0)),
                                         {0, 0, 0, 0});
    for (const ImDrawCmd& cmd : list.CmdBuffer) {
        if (cmd.UserCallback || cmd.ElemCount == 0) continue;
        // Rounded outwards, then held to the picture, which keeps the pixel index below inside the
        // buffer. A clip edge at 2.5 lets pixel 2 in, whether it is the left or the right edge.
        const int clip_x0 = std::max(0, int(std::floor(cmd.ClipRect.x)));
        const int clip_y0 = std::max(0, int(std::floor(cmd.ClipRect.y)));
        const int clip_x1 = std::min(width, int(std::ceil(cmd.ClipRect.z)));
        const int clip_y1 = std::min(height, int(std::ceil(cmd.ClipRect.w)));
        for (unsigned i = 0; i + 2 < cmd.ElemCount; i += 3) {
            // Indices count from the command's VtxOffset: index 5 with an offset of 100 is vertex
            // 105.
            const ImDrawVert* v[3];
            for (int k = 0; k < 3; ++k)
                v[k] = &list.VtxBuffer[int(cmd.VtxOffset + list.IdxBuffer[int(cmd.IdxOffset + i) + k])];
            const ImVec2 a = v[0]->pos, b = v[1]->pos, c = v[2]->pos;
            // Twice the signed area, its sign set by the winding. Dividing the weights by it makes
            // them positive inside for either winding; a triangle with almost none is skipped
            // before that division.
            const float area = (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
            if (std::abs(area) < 1e-12f) continue;
            const int x0 = std::max(clip_x0, int(std::floor(std::min({a.x, b.x, c.x}))));
            const int x1 = std::min(clip_x1, int(std::ceil(std::max({a.x, b.x, c.x}))));
            const int y0 = std::max(clip_y0, int(std::floor(std::min({a.y, b.y, c.y}))));
            const int y1 = std::min(clip_y1, int(std::ceil(std::max({a.y, b.y, c.y}))));
            const auto ca = channels(v[0]->col), cb = channels(v[1]->col), cc = channels(v[2]->col);
            for (int y = y0; y < y1; ++y) {
                for (int x = x0; x < x1; ++x) {
                    const ImVec2 p{float(x) + 0.5f, float(y) + 0.5f};
                    // Barycentric weights; a pixel centre on a shared edge goes to one side only.
                    const float w0 = ((b.x - p.x) * (c.y - p.y) - (b.y - p.y) * (c.x - p.x)) / area;
                    const float w1 = ((c.x - p.x) * (a.y - p.y) - (c.y - p.y) * (a.x - p.x)) / area;
                    const float w2 = 1 - w0 - w1;
                    if (w0 < 0 || w1 < 0 || w2 <= 0) continue;
                    const ImVec2 uv{w0 * v[0]->uv.x + w1 * v[1]->uv.x + w2 * v[2]->uv.x,
                                    w0 * v[0]->uv.y + w1 * v[1]->uv.y + w2 * v[2]->uv.y};
                    float s[4];
                    for (int k = 0; k < 4; ++k)
                        s[k] = w0 * ca[std::size_t(k)] + w1 * cb[std::size_t(k)] + w2 * cc[std::size_t(k)];
                    const float alpha_src = std::clamp(s[3] * sample(cmd.TextureId, uv), 0.0f, 1.0f);
                    auto& d = px[std::size_t(y) * std::size_t(width) + std::size_t(x)];
                    // The colour is multiplied by its alpha here, once. White at alpha 0.5 drawn
                    // twice over nothing gives 0.5, then 0.75, in colour and alpha alike.
                    for (int k = 0; k < 3; ++k)
                        d[std::size_t(k)] = s[k] * alpha_src + d[std::size_t(k)] * (1 - alpha_src);
                    d[3] = alpha_src + d[3] * (1 - alpha_src);
                }
            }
        }
    }
    Image image{width, height, std::vector<std::uint8_t>(px.size() * 4)};
    for (std::size_t i = 0; i < px.size(); ++i) {
        const auto& p = px[i];
        const float a = p[3];
        for (std::size_t k = 0; k < 3; ++k) {
            // Untouched pixels have alpha 0 and stay transparent black instead of dividing by
            // zero. Colour 0.75 at alpha 0.75 becomes 255 with an alpha byte of 191.
            const float straight = a > 0 ? p[k] / a : 0;
            image.rgba[i * 4 + k] = std::uint8_t(std::lround(std::clamp(straight, 0.0f, 1.0f) * 255));
        }
        image.rgba[i * 4 + 3] = std::uint8_t(std::lround(std::clamp(a, 0.0f, 1.0f) * 255));
    }
    return image;
}

}  // namespace ov::ui
