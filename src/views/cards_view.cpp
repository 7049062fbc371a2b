// The cards view: the featured app's large card, the other apps in a grid beside it, and
// the dock of every app's icon below.
//
// Index, in file order (search for "[SECTION]"):
//   Sizes and small helpers
//   The featured app's card
//   The side cards and the grid
//   The dock
//   draw_cards

#include "views/cards_view.h"

#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <string>
#include <vector>

#include "engine/launcher_app.h"
#include "engine/list_model.h"
#include "engine/settings_edits.h"
#include "i18n/dates.h"
#include "i18n/translate.h"
#include "look/app_icon.h"
#include "look/aurora.h"
#include "look/fonts.h"
#include "look/primitives.h"
#include "store/values.h"
#include "ui/focus.h"
#include "views/buttons.h"
#include "views/keyboard.h"
#include "views/view_common.h"

namespace ov {
namespace {

// [SECTION] Sizes and small helpers

constexpr float kGap = 16;  // between side cards, both ways
// Floor for a grid row. Rows that cannot share the region at this height overflow it and scroll:
// in 560 px, two rows get 272 each, but four would get 128, so they take 176 and the content grows
// to 752.
constexpr float kMinCellHeight = 176;
constexpr std::string_view kDot = " \u00B7 ";

// An app with an update waiting still has a working older copy, so it counts as installed for the
// caption, the dock's dot and opening by double-click.
bool installed_status(AppStatus s) { return s == AppStatus::UpToDate || s == AppStatus::UpdateAvailable; }

// The pointer is over `rect` in the current window, and nothing (a menu, a
// dialog) blocks it. Cards keep their hovered look while over their buttons.
bool pointer_in(const ui::Rect& rect) {
    // IsMouseHoveringRect also clips to the current clip rectangle, so the scrolled-away part of a
    // side card does not count as hovered.
    return ImGui::IsWindowHovered() && ImGui::IsMouseHoveringRect(ui::min(rect), ui::max(rect));
}

// Empty parts are skipped along with their dot, so {"A", "", "B"} gives "A · B" and a list of
// empty parts gives an empty string.
std::string join(const std::vector<std::string>& parts) {
    std::string out;
    for (const std::string& part : parts) {
        if (part.empty()) continue;
        if (!out.empty()) out += kDot;
        out += part;
    }
    return out;
}

// [SECTION] The featured app's card

// The backdrop's glow (glow_color) kept inside a rounded rectangle: a clip
// rectangle would leave square corners. Rays from the centre to points of the
// outline carry the glow's profile as far as the outline; the centre must lie
// inside the rectangle.
void glow_in(ImDrawList* painter, const ui::Rect& rect, float rounding, ImVec2 centre, float radius, Color color) {
    // colour_at divides by the radius, so a zero one must leave here.
    if (radius <= 0) return;
    // The path is borrowed only to compute the rounded outline. Its points are copied and the path
    // is cleared without a fill or stroke, so the next path drawn on this list starts empty.
    painter->PathRect(ui::min(rect), ui::max(rect), rounding);
    const std::vector<ImVec2> corners(painter->_Path.begin(), painter->_Path.end());
    painter->PathClear();
    std::vector<ImVec2> outline;
    for (std::size_t i = 0; i < corners.size(); ++i) {
        const ImVec2 a = corners[i], b = corners[(i + 1) % corners.size()];
        // Each edge is cut into pieces of at most 12 px, so long straight sides get rays too: 100
        // px gives 9 pieces. The minimum of 1 covers coincident points. The edge's end is left out
        // because the next edge adds it as its own start.
        const int steps = std::max(1, int(std::ceil(std::hypot(b.x - a.x, b.y - a.y) / 12)));
        for (int k = 0; k < steps; ++k) {
            const float t = float(k) / float(steps);
            outline.push_back({a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t});
        }
    }

    // Colours blend linearly between vertices, so the glow needs a ring of vertices wherever its
    // slope changes: here and at the radius.
    const float knee = 0.45f * radius;  // where the glow's profile bends
    const auto colour_at = [&](float d) { return glow_color(color, d / radius); };

    const int n = int(outline.size());
    // The reserved counts must equal what is written below: five triangles for each ray, and three
    // vertices for each ray plus the shared centre.
    painter->PrimReserve(n * 15, 1 + n * 3);
    const ImVec2 uv = painter->_Data->TexUvWhitePixel;
    // Read after PrimReserve, which can restart the index count when 16-bit indices run out, and
    // before the first PrimWriteVtx, which advances it.
    const auto base = static_cast<unsigned>(painter->_VtxCurrentIdx);
    painter->PrimWriteVtx(centre, uv, color);
    // Each ray's three distances are capped at the outline, so nothing is drawn outside it. With
    // radius 100, an outline 150 away gives 45, 100 and 150, one 80 away gives 45, 80 and 80, and
    // one 30 away gives 30 three times, whose outer triangles have no area.
    for (const ImVec2 p : outline) {
        const float dx = p.x - centre.x, dy = p.y - centre.y;
        // The floor keeps the division below finite if an outline point falls on the centre.
        const float d = std::max(std::hypot(dx, dy), 1e-3f);
        for (const float r : {std::min(knee, d), std::min(radius, d), d})
            painter->PrimWriteVtx({centre.x + dx / d * r, centre.y + dy / d * r}, uv, colour_at(r));
    }
    const auto idx = [base](int i) { return static_cast<ImDrawIdx>(base + unsigned(i)); };
    for (int i = 0; i < n; ++i) {
        // Vertex 0 is the centre, so ray i starts at 1 + 3i. The modulo joins the last ray to the
        // first: with n = 4 and i = 3, a is 10 and b is 1.
        const int a = 1 + 3 * i, b = 1 + 3 * ((i + 1) % n);  // the three ring vertices of two rays
        // One triangle runs from the centre to the inner ring, then two for each of the two bands
        // outside it.
        for (const int v : {0, a, b, a, a + 1, b + 1, a, b + 1, b, a + 1, a + 2, b + 2, a + 1, b + 2, b + 1})
            painter->PrimWriteIdx(idx(v));
    }
}

void draw_icon(ImDrawList* painter, const ui::Rect& rect, const AppEntry& entry) {
    app_icon(painter, rect, brand_color(entry), entry.initials(), entry.glyph);
}

// "Updated {date} · {size}", either part left out when unknown.
std::string release_line(const LauncherApp& app, const AppEntry& entry) {
    // Without a known release the line is empty, and the caller draws empty text.
    const Release* release = app.latest(entry);
    if (!release) return {};
    std::vector<std::string> parts;
    if (const auto date = parse_date(release->date))
        parts.push_back(
            fill(app.t("Updated {date}"), {{"date", format_date(app.spanish, date->year, date->month, date->day)}}));
    // The product is formed in double and only then made a 64-bit count, so 4096 MB becomes
    // 4294967296 bytes. A size of zero or less counts as unknown.
    if (release->size_mb > 0)
        parts.push_back(format_bytes(static_cast<std::uint64_t>(double(release->size_mb) * 1024 * 1024)));
    return join(parts);
}

// The large card of the featured app.
void draw_hero(LauncherApp& app, const AppEntry& entry, const ui::Rect& card) {
    const Palette& palette = app.palette;
    ImDrawList* painter = ImGui::GetWindowDrawList();
    const float cw = ui::width(card), ch = ui::height(card);
    const AppStatus st = status(app, entry);
    const Color ink = app_ink(entry, palette);

    glass(painter, card, 26, palette, false);
    if (list_ring_on(app, entry.id)) draw_focus_ring(app, card, 26);
    // Opens the accessibility group that end_group() closes at the bottom. An early return between
    // the two would leave it open, and the items that follow would land inside this card.
    begin_app_item(app, entry, card, ui::Role::ListItem);
    // In high contrast the text stands on the flat surface alone.
    if (!palette.high_contrast)
        glow_in(painter, card, 26, {card.left + 0.22f * cw, card.top + 0.22f * ch}, 0.9f * cw,
                with_alpha(brand_color(entry), palette.dark ? 60 : 45));
    // First, so that the buttons drawn over it take their own clicks.
    if (ui::interact(app_widget_id("hero", entry.id), card).clicked)
        app.actions.push_back(action::ShowDetails{entry.id});

    // Scale of the card's layout, full size from 560 px of height up. A 300 px card gives 0.54,
    // which is raised to 0.55.
    const float s = std::clamp(ch / 560, 0.55f, 1.0f);
    // Padding and small text shrink less than the icon and title, so they stay readable: at s =
    // 0.55 the padding is still 28.8 px.
    const float m = std::max(s, 0.8f);
    const float pad = 36 * m;
    const float inner = cw - 2 * pad;
    const float x = card.left + pad;

    // Caption line and website link.
    const float caption_y = card.top + 34 * s;
    std::vector<std::string> caption{status_caps(app, entry, st).text};
    if (installed_status(st)) caption.emplace_back(app.t("Installed"));
    if (!entry.publisher.empty()) caption.push_back(fill(app.t("by {name}"), {{"name", entry.publisher}}));
    draw_caps(painter, x, caption_y, Anchor::left_center(), join(caption), 10.5f, ink, 1.8f);
    if (!entry.website.empty()) {
        const std::string label = std::string(app.t("Website")) + " \u2197";
        ui::TextLayout link = ui::layout(caps_job(label, 10.5f, palette.text_dim, 1.8f));
        const ImVec2 at = anchored(card.right - pad, caption_y, Anchor::right_center(), link.size);
        // The link reacts 4 px beyond its text on each side, and the same rectangle is given to
        // the screen reader.
        const ui::Rect sense{at.x - 4, at.y - 4, at.x + link.size.x + 4, at.y + link.size.y + 4};
        const ui::Response r = ui::interact(app_widget_id("hero-web", entry.id), sense);
        ui::expose({.id = app_widget_id("hero-web", entry.id),
                    .role = ui::Role::Link,
                    .name = std::string(app.t("Website")),
                    .bounds = sense,
                    .states = 0u,
                    .description = entry.website});
        // The hover state is known only after interact(), which needs the laid-out size, so the
        // colour is changed between layout and paint.
        if (r.hovered) link.format.color = palette.text;
        ui::paint(painter, at, link);
        hover_text(r.hovered, entry.website);
        if (r.clicked) app.actions.push_back(action::OpenUrl{entry.website});
    }

    // Icon and title.
    const float icon = std::round(104 * s);
    const ui::Rect icon_rect = ui::rect_at({x, card.top + 68 * s}, {icon, icon});
    draw_icon(painter, icon_rect, entry);

    const auto [base_raw, accent] = entry.name_parts();
    // Only the view is trimmed. A space between the two name parts would otherwise count in the
    // width and could make a fitting line look cut.
    std::string_view base = base_raw;
    while (!base.empty() && std::isspace(static_cast<unsigned char>(base.back()))) base.remove_suffix(1);
    while (!base.empty() && std::isspace(static_cast<unsigned char>(base.front()))) base.remove_prefix(1);
    float size = 50 * s;
    // The accent line alone sets the size. If it measures 400 px at size 50 and 300 px are free,
    // the size falls to 37.5. Below 20 it stops shrinking and the line is elided instead.
    if (const float accent_w = ui::text_width(accent, bold_font(size)); accent_w > inner)
        size = std::max(size * inner / accent_w, 20.0f);
    float y = icon_rect.bottom + 22 * s;
    const float title_top = y;
    float title_bottom = y;
    // Both lines stay inside the card; a cut name shows whole in the hover text.
    const bool cut = ui::text_width(base, bold_font(size)) > inner || ui::text_width(accent, bold_font(size)) > inner;
    if (!base.empty()) {
        const ui::Rect line = draw_elided(painter, x, y, base, bold_font(size), palette.text, inner);
        // The accent line moves up by 12% of the font size, so the two lines read as one title.
        // title_bottom keeps the full line for the case of no accent part.
        y = line.bottom - 0.12f * size;
        title_bottom = line.bottom;
    }
    if (!accent.empty()) title_bottom = draw_elided(painter, x, y, accent, bold_font(size), ink, inner).bottom;
    if (cut && pointer_in({x, title_top, x + inner, title_bottom})) hover_text(true, entry.name);

    // Tagline, headline and about, as far as room remains above the buttons.
    const ui::Rect tagline = draw_elided(painter, x, title_bottom + 8 * s, entry.tagline, proportional_font(18 * m),
                                         palette.text_dim, inner);
    // The text flows down from the top while the buttons are fixed to the bottom, so this edge
    // decides how much text fits. At full scale it lies 78 px above the card's bottom.
    const float buttons_y = card.bottom - 46 - 32 * std::max(s, 0.7f);
    const float text_w = std::min(inner, 560.0f);
    y = tagline.bottom + 14 * s;
    // draw_wrapped gets a limit in lines, not in pixels, so the free height is tested before each
    // block. With 60 px left under the headline, the about text is dropped.
    if (buttons_y - y > 24) {
        const ui::Rect headline =
            draw_wrapped(painter, x, y, entry.headline, proportional_font(16), palette.text, text_w, 2);
        y = headline.bottom + 10;
        if (!entry.about.empty() && buttons_y - y > 70)
            draw_wrapped(painter, x, y, entry.about, proportional_font(14), palette.text_dim, text_w, 3);
    }

    // Button row and release line.
    const ui::Rect main{x, buttons_y, x + std::min(inner / 2, 200.0f), buttons_y + 46};
    main_button(app, app_widget_id("hero-main", entry.id), main, entry, true);
    // Right edge of the last button on the left, so that the release line starts after the Open
    // pill when there is one.
    float last_right = main.right;
    // While an update waits, the installed version gets an Open pill of its own. Without an
    // install record the label carries no version.
    if (st == AppStatus::UpdateAvailable) {
        const InstalledApp* record = app.installed_app(entry.id);
        const std::string label = std::string(app.t("Open")) + " " + (record ? record->version : std::string());
        const ui::Rect open{main.right + 14, buttons_y, main.right + 14 + 130, buttons_y + 46};
        if (pill(app_widget_id("hero-open", entry.id), open, label, false, true, palette).clicked)
            app.actions.push_back(action::Open{entry.id});
        last_right = open.right;
    }
    const ui::Rect more{card.right - pad - 46, buttons_y, card.right - pad, buttons_y + 46};
    more_button(app, more, entry);
    // The text starts 18 px after the buttons and ends 12 px before the menu button, so a gap of
    // 140 px passes the test and leaves 110 px. Anything tighter than 134 px shows no release
    // line.
    if (more.left - (last_right + 14) > 120) {
        const float lx = last_right + 18;
        draw_elided(painter, lx, buttons_y + 14, release_line(app, entry), proportional_font(13), palette.text_dim,
                    more.left - 12 - lx);
    }
    ui::end_group();
}

// [SECTION] The side cards and the grid

void draw_side_card(LauncherApp& app, const AppEntry& entry, const ui::Rect& cell) {
    const Palette& palette = app.palette;
    ImDrawList* painter = ImGui::GetWindowDrawList();
    glass(painter, cell, 22, palette, pointer_in(cell));
    if (list_ring_on(app, entry.id)) draw_focus_ring(app, cell, 22);
    begin_app_item(app, entry, cell, ui::Role::ListItem);
    // Submitted before the buttons, so they take their own clicks. The large card is already drawn
    // by now, so the newly featured app appears there on the next frame.
    if (ui::interact(app_widget_id("card", entry.id), cell).clicked) app.featured = entry.id;

    const float inset = 18;
    const float text_w = ui::width(cell) - 2 * inset;
    const float x = cell.left + inset;
    draw_icon(painter, ui::rect_at({x, cell.top + inset}, {46, 46}), entry);
    draw_status_caption(painter, app, entry, status(app, entry), cell.right - inset, cell.top + 28,
                        Anchor::right_center(), 9.5f, 1.4f);
    // A name without an accent part shows whole.
    const auto [base, accent] = entry.name_parts();
    draw_elided(painter, x, cell.top + 78, accent.empty() ? base : accent, bold_font(17), palette.text, text_w);
    draw_elided(painter, x, cell.top + 102, entry.tagline, proportional_font(13), palette.text_dim, text_w);

    const float buttons_y = cell.bottom - 52;
    // This holds only for cells taller than 216 px, so cards at the minimum height show no
    // headline.
    if (buttons_y - (cell.top + 128) > 36)
        draw_wrapped(painter, x, cell.top + 128, entry.headline, proportional_font(13), palette.text_faint, text_w, 2);
    const ui::Rect more{cell.right - inset - 34, buttons_y, cell.right - inset, buttons_y + 34};
    // The main button takes the width left of the menu button, so both stay inside the inset at
    // any cell width.
    main_button(app, app_widget_id("card-main", entry.id), {x, buttons_y, more.left - 8, buttons_y + 34}, entry, false);
    more_button(app, more, entry);
    ui::end_group();
}

void draw_list_tile(LauncherApp& app, const ui::Rect& cell) {
    const Palette& palette = app.palette;
    ImDrawList* painter = ImGui::GetWindowDrawList();
    const ui::Response r = ui::interact(ImGui::GetID("show-as-list"), cell);
    ui::tab_stop(ImGui::GetID("show-as-list"), cell, ui::StopKind::Control, 22);
    ui::expose({.id = ImGui::GetID("show-as-list"),
                .role = ui::Role::Button,
                .name = std::string(app.t("Show apps as a table")),
                .bounds = cell});
    // In high contrast the border colour does not change on hover; only the label and the lines
    // do.
    const Color stroke = palette.high_contrast ? palette.border
                         : palette.dark
                             ? (r.hovered ? from_premultiplied(80, 80, 80, 80) : from_premultiplied(45, 45, 45, 45))
                             : (r.hovered ? from_premultiplied(0, 0, 0, 60) : from_premultiplied(0, 0, 0, 30));
    painter->AddRect(ui::min(cell), ui::max(cell), stroke, 22);
    hover_text(r.hovered, app.t("Show apps as a table"));

    const Color color = r.hovered ? palette.text : palette.text_dim;
    const ImVec2 c = ui::center(cell);
    const ui::Rect label =
        draw_text(painter, c.x - 12, c.y, Anchor::center(), app.t("Show as list"), proportional_font(14), color);
    // The list glyph is placed from the label's measured right edge, so it follows translations of
    // any length.
    const float gx = label.right + 14;
    for (const float dy : {-5.0f, 0.0f, 5.0f}) painter->AddLine({gx - 7, c.y + dy}, {gx + 7, c.y + dy}, color, 1.5f);

    if (r.clicked) set_view(app, View::Table);
}

// The other apps in a scrolling grid, with the "Show as list" tile where a cell is free.
void draw_side_grid(LauncherApp& app, const std::vector<const AppEntry*>& apps, const ui::Rect& region) {
    const float rw = ui::width(region), rh = ui::height(region);
    const int columns = rw > 500 ? 2 : 1;
    // The tile fills the gap that an odd count leaves in two columns: three apps make four cells.
    // In one column no cell is free, so it shows only when there are no other apps. An empty list
    // therefore still has one cell, and the row count never reaches zero.
    const bool tile = apps.empty() || (columns == 2 && apps.size() % 2 == 1);
    const int cells = int(apps.size()) + (tile ? 1 : 0);
    const int rows = (cells + columns - 1) / columns;
    const float cw = std::floor((rw - kGap * float(columns - 1)) / float(columns));
    const float ch = std::max(std::floor((rh - kGap * float(rows - 1)) / float(rows)), kMinCellHeight);
    const float content_h = float(rows) * ch + kGap * float(rows - 1);

    // The scroll bar, when there is one, sits in the margin right of the cards.
    const float bar = content_h > rh ? ImGui::GetStyle().ScrollbarSize + 4 : 0;
    ImGui::SetCursorScreenPos(ui::min(region));
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, {0, 0});
    // The child is widened by the scroll bar's room, so the bar does not cover the cards. The zero
    // padding is read when the child begins and is popped at once, so it does not reach anything
    // opened inside.
    const bool shown = ImGui::BeginChild("side-grid", {rw + bar, rh}, false, ImGuiWindowFlags_NoBackground);
    ImGui::PopStyleVar();
    if (shown) {
        // Brings the keyboard's app into view with the smallest movement: a row above aligns to
        // the top, a row below to the bottom. The featured app is not in this list, so it leaves
        // the scroll alone. The new position applies from the next frame.
        if (app.scroll_to_focus && app.focused) {
            const auto at =
                std::find_if(apps.begin(), apps.end(), [&](const AppEntry* e) { return e->id == *app.focused; });
            if (at != apps.end()) {
                // The integer division turns an index into its row: index 5 in two columns is row
                // 2.
                const float top = float((at - apps.begin()) / columns) * (ch + kGap);
                const float scroll = ImGui::GetScrollY();
                if (top < scroll) ImGui::SetScrollY(top);
                else if (top + ch > scroll + rh)
                    ImGui::SetScrollY(top + ch - rh);
            }
        }
        const ImVec2 origin = ImGui::GetCursorScreenPos();  // scrolled
        const float view_top = region.top, view_bottom = region.bottom;
        for (int i = 0; i < cells; ++i) {
            const int row = i / columns, col = i % columns;
            const ui::Rect cell =
                ui::rect_at({origin.x + float(col) * (cw + kGap), origin.y + float(row) * (ch + kGap)}, {cw, ch});
            // Cells wholly out of view are skipped, so they have no widgets, tab stops or screen
            // reader items until they are scrolled in.
            if (cell.bottom <= view_top || cell.top >= view_bottom) continue;
            if (std::size_t(i) < apps.size()) draw_side_card(app, *apps[std::size_t(i)], cell);
            else
                draw_list_tile(app, cell);
        }
        ImGui::SetCursorScreenPos(origin);
        // One item of the full height sets the scroll range, which would otherwise depend on the
        // cells that happened to be drawn.
        ImGui::Dummy({rw, content_h});
    }
    // Dear ImGui needs EndChild even when BeginChild returned false, so it stays outside the
    // condition.
    ImGui::EndChild();
}

// [SECTION] The dock

// Which icons a dock too wide for the window shows: a window of `shown` icons from
// `first`, moved by the arrows and the wheel, and kept on the featured app when
// that changes.
struct DockWindow {
    int first = 0;
    // Number of icons drawn: all of them when they fit, otherwise at least one.
    int shown = 0;
    bool overflow = false;
};

constexpr float kDockArrow = 30;  // each end of a dock that overflows

DockWindow dock_window(const std::vector<const AppEntry*>& apps, const std::string& featured, float max_width) {
    const int n = int(apps.size());
    DockWindow d{0, n, false};
    // The width is 28 of padding, 48 for each icon and 12 between icons, so ten icons need 616 px.
    // draw_dock repeats this sum, and the two must stay equal.
    if (28 + 48 * float(n) + 12 * float(n - 1) <= max_width) return d;
    d.overflow = true;
    // Each icon takes 60 px with its gap, and the added 12 makes up for the gap the last one
    // lacks. With 500 px, 424 / 60 gives 7 icons, and that dock is 496 px wide with its arrows.
    d.shown = std::clamp(int((max_width - 28 - 2 * kDockArrow + 12) / 60), 1, n);
    // The position lives in the current window's storage between frames. The keys depend on the
    // window and ID stack, so scroll_dock must run in the same scope to reach the same value.
    ImGuiStorage* storage = ImGui::GetStateStorage();
    const ImGuiID first_key = ImGui::GetID("dock-first"), featured_key = ImGui::GetID("dock-featured");
    d.first = storage->GetInt(first_key, 0);
    const auto featured_hash = int(ImHashData(featured.data(), featured.size()));
    // The dock follows the featured app only when that app changes. Doing so every frame would
    // undo the user's scrolling whenever the featured icon was out of view.
    if (storage->GetInt(featured_key, 0) != featured_hash) {
        storage->SetInt(featured_key, featured_hash);
        const auto at = std::find_if(apps.begin(), apps.end(), [&](const AppEntry* e) { return e->id == featured; });
        const int index = int(at - apps.begin());
        // An id that is not found gives index n and leaves the position as it was. Otherwise the
        // window moves just far enough: with 7 shown from 0, index 9 moves the start to 3.
        if (index < n) {
            if (index < d.first) d.first = index;
            if (index >= d.first + d.shown) d.first = index - d.shown + 1;
        }
    }
    // The stored value may lie past the end, after paging forward or when the list got shorter.
    // With 10 apps and 7 shown, a stored 7 becomes 3.
    d.first = std::clamp(d.first, 0, n - d.shown);
    storage->SetInt(first_key, d.first);
    return d;
}

// Only the lower bound is applied here, because dock_window applies the upper one when it next
// reads the value. The icons therefore move on the following frame.
void scroll_dock(int to) { ImGui::GetStateStorage()->SetInt(ImGui::GetID("dock-first"), std::max(to, 0)); }

// A chevron button at one end of an overflowing dock; `step` -1 pages back, 1 forward.
void dock_arrow(const LauncherApp& app, const ui::Rect& rect, int step, const DockWindow& d, int n) {
    const bool enabled = step < 0 ? d.first > 0 : d.first + d.shown < n;
    const ImGuiID id = ImGui::GetID(step < 0 ? "dock-back" : "dock-forward");
    const ui::Response r = ui::interact(id, rect);
    // An arrow with nowhere to go leaves the tab order but is still announced, as disabled.
    if (enabled) ui::tab_stop(id, rect);
    ui::expose({.id = id,
                .role = ui::Role::Button,
                .name = std::string(app.t(step < 0 ? "Previous apps" : "More apps")),
                .bounds = rect,
                .states = enabled ? 0u : ui::state::kDisabled});
    const Palette& p = app.palette;
    const Color color = !enabled ? p.text_faint : r.hovered ? p.text : p.text_dim;
    const ImVec2 c = ui::center(rect);
    // The tip lies at c.x - dx, so the sign alone turns the chevron left or right.
    const float dx = step < 0 ? 3.0f : -3.0f;
    ImDrawList* painter = ImGui::GetWindowDrawList();
    painter->AddLine({c.x + dx, c.y - 6}, {c.x - dx, c.y}, color, 1.6f);
    painter->AddLine({c.x - dx, c.y}, {c.x + dx, c.y + 6}, color, 1.6f);
    if (enabled) {
        if (r.hovered) ImGui::SetMouseCursor(ImGuiMouseCursor_Hand);
        hover_text(r.hovered, app.t(step < 0 ? "Previous apps" : "More apps"));
        // Moves by a whole page. From 5 with 7 shown, going back gives -2, which scroll_dock
        // raises to 0.
        if (r.clicked) scroll_dock(d.first + step * d.shown);
    }
}

void draw_dock(LauncherApp& app, const std::vector<const AppEntry*>& apps, const std::string& featured,
               const ui::Rect& area, float band_top) {
    const Palette& palette = app.palette;
    ImDrawList* painter = ImGui::GetWindowDrawList();
    const DockWindow d = dock_window(apps, featured, ui::width(area) - 56);
    const float n = float(d.shown);
    const float ends = d.overflow ? kDockArrow : 0;
    const float w = 28 + 48 * n + 12 * (n - 1) + 2 * ends;
    const float cx = (area.left + area.right) / 2;
    // The band is 92 px high, so the 70 px dock sits 5 px below its top and 17 px above the bottom
    // of the area.
    const float cy = (band_top + area.bottom) / 2 - 6;
    const ui::Rect dock{std::round(cx - w / 2), cy - 35, std::round(cx - w / 2) + w, cy + 35};
    glass(painter, dock, 22, palette, false);
    if (d.overflow) {
        dock_arrow(app, {dock.left + 6, dock.top + 10, dock.left + 6 + kDockArrow, dock.bottom - 10}, -1, d,
                   int(apps.size()));
        dock_arrow(app, {dock.right - 6 - kDockArrow, dock.top + 10, dock.right - 6, dock.bottom - 10}, 1, d,
                   int(apps.size()));
        // The wheel over the dock moves it an icon at a time.
        const ImGuiIO& io = ImGui::GetIO();
        // Horizontal movement wins when there is any. Its sign is turned, so a positive horizontal
        // or a negative vertical value moves one icon forward.
        const float wheel = io.MouseWheelH != 0 ? -io.MouseWheelH : io.MouseWheel;
        if (wheel != 0 && pointer_in(dock)) scroll_dock(d.first + (wheel < 0 ? 1 : -1));
    }

    const Color dot = palette.dark ? rgba(255, 255, 255) : rgba(20, 20, 24);
    for (int k = 0; k < d.shown; ++k) {
        const AppEntry& entry = *apps[std::size_t(d.first + k)];
        // The slot that senses the pointer stays still while the icon lifts. If it rose too, a
        // pointer at its lower edge would lose it and the icon would flicker.
        const ui::Rect slot = ui::rect_at({dock.left + ends + 14 + 60 * float(k), dock.top + 9}, {48, 48});
        const ui::Response r = ui::interact(app_widget_id("dock", entry.id), slot);
        const float lift = entry.id == featured ? 6 : r.hovered ? 3 : 0;
        const ui::Rect icon{slot.left, slot.top - lift, slot.right, slot.bottom - lift};
        draw_icon(painter, icon, entry);
        const AppStatus st = status(app, entry);
        if (installed_status(st)) painter->AddCircleFilled({(icon.left + icon.right) / 2, icon.bottom + 6}, 2.4f, dot);

        hover_text(r.hovered, entry.name);
        if (r.hovered) ImGui::SetMouseCursor(ImGuiMouseCursor_Hand);
        // Tested before the single click, so that a double-click opens an installed app. For one
        // that is not installed, it falls through to the click branch.
        if (r.double_clicked && installed_status(st)) app.actions.push_back(action::Open{entry.id});
        else if (r.clicked)
            app.featured = entry.id;
    }
}

}  // namespace

