/*
 * Plays scripted clicks, drags and keys through whole ImGui frames to check interact() and the
 * harness itself. In the pointer tests a draw lambda submits the same rectangles each frame and
 * adds the responses to captured counters, which are checked between gestures. The harness tests
 * check that shell inputs, typed text and exceptions pass through a frame correctly.
 */
#include "ui/interact.h"

#include <gtest/gtest.h>

#include "gui/harness.h"

#include <stdexcept>

namespace ov::ui {
namespace {

// The counts add up over all frames, so a click reported in two frames would show as 2. hovered
// holds just the last frame's answer.
struct Counts {
    int clicks = 0, doubles = 0, drags = 0;
    bool hovered = false;
};

TEST(Interact, ClickDoubleClickAndDragStart) {
    test::Harness h;
    Counts c;
    const auto draw = [&] {
        const Response r = interact(ImGui::GetID("area"), {0, 0, 400, 47});
        c.clicks += r.clicked;
        c.doubles += r.double_clicked;
        c.drags += r.drag_started;
        c.hovered = r.hovered;
    };
    h.click({100, 20}, draw);
    EXPECT_EQ(c.clicks, 1);
    EXPECT_TRUE(c.hovered);
    h.frame(draw);
    h.frame(draw);

    h.double_click({100, 20}, draw);
    EXPECT_EQ(c.doubles, 1);

    // Thirty frames of 1/60 s make 0.5 s, and ImGui's default double-click time is 0.3 s.
    for (int i = 0; i < 30; ++i) h.frame(draw);  // past the double-click time
    h.drag({100, 20}, {160, 30}, draw);
    // The count runs from the first frame, so 1 also shows that the earlier clicks started no
    // drag.
    EXPECT_EQ(c.drags, 1);

    h.click({500, 20}, draw);  // outside
    EXPECT_FALSE(c.hovered);
}

TEST(Interact, HoverOnlyNeverClicks) {
    test::Harness h;
    int clicks = 0;
    bool hovered = false;
    const auto draw = [&] {
        const Response r = interact(ImGui::GetID("tip"), {10, 10, 50, 50}, Sense::Hover);
        clicks += r.clicked;
        hovered = r.hovered;
    };
    h.click({20, 20}, draw);
    EXPECT_TRUE(hovered);
    EXPECT_EQ(clicks, 0);
}

// The point (240, 170) lies in both rectangles, and the card is submitted first yet must not
// react. The point (50, 50) lies in the card alone.
TEST(Interact, ALaterItemOnTopTakesTheClick) {
    test::Harness h;
    int below = 0, above = 0;
    const auto draw = [&] {
        below += interact(ImGui::GetID("card"), {0, 0, 300, 200}).clicked;
        above += interact(ImGui::GetID("button"), {200, 150, 280, 190}).clicked;
    };
    h.click({240, 170}, draw);
    EXPECT_EQ(above, 1);
    EXPECT_EQ(below, 0);
    h.click({50, 50}, draw);
    EXPECT_EQ(below, 1);
    EXPECT_EQ(above, 1);
}

TEST(Harness, CarriesTheShellInputsAndRequests) {
    test::Harness h(800, 600);
    h.input().maximized = true;
    h.input().system_dark = true;
    h.input().screenshot = Image{1, 1, {0, 0, 0, 255}};
    bool saw_picture = false;
    const FrameRequests out = h.frame([&](Frame& f) {
        EXPECT_TRUE(f.maximized);
        EXPECT_EQ(f.system_dark, true);
        saw_picture = f.screenshot.has_value();
        EXPECT_FLOAT_EQ(ImGui::GetIO().DisplaySize.x, 800);
        f.repaint_after(std::chrono::milliseconds(50));
        // The later, longer request must not replace the 50 ms one: the soonest repaint wins.
        f.repaint_after(std::chrono::seconds(30));
        f.out.close = true;
    });
    EXPECT_TRUE(saw_picture);
    EXPECT_EQ(out.repaint_after, std::chrono::milliseconds(50));
    EXPECT_TRUE(out.close);
    // The screenshot is handed over once, so a second frame must not see it.
    h.frame([&](Frame& f) { EXPECT_FALSE(f.screenshot.has_value()); });
}

TEST(Harness, TypesIntoATextEntry) {
    test::Harness h;
    std::string text;
    char buffer[64] = "";
    const auto draw = [&] {
        ImGui::SetCursorScreenPos({20, 20});
        ImGui::SetNextItemWidth(200);
        if (ImGui::InputText("##search", buffer, sizeof buffer)) text = buffer;
    };
    // The click gives the field focus; ImGui passes typed characters to the active field only.
    h.click({40, 28}, draw);
    h.type("heron ñ", draw);
    EXPECT_EQ(text, "heron ñ");
    h.key(ImGuiKey_Backspace, draw);
    // Backspace removes the whole ñ, two bytes in UTF-8, and leaves the space before it.
    EXPECT_EQ(text, "heron ");
}

TEST(Harness, AFrameThatThrowsLeavesItUsable) {
    test::Harness h;
    // The throw leaves a window and an ID open; run() closes both and ends the frame before
    // passing the exception on, so the next frame can start.
    EXPECT_THROW(h.frame([] {
        ImGui::Begin("half-drawn");
        ImGui::PushID("left open");
        throw std::runtime_error("boom");
    }),
                 std::runtime_error);
    bool drawn = false;
    h.frame([&] { drawn = true; });
    EXPECT_TRUE(drawn);
}

}  // namespace
}  // namespace ov::ui
