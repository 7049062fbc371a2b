/*
 * Checks text and button drawing by laying text out, painting it into an ImGui window's draw list
 * and reading back sizes, rows, colours and vertices. Tests that measure or draw build a harness
 * first. Layout is also measured outside a frame, while painting happens inside one, where a
 * current window supplies the draw list. Expected widths are mostly derived from a second
 * measurement with the same fonts instead of fixed numbers, so they follow the font in use. The
 * colour tests need no harness, since they only compare values computed from a palette.
 */
#include "look/primitives.h"

#include <gtest/gtest.h>

#include "gui/harness.h"
#include "look/fonts.h"
#include "platform/text.h"

namespace ov {
namespace {

constexpr Color kInk = rgba(0, 0, 0);

// GetCharAdvance answers for the size the font was loaded at, so the result is scaled by the
// wanted size over FontSize: an advance of 12 in a font loaded at 20 becomes 6 at size 10.
float advance(ui::FontId f, ImWchar c) { return f.font->GetCharAdvance(c) * f.size / f.font->FontSize; }

bool ends_with_ellipsis(const std::string& s) { return s.ends_with(ui::kEllipsis); }

// Runs `draw` in one frame and tells how many vertices it added to the window's draw list.
template <class F>
int vertices_added(test::Harness& h, F&& draw) {
    // Starts at -1, which no expectation accepts, so a frame body that did not run cannot pass for
    // one that painted nothing.
    int added = -1;
    h.frame([&] {
        ImDrawList* dl = ImGui::GetWindowDrawList();
        // The window may already have vertices of its own in the list, so only the difference
        // across the call counts.
        const int before = dl->VtxBuffer.Size;
        draw(dl);
        added = dl->VtxBuffer.Size - before;
    });
    return added;
}

// Windows maps case through its icu.dll, which Wine lacks.
bool full_case_mapping() { return platform::to_upper("ß") == "SS"; }

TEST(Caps, UpperCasesWithFullCaseMapping) {
    if (!full_case_mapping()) GTEST_SKIP() << "this system has no full case mapping";
    test::Harness h;
    EXPECT_EQ(caps_job("Install", 11, kInk, 1.4f).text, "INSTALL");
    EXPECT_EQ(caps_job("Straße", 11, kInk, 1.4f).text, "STRASSE");  // ß grows into SS
    EXPECT_EQ(caps_job("canción ñ", 11, kInk, 1.4f).text, "CANCIÓN Ñ");
}

TEST(Caps, WidthCountsTheSpacingBetweenCharacters) {
    if (!full_case_mapping()) GTEST_SKIP() << "this system has no full case mapping";
    test::Harness h;
    const ui::TextJob job = caps_job("Straße", 10.5f, kInk, 1.8f);
    const ui::TextLayout laid = ui::layout(job);
    const ui::FontId f = job.format.font;
    float expected = 0;
    // Going byte by byte is right only because the upper-cased text is plain ASCII, one byte to a
    // character.
    for (const char c : std::string("STRASSE")) expected += advance(f, ImWchar(c));
    // Seven letters have six gaps, 10.8 points in all; spacing added after the last letter as well
    // would make the width 1.8 too large.
    expected += 6 * 1.8f;
    EXPECT_NEAR(laid.size.x, expected, 1e-3);
    // The height of one row is the font size itself, with no line gap added.
    EXPECT_FLOAT_EQ(laid.size.y, 10.5f);
    EXPECT_EQ(f.font, mono_font(10.5f).font);
}

TEST(DrawCaps, AnchorsPlaceTheBox) {
    test::Harness h;
    h.frame([] {
        ImDrawList* dl = ImGui::GetWindowDrawList();
        const ui::Rect start = draw_caps(dl, 100, 50, Anchor::left_top(), "Suite", 10.5f, kInk, 2.2f);
        const ui::Rect centre = draw_caps(dl, 100, 50, Anchor::center(), "Suite", 10.5f, kInk, 2.2f);
        // All three calls name the point (100, 50); here it is the bottom-right corner, so the box
        // lies to the left of it and above it.
        const ui::Rect end = draw_caps(dl, 100, 50, {Align::End, Align::End}, "Suite", 10.5f, kInk, 2.2f);
        EXPECT_FLOAT_EQ(start.left, 100);
        EXPECT_FLOAT_EQ(start.top, 50);
        EXPECT_FLOAT_EQ((centre.left + centre.right) / 2, 100);
        EXPECT_FLOAT_EQ((centre.top + centre.bottom) / 2, 50);
        EXPECT_FLOAT_EQ(end.right, 100);
        EXPECT_FLOAT_EQ(end.bottom, 50);
        // The anchor shifts the box and must not change its size.
        EXPECT_FLOAT_EQ(ui::width(start), ui::width(end));
    });
}

TEST(Elision, ACaptionThatFitsExactlyIsKeptAndOnePointLessCutsIt) {
    test::Harness h;
    ui::TextJob job = caps_job("Install", 11, kInk, 1.4f);
    // Measured before any limit is set, so this is the natural width of the caption; used below as
    // the limit, it shows that a width equal to the limit still fits.
    const float full = ui::layout(job).size.x;

    job.wrap = {.max_width = full, .max_rows = 1, .break_anywhere = true};
    const ui::TextLayout fits = ui::layout(job);
    EXPECT_FALSE(fits.elided);
    ASSERT_EQ(fits.rows.size(), 1u);
    EXPECT_EQ(fits.rows[0].text, "INSTALL");

    job.wrap.max_width = full - 1;
    const ui::TextLayout cut = ui::layout(job);
    EXPECT_TRUE(cut.elided);
    ASSERT_EQ(cut.rows.size(), 1u);
    EXPECT_TRUE(ends_with_ellipsis(cut.rows[0].text)) << cut.rows[0].text;
    // The ellipsis needs room too, so more than the missing point is given up, but at most the
    // last two letters may go.
    EXPECT_TRUE(cut.rows[0].text.starts_with("INSTA")) << cut.rows[0].text;
    EXPECT_LE(cut.size.x, full - 1);
}

TEST(Elision, ALongWordIsCutInTheMiddle) {
    test::Harness h;
    h.frame([] {
        const ui::FontId f = proportional_font(14);
        const ui::Rect r = draw_elided(ImGui::GetWindowDrawList(), 10, 20, "Supercalifragilistic", f, kInk, 60);
        EXPECT_FLOAT_EQ(r.left, 10);
        EXPECT_FLOAT_EQ(r.top, 20);
        EXPECT_LE(ui::width(r), 60);
        // The lower bound rejects a result that throws away most of the room, such as a lone
        // ellipsis.
        EXPECT_GT(ui::width(r), 30);
        EXPECT_FLOAT_EQ(ui::height(r), 14);
    });
    // Drawing returns only a rectangle, so the same text is laid out again with the same limits
    // (60 points, one row, breaks inside words) to see where it was cut.
    const ui::TextLayout laid = ui::layout({"Supercalifragilistic", {proportional_font(14), kInk, 0}, {60, 1, true}});
    EXPECT_TRUE(laid.rows[0].text.starts_with("Super"));
    EXPECT_TRUE(ends_with_ellipsis(laid.rows[0].text));
}

TEST(Wrapping, MovesWholeWordsAndElidesOnlyTheLastAllowedRow) {
    test::Harness h;
    const ui::FontId f = proportional_font(13);
    const std::string text = "alpha beta gamma delta epsilon zeta eta theta";
    // One point of slack keeps rounding from pushing "gamma" to the next row, and is too little to
    // let "delta" in.
    const float width = ui::text_width("alpha beta gamma", f) + 1;

    // A row limit of 0 means no limit, so the text runs on for as many rows as it needs.
    const ui::TextLayout all = ui::layout({text, {f, kInk, 0}, {width, 0, false}});
    EXPECT_FALSE(all.elided);
    ASSERT_GE(all.rows.size(), 3u);
    EXPECT_EQ(all.rows[0].text, "alpha beta gamma");
    std::string joined;
    for (const auto& row : all.rows) {
        EXPECT_LE(row.width, width);
        // The space at which a row breaks belongs to neither row, so joining the rows with single
        // spaces must give the text back.
        joined += (joined.empty() ? "" : " ") + row.text;
    }
    EXPECT_EQ(joined, text);  // no word was broken

    const ui::TextLayout two = ui::layout({text, {f, kInk, 0}, {width, 2, false}});
    ASSERT_EQ(two.rows.size(), 2u);
    EXPECT_TRUE(two.elided);
    // The limit leaves the first row as it was without one; only the last allowed row takes the
    // ellipsis.
    EXPECT_EQ(two.rows[0].text, "alpha beta gamma");
    EXPECT_TRUE(ends_with_ellipsis(two.rows[1].text)) << two.rows[1].text;
    EXPECT_LE(two.rows[1].width, width);
    EXPECT_FLOAT_EQ(two.size.y, 2 * 13);
}

TEST(Wrapping, TextThatFitsIsNotElidedAndLineFeedsBreak) {
    test::Harness h;
    const ui::FontId f = proportional_font(13);
    const ui::TextLayout laid = ui::layout({"one\ntwo", {f, kInk, 0}, {500, 2, false}});
    EXPECT_FALSE(laid.elided);
    ASSERT_EQ(laid.rows.size(), 2u);
    EXPECT_EQ(laid.rows[1].text, "two");
    // At 500 points the width is ample, so the third line is lost to the row limit alone.
    EXPECT_TRUE(ui::layout({"one\ntwo\nthree", {f, kInk, 0}, {500, 2, false}}).elided);
}

TEST(EmptyText, PaintsNothingAndGivesAZeroWidthRectangleAtTheAnchor) {
    test::Harness h;
    const ui::FontId f = proportional_font(13);
    EXPECT_EQ(vertices_added(h,
                             [&](ImDrawList* dl) {
                                 const ui::Rect r = draw_caps(dl, 50, 40, Anchor::right_center(), "", 11, kInk, 1.4f);
                                 EXPECT_FLOAT_EQ(r.left, 50);
                                 EXPECT_FLOAT_EQ(r.right, 50);
                                 // The empty caption keeps its height: centred on y = 40 with size
                                 // 11, the box starts at 34.5.
                                 EXPECT_FLOAT_EQ(r.top, 40 - 11.0f / 2);
                             }),
              0);
    EXPECT_EQ(vertices_added(h,
                             [&](ImDrawList* dl) {
                                 EXPECT_FLOAT_EQ(ui::width(draw_elided(dl, 5, 6, "", f, kInk, 100)), 0);
                                 EXPECT_FLOAT_EQ(ui::width(draw_wrapped(dl, 5, 6, "", f, kInk, 100, 2)), 0);
                                 EXPECT_FLOAT_EQ(ui::width(draw_text(dl, 5, 6, Anchor::center(), "", f, kInk)), 0);
                             }),
              0);
    // The counterpart to the zeros above: one visible letter must add vertices, which shows that
    // the count works.
    EXPECT_GT(vertices_added(h, [&](ImDrawList* dl) { draw_elided(dl, 5, 6, "x", f, kInk, 100); }), 0);
}

TEST(Badge, BoxHasMarginsAroundTheCaption) {
    test::Harness h;
    h.frame([] {
        ImDrawList* dl = ImGui::GetWindowDrawList();
        const ui::Rect empty = badge(dl, 10, 20, "", kInk, rgba(1, 2, 3), rgba(4, 5, 6));
        // With no caption only the margins remain: 12 points across both sides, and 8 added to the
        // text height of 9.5, which makes 17.5.
        EXPECT_FLOAT_EQ(ui::width(empty), 12);
        EXPECT_FLOAT_EQ(ui::height(empty), 9.5f + 8);
        const ui::Rect full = badge(dl, 10, 20, "by Orvane", kInk, rgba(1, 2, 3), rgba(4, 5, 6));
        const ui::TextLayout laid = ui::layout(caps_job("by Orvane", 9.5f, kInk, 1.2f));
        EXPECT_FLOAT_EQ(ui::width(full), laid.size.x + 12);
        EXPECT_FLOAT_EQ(full.left, 10);
        EXPECT_FLOAT_EQ(full.top, 20);
    });
}

TEST(ButtonColors, PerKindAndState) {
    for (const Palette& p : {light_palette(), dark_palette()}) {
        // An empty border means that no outline is expected. The disabled rows with the pointer
        // over them expect the resting fill and border, so hovering changes nothing there but the
        // caption is still faint.
        struct Case {
            ButtonKind kind;
            bool hovered, enabled;
            ButtonColors expect;
        };
        const Case cases[] = {
            {ButtonKind::Outline, false, true, {p.bg, p.border, p.text}},
            {ButtonKind::Outline, true, true, {p.bg_hover, p.text_dim, p.text}},
            {ButtonKind::Outline, true, false, {p.bg, p.border, p.text_faint}},
            {ButtonKind::Solid, false, true, {p.ink, std::nullopt, p.ink_text}},
            {ButtonKind::Solid, true, false, {p.ink, std::nullopt, p.text_faint}},
            {ButtonKind::Quiet, false, true, {rgba(0, 0, 0, 0), std::nullopt, p.text_dim}},
            {ButtonKind::Quiet, true, true, {p.bg_hover, std::nullopt, p.text_dim}},
            {ButtonKind::Quiet, true, false, {rgba(0, 0, 0, 0), std::nullopt, p.text_faint}},
        };
        for (const Case& c : cases) {
            const ButtonColors got = button_colors(c.kind, p, c.hovered, c.enabled);
            EXPECT_EQ(got.fill, c.expect.fill) << int(c.kind) << c.hovered << c.enabled;
            EXPECT_EQ(got.border, c.expect.border) << int(c.kind) << c.hovered << c.enabled;
            EXPECT_EQ(got.caption, c.expect.caption) << int(c.kind) << c.hovered << c.enabled;
        }
    }
}

TEST(ButtonColors, HoveredSolidIsInkTimesPoint85) {
    const Color light = button_colors(ButtonKind::Solid, light_palette(), true, true).fill;
    // Compared in premultiplied form, where the factor scales the colour channels along with
    // alpha: 255 times 0.85 is 216.75, rounded to 217.
    EXPECT_EQ(to_premultiplied(light), rgba(14, 14, 17, 217));
    const Color dark = button_colors(ButtonKind::Solid, dark_palette(), true, true).fill;
    EXPECT_EQ(to_premultiplied(dark), rgba(206, 205, 202, 217));
}

TEST(Button, ClicksAndShowsTheHandWhenEnabled) {
    test::Harness h;
    const Palette p = light_palette();
    const ui::Rect rect{100, 100, 220, 134};
    bool enabled = true;
    int clicks = 0;
    bool hovered = false;
    // Captures by reference, so clearing `enabled` later changes the same button under the same
    // id. Clicks add up over all frames, while `hovered` keeps the answer of the latest one.
    const auto draw = [&] {
        const ui::Response r = button(ImGui::GetID("install"), rect, "Install", ButtonKind::Solid, p, enabled);
        clicks += r.clicked;
        hovered = r.hovered;
    };
    h.move({150, 110}, draw);
    h.frame(draw);
    EXPECT_TRUE(hovered);
    EXPECT_EQ(h.cursor(), ImGuiMouseCursor_Hand);
    h.click({150, 110}, draw);
    EXPECT_EQ(clicks, 1);
    h.move({10, 10}, draw);
    EXPECT_FALSE(hovered);
    EXPECT_EQ(h.cursor(), ImGuiMouseCursor_Arrow);

    // The count stays at 1 through a click and a double click, so a disabled button reports
    // neither.
    enabled = false;
    h.move({150, 110}, draw);
    h.click({150, 110}, draw);
    h.double_click({150, 110}, draw);
    EXPECT_EQ(clicks, 1);
    EXPECT_FALSE(hovered);
    EXPECT_EQ(h.cursor(), ImGuiMouseCursor_Arrow);
}

TEST(Button, CaptionWiderThanTheBoxIsCutOnOneRow) {
    test::Harness h;
    const Palette p = light_palette();
    // The caption of a button 40 wide has 28 points: it is cut, and nothing is
    // painted outside the button.
    h.frame([&] {
        ImDrawList* dl = ImGui::GetWindowDrawList();
        const int before = dl->VtxBuffer.Size;
        button(ImGui::GetID("b"), {100, 100, 140, 130}, "Reinstall everything", ButtonKind::Outline, p);
        // Looks only at vertices added by the button. The slack of 1.5 points leaves room for
        // ImGui's anti-aliased edges, which spread slightly past a shape's outline.
        for (int i = before; i < dl->VtxBuffer.Size; ++i) {
            EXPECT_GE(dl->VtxBuffer[i].pos.x, 100 - 1.5f);
            EXPECT_LE(dl->VtxBuffer[i].pos.x, 140 + 1.5f);
            EXPECT_GE(dl->VtxBuffer[i].pos.y, 100 - 1.5f);
            EXPECT_LE(dl->VtxBuffer[i].pos.y, 130 + 1.5f);
        }
    });
}

}  // namespace
}  // namespace ov
