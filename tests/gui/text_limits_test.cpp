// Long texts: a row limit stops reading, and a window of rows is a slice of the
// whole layout.
#include "ui/text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "gui/harness.h"
#include "look/fonts.h"

namespace ov {
namespace {

constexpr Color kInk = rgba(0, 0, 0);

// Reduces a layout to the text and width of its rows, so that two layouts can be compared with ==.
// The widths must match exactly, not nearly.
std::vector<std::pair<std::string, float>> rows_of(const ui::TextLayout& laid) {
    std::vector<std::pair<std::string, float>> rows;
    for (const ui::TextRow& row : laid.rows) rows.emplace_back(row.text, row.width);
    return rows;
}

// Sentences up to `bytes`, with a line feed now and then.
std::string sentences(std::size_t bytes) {
    // Every seventh piece is the short line with the line feed. Pieces are added whole, so the
    // result can run a little past `bytes`.
    const std::string sentence = "Heron sorts the day\u2019s work into columns by urgency. ";
    std::string text;
    for (int i = 0; text.size() < bytes; ++i) text += i % 7 == 6 ? "Next line.\n" : sentence;
    return text;
}

// If the layout read beyond what two rows need, the ten million bytes would make it slow. The
// 600-byte start also overflows two rows, so both layouts end in an ellipsis and must agree row by
// row.
TEST(TextLimits, AHugeTextCutToTwoRowsReadsLikeItsStart) {
    test::Harness h;
    const ui::TextFormat format{proportional_font(14), kInk, 0};
    const std::string huge = sentences(10'000'000);
    const std::string_view start = std::string_view(huge).substr(0, 600);
    for (const bool anywhere : {false, true}) {
        SCOPED_TRACE(anywhere);
        const ui::Wrap wrap{.max_width = 300, .max_rows = 2, .break_anywhere = anywhere};
        const ui::TextLayout cut = ui::layout(huge, format, wrap);
        ASSERT_EQ(cut.rows.size(), 2u);
        EXPECT_TRUE(cut.elided);
        EXPECT_TRUE(cut.rows[1].text.ends_with(ui::kEllipsis)) << cut.rows[1].text;
        EXPECT_EQ(rows_of(cut), rows_of(ui::layout(start, format, wrap)));
        EXPECT_FLOAT_EQ(cut.size.y, 2 * 14);
    }
}

// layout_rows must return the same rows as the full layout while still reporting the full height
// and the elided flag, so a caller can size the whole text from one window.
TEST(TextLimits, AWindowOfRowsIsASliceOfTheWholeLayout) {
    test::Harness h;
    const ui::TextFormat format{proportional_font(13.5f), kInk, 0.3f};
    const std::string text = sentences(4'000);
    // Unlimited, and cut (the last kept row is elided in the window too).
    for (const int max_rows : {0, 20}) {
        const ui::Wrap wrap{.max_width = 250, .max_rows = max_rows};
        const ui::TextLayout all = ui::layout(text, format, wrap);
        const auto whole = rows_of(all);
        const std::size_t n = whole.size();
        // Guards the windows below: n - 2 must not wrap around, and rows 7 to 11 must exist.
        ASSERT_GE(n, 20u);
        // The start, the middle, a window running over the end, one wholly past the end, and an
        // empty one.
        const std::pair<std::size_t, std::size_t> windows[] = {{0, 3}, {7, 5}, {n - 2, 10}, {n + 4, 3}, {5, 0}};
        for (const auto& [first, count] : windows) {
            SCOPED_TRACE(testing::Message() << max_rows << " rows from " << first << ", " << count);
            const ui::TextLayout part = ui::layout_rows(text, format, wrap, first, count);
            // Both ends are clamped to n. With n = 20, {18, 10} gives rows 18 and 19, and {24, 3}
            // gives none.
            const std::size_t begin = std::min(first, n), end = std::min(first + count, n);
            EXPECT_EQ(rows_of(part), std::vector(whole.begin() + begin, whole.begin() + end));
            // first_row repeats the requested row unclamped, even when it lies past the end.
            EXPECT_EQ(part.first_row, first);
            EXPECT_EQ(part.size.y, all.size.y);
            EXPECT_EQ(part.elided, all.elided);
        }
    }
}

// Each painted character is a quad of four vertices, so the growth of the vertex buffer tells how
// many were kept. The band at y = 130 crosses only the second row (120 to 140), which gives 2
// characters and 8 vertices.
TEST(TextLimits, PaintingKeepsEveryCharacterThatReachesTheClipRectangle) {
    test::Harness h;
    const ui::TextLayout laid = ui::layout("ab\ncd\nef", {proportional_font(20), kInk, 0}, {});
    struct Case {
        const char* what;
        ImVec2 min, max;
        int characters;
    };
    // The text sits at (10, 100), rows 20 high.
    const Case cases[] = {
        {"a thin band through the middle row", {0, 130}, {1000, 131}, 2},
        {"a thin column through the first characters", {13, 0}, {14, 1000}, 3},
        {"everything", {0, 0}, {1000, 1000}, 6},
        {"above the text", {0, 0}, {1000, 90}, 0},
    };
    for (const Case& c : cases) {
        h.frame([&] {
            ImDrawList* dl = ImGui::GetWindowDrawList();
            dl->PushClipRect(c.min, c.max);
            // Only the growth is measured, since the window's draw list may already hold other
            // vertices.
            const int before = dl->VtxBuffer.Size;
            ui::paint(dl, {10, 100}, laid);
            EXPECT_EQ(dl->VtxBuffer.Size - before, 4 * c.characters) << c.what;
            dl->PopClipRect();
        });
    }
}

}  // namespace
}  // namespace ov