// [SECTION] draw_cards

void draw_cards(LauncherApp& app, const ui::Rect& area) {
    const std::vector<std::string>& ids = visible_ids(app);
    if (ids.empty()) {
        const ImVec2 c = ui::center(area);
        draw_caps(ImGui::GetWindowDrawList(), c.x, c.y, Anchor::center(), app.t("No apps match"), 11,
                  app.palette.text_dim, 1.8f);
        return;
    }
    const std::vector<const AppEntry*>& apps = visible_entries(app);
    if (apps.empty()) return;

    // A featured app that the current filter hides is replaced by the first visible one for
    // drawing only. app.featured is not changed, so the choice returns with the filter cleared.
    const bool featured_visible = app.featured && std::find(ids.begin(), ids.end(), *app.featured) != ids.end();
    // A copy, because a click in the grid can change app.featured before the dock is drawn with
    // this value.
    const std::string featured = featured_visible ? *app.featured : apps.front()->id;

    const float x0 = area.left + 28, y0 = area.top + 14;
    const float w = area.right - 28 - x0;
    const float band_top = area.bottom - 92;  // the dock's band below it
    // Wide areas put the large card beside the grid, narrow ones above it. At 1000 px the card
    // takes 540 and the grid 440, which is one column; two need more than about 1130 px.
    const bool wide = w >= 900;
    const ui::Rect card = wide ? ui::Rect{x0, y0, x0 + std::floor(0.54f * w), band_top}
                               : ui::Rect{x0, y0, x0 + w, y0 + std::min(band_top - y0, 300.0f)};

    std::vector<const AppEntry*> others;
    const AppEntry* hero = nullptr;
    for (const AppEntry* entry : apps) {
        if (entry->id == featured && !hero) hero = entry;
        else
            others.push_back(entry);
    }
    // Without a match among the entries, the first app stands in, which is why an empty list
    // returned earlier.
    draw_hero(app, hero ? *hero : *apps.front(), card);

    const ui::Rect region = wide ? ui::Rect{card.right + 20, y0, area.right - 28, band_top}
                                 : ui::Rect{x0, card.bottom + 16, area.right - 28, band_top};
    // In a low window the grid is left out, and its apps can still be reached through the dock.
    if (ui::height(region) > 60) draw_side_grid(app, others, region);

    draw_dock(app, apps, featured, area, band_top);
}

}  // namespace ov
