/*
 * Checks which pixels a new ImGui frame has to repaint. Small pictures are built as draw data and
 * turned into per-tile fingerprints, and the box round the tiles that differ is compared with one
 * worked out by hand. The last test draws within such a box and compares the scissors the back-end
 * would set. Boxes are in framebuffer pixels with y counted from the bottom, while a picture's
 * rectangles are in points counted from the top.
 */
#include "ui/damage.h"

#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <cstdint>
#include <vector>

namespace ov::ui {
namespace {

constexpr int kWidth = 400, kHeight = 300;

struct Rectangle {
    ImVec4 clip;
    ImVec2 min, max;
    ImU32 color = IM_COL32(200, 100, 50, 255);
    std::uintptr_t texture = 1;
};

// One draw list of filled rectangles, as ImGui would hand it to the back-end.
class Picture {
public:
    explicit Picture(const std::vector<Rectangle>& rectangles, float scale = 1) : list_(&shared_) {
        shared_.ClipRectFullscreen = ImVec4(-8192, -8192, 8192, 8192);
        list_._ResetForNewFrame();
        for (const Rectangle& r : rectangles) {
            list_.PushTextureID(reinterpret_cast<ImTextureID>(r.texture));
            list_.PushClipRect({r.clip.x, r.clip.y}, {r.clip.z, r.clip.w});
            list_.AddRectFilled(r.min, r.max, r.color);
            list_.PopClipRect();
            list_.PopTextureID();
        }
        // data_ points at lists_ and that at list_, so a Picture has to stay where it was built: a
        // copy's data_ would still lead into the first one.
        lists_[0] = &list_;
        data_.Valid = true;
        data_.CmdLists = lists_;
        data_.CmdListsCount = 1;
        data_.DisplayPos = {0, 0};
        // The framebuffer stays 400 by 300 at each scale and the display shrinks instead: at scale
        // 2 it is 200 by 150 points.
        data_.DisplaySize = {kWidth / scale, kHeight / scale};
        data_.FramebufferScale = {scale, scale};
    }
    ImDrawData& data() { return data_; }
    ImDrawList& list() { return list_; }
    TileFingerprints tiles(std::uint64_t whole = 0, const TextureGeneration& generation = {}) {
        return fingerprint_tiles(data_, kWidth, kHeight, whole, generation).value();
    }

private:
    ImDrawListSharedData shared_;
    ImDrawList list_;
    ImDrawList* lists_[1] = {};
    ImDrawData data_;
};

const ImVec4 kAll{0, 0, kWidth, kHeight};

// In OpenGL's rows: y counts from the bottom.
TEST(Damage, ChangedTrianglesGiveTheTilesTheyReach) {
    // The boxes below fit tiles 64 wide and 32 high. The second rectangle's rows, 200 to 260 from
    // the top, are 40 to 100 from the bottom and round out to 32 and 128. The first one's are 280
    // to 290 and round out to 256 and 320, cut to the height of 300.
    Picture before({{kAll, {10, 10}, {50, 20}}, {kAll, {200, 200}, {250, 260}}});
    struct Case {
        const char* what;
        std::vector<Rectangle> now;
        PixelBox box;
    };
    const Case cases[] = {
        {"the same", {{kAll, {10, 10}, {50, 20}}, {kAll, {200, 200}, {250, 260}}}, {}},
        // The bar grew by a pixel: only its tile row.
        {"one grew", {{kAll, {10, 10}, {51, 20}}, {kAll, {200, 200}, {250, 260}}}, {0, 256, 64, 300}},
        {"other colour",
         {{kAll, {10, 10}, {50, 20}}, {kAll, {200, 200}, {250, 260}, IM_COL32(1, 2, 3, 255)}},
         {192, 32, 256, 128}},
        {"other texture",
         {{kAll, {10, 10}, {50, 20}}, {kAll, {200, 200}, {250, 260}, IM_COL32(200, 100, 50, 255), 2}},
         {192, 32, 256, 128}},
        {"other clip", {{kAll, {10, 10}, {50, 20}}, {{0, 0, 240, 300}, {200, 200}, {250, 260}}}, {192, 32, 256, 128}},
        {"gone", {{kAll, {10, 10}, {50, 20}}}, {192, 32, 256, 128}},
        // Both changed: the box holds both.
        {"both", {{kAll, {10, 12}, {50, 20}}, {kAll, {200, 200}, {250, 261}}}, {0, 32, 256, 300}},
        // Drawn in the other order without overlapping: no tile sees a difference.
        {"swapped", {{kAll, {200, 200}, {250, 260}}, {kAll, {10, 10}, {50, 20}}}, {}},
    };
    const TileFingerprints old_tiles = before.tiles();
    for (const Case& c : cases) {
        Picture now(c.now);
        EXPECT_EQ(damaged_box(old_tiles, now.tiles()), c.box) << c.what;
    }
}

// The squares share 40 to 60 both ways and one is half transparent, so their order shows in the
// blended colour. A fingerprint that only summed its triangles would pass the swapped case above
// and fail here.
TEST(Damage, OverlapsInAnotherOrderAreDamage) {
    Picture a({{kAll, {10, 10}, {60, 60}, IM_COL32(255, 0, 0, 128)}, {kAll, {40, 40}, {90, 90}}});
    Picture b({{kAll, {40, 40}, {90, 90}}, {kAll, {10, 10}, {60, 60}, IM_COL32(255, 0, 0, 128)}});
    EXPECT_FALSE(damaged_box(a.tiles(), b.tiles()).empty());
}

TEST(Damage, SizeClearColourAndRenewedTexturesDamageTheirPixels) {
    Picture p({{kAll, {10, 10}, {50, 20}}});
    const PixelBox all{0, 0, kWidth, kHeight};
    // With a different `whole` value or a different size no tile can be kept: the full window is
    // damaged though the rectangle is the same.
    EXPECT_EQ(damaged_box(p.tiles(1), p.tiles(2)), all);
    TileFingerprints smaller = p.tiles();
    smaller.width = kWidth - 1;
    EXPECT_EQ(damaged_box(smaller, p.tiles()), all);
    // The texture was made again under the same name.
    const auto renewed = [](ImTextureID) { return std::uint64_t(7); };
    EXPECT_EQ(damaged_box(p.tiles(), p.tiles(0, renewed)), (PixelBox{0, 256, 64, 300}));
}

TEST(Damage, DrawCallbacksCannotBeReasonedAbout) {
    Picture p({{kAll, {10, 10}, {50, 20}}});
    // This one is a marker value the back-end recognises and not a function to call, so the
    // picture can still be fingerprinted. A real callback may draw anything.
    p.list().AddCallback(ImDrawCallback_ResetRenderState, nullptr);
    EXPECT_TRUE(fingerprint_tiles(p.data(), kWidth, kHeight, 0, {}));
    p.list().AddCallback([](const ImDrawList*, const ImDrawCmd*) {}, nullptr);
    EXPECT_FALSE(fingerprint_tiles(p.data(), kWidth, kHeight, 0, {}));
}

// ImGui's OpenGL back-end's scissor for a command, as it computes it.
PixelBox backend_scissor(const ImDrawCmd& cmd, const ImDrawData& data) {
    const ImVec2 off = data.DisplayPos, s = data.FramebufferScale;
    const ImVec2 min((cmd.ClipRect.x - off.x) * s.x, (cmd.ClipRect.y - off.y) * s.y);
    const ImVec2 max((cmd.ClipRect.z - off.x) * s.x, (cmd.ClipRect.w - off.y) * s.y);
    if (max.x <= min.x || max.y <= min.y) return {};
    // Position and size are cut to whole pixels separately, so the far edge isn't int(max.x). At
    // scale 1 the clip from 3.3 to 244 starts at 3 and is int(240.7) = 240 wide, so it ends at
    // 243.
    const int x = int(min.x), y = int(float(kHeight) - max.y);
    return {x, y, x + int(max.x - min.x), y + int(max.y - min.y)};
}

// Boxes that don't meet come out with x0 >= x1 or y0 >= y1, so the caller has to ask empty().
PixelBox meet(const PixelBox& a, const PixelBox& b) {
    return {std::max(a.x0, b.x0), std::max(a.y0, b.y0), std::min(a.x1, b.x1), std::min(a.y1, b.y1)};
}

TEST(Damage, DrawingWithinABoxGivesTheBackEndTheScissorCutToIt) {
    for (const float scale : {1.0f, 1.25f, 1.5f, 1.75f, 2.0f, 3.0f}) {
        const float w = kWidth / scale, h = kHeight / scale;
        // Clips at fractions of a point, the whole window, and one outside the box.
        Picture p({{{0, 0, w, h}, {1, 1}, {w - 1, h - 1}},
                   {{3.3f, 7.7f, w * 0.61f, h * 0.93f}, {0, 0}, {w, h}},
                   {{w * 0.9f, 0, w, h * 0.1f}, {0, 0}, {w, h}}});
        std::vector<ImDrawCmd> before(p.list().CmdBuffer.begin(), p.list().CmdBuffer.end());
        const int indices = p.list().IdxBuffer.Size;
        for (const PixelBox box : {PixelBox{0, 0, kWidth, kHeight}, PixelBox{33, 17, 161, 99},
                                   PixelBox{0, 256, 64, 300}, PixelBox{380, 0, 400, 20}}) {
            ClipScratch scratch;
            std::vector<PixelBox> expected, got;
            for (const ImDrawCmd& cmd : before) {
                const PixelBox cut = meet(meet(backend_scissor(cmd, p.data()), box), {0, 0, kWidth, kHeight});
                if (!cut.empty()) expected.push_back(cut);
            }
            // The commands have to be read inside the callback: the cut clips are there only while
            // it runs.
            render_within(p.data(), kHeight, box, scratch, [&](ImDrawData& data) {
                for (const ImDrawCmd& cmd : data.CmdLists[0]->CmdBuffer) got.push_back(backend_scissor(cmd, data));
            });
            // Equal vectors also demand the same order and no command whose clip misses the box.
            // Clips are held in points but compared in pixels, so a cut has to survive the scaling
            // and the truncation exactly.
            EXPECT_EQ(got, expected) << "scale " << scale << ", box " << box.x0 << "," << box.y0;
            // The lists are handed back as they were.
            EXPECT_EQ(p.list().IdxBuffer.Size, indices);
            EXPECT_EQ(p.list().CmdBuffer.Size, int(before.size()));
        }
    }
}

}  // namespace
}  // namespace ov::ui
