/*
 * Draws a fixed header and, below it, a scrolling child window in which just the rows in view are
 * laid out. Header and rows take their columns from the same fractions of the same width, which
 * keeps them aligned. Each row turns its app's status into a button and an action; row clicks are
 * queued in app.actions, while a header click changes the sort settings at once. The scroll
 * position is kept by ImGui, and the arrow keys reach it through app.focused and
 * app.scroll_to_focus.
 */
#include "views/table_view.h"

#include <imgui.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/launcher_app.h"
#include "engine/list_model.h"
#include "engine/settings_edits.h"
#include "i18n/dates.h"
#include "look/app_icon.h"
#include "look/fonts.h"
#include "look/primitives.h"
#include "store/values.h"
#include "ui/focus.h"
#include "views/buttons.h"
#include "views/keyboard.h"
#include "views/view_common.h"

namespace ov {
namespace {

constexpr float kTopGap = 12;
constexpr float kSideGap = 20;
constexpr float kHeaderHeight = 34;
// Row 2 covers 112 to 169 and row 3 starts at 168, so their borders fall on the same point.
constexpr float kRowStep = 56;  // rows are 57 high and share their 1-point border
constexpr float kRowHeight = 57;
constexpr float kScrollbar = 12;  // in the right margin, beside the rows
constexpr float kScrollbarGap = 4;

// Column starts as fractions of the table's width.
constexpr float kStatusAt = 0.38f;
constexpr float kReleasedAt = 0.60f;
constexpr float kAuthorAt = 0.74f;
constexpr float kActionsAt = 0.88f;

struct Column {
    // The untranslated text: it is looked up for display and also hashed into the cell's id, which
    // therefore stays the same in every language.
    std::string_view label;
    SortKey key;
    // Fractions of the table's width; each column ends where the next starts, so the header has no
    // dead strips between its cells.
    float from, to;
};

constexpr std::array<Column, 4> kColumns{{
    {"App", SortKey::NameAz, 0, kStatusAt},
    {"Status", SortKey::Status, kStatusAt, kReleasedAt},
    {"Released", SortKey::Released, kReleasedAt, kAuthorAt},
    {"Author", SortKey::Author, kAuthorAt, kActionsAt},
}};

void hover_text(const ui::Response& r, std::string_view text) {
    // The length is passed along because a string_view need not end in a null character.
    if (r.hovered) ImGui::SetTooltip("%.*s", int(text.size()), text.data());
}

void draw_header(LauncherApp& app, const ui::Rect& header) {
    const Palette& p = app.palette;
    ImDrawList* painter = ImGui::GetWindowDrawList();
    painter->AddRectFilled(ui::min(header), ui::max(header), p.bg_faint);
    painter->AddRect(ui::min(header), ui::max(header), p.line);

    const float w = ui::width(header);
    const float mid = (header.top + header.bottom) / 2;
    for (const Column& column : kColumns) {
        const ui::Rect cell{header.left + column.from * w, header.top, header.left + column.to * w, header.bottom};
        const ImGuiID id = ImGui::GetID(column.label.data(), column.label.data() + column.label.size());
        const ui::Response r = ui::interact(id, cell);
        ui::tab_stop(id, {cell.left + 3, cell.top + 3, cell.right - 3, cell.bottom - 3});
        const bool active = column_active(app.settings, column.key);
        hover_text(r, app.t(active ? "Click to reverse the order" : "Click to sort by this column"));

        std::string label(app.t(column.label));
        std::uint32_t sort_state = 0;
        if (active) {
            // The name column has a sort key for each direction; the other columns share one
            // descending flag.
            const bool down =
                column.key == SortKey::NameAz ? app.settings.sort == SortKey::NameZa : app.settings.sort_descending;
            sort_state = down ? ui::state::kSortedDown : ui::state::kSortedUp;
        }
        ui::expose({.id = id, .role = ui::Role::ColumnHeader, .name = label, .bounds = cell, .states = sort_state});
        // Added after the header is exposed, which reports the direction as a state instead of as
        // part of the name.
        if (active) label += sort_state == ui::state::kSortedDown ? " \u2193" : " \u2191";
        draw_caps(painter, cell.left + 14, mid, Anchor::left_center(), label, 10, active ? p.text : p.text_dim, 1.6f);

        // Handled after the cell is painted, so its arrow shows the new order from the next frame.
        if (r.clicked) sort_by_column(app, column.key);
    }
}

struct RowButton {
    std::string_view label;
    ButtonKind kind = ButtonKind::Outline;
    bool enabled = true;
};

// Chooses the look from the status alone. Keep its cases in step with row_action, or a button
// would do something other than what its label says.
RowButton row_button(AppStatus status) {
    switch (status) {
        case AppStatus::Available: return {"Install"};
        case AppStatus::UpToDate: return {"Open"};
        case AppStatus::UpdateAvailable: return {"Update", ButtonKind::Solid};
        case AppStatus::Busy: return {"Cancel"};
        case AppStatus::ComingSoon: return {"Coming soon", ButtonKind::Outline, false};
    }
    return {};
}

// An empty result means the status has nothing to run, which matches the disabled button for
// ComingSoon.
std::optional<Action> row_action(AppStatus status, const std::string& id) {
    switch (status) {
        case AppStatus::Available: return action::Install{id, std::nullopt};
        case AppStatus::UpToDate: return action::Open{id};
        case AppStatus::UpdateAvailable: return action::Update{id};
        case AppStatus::Busy: return action::Cancel{id};
        case AppStatus::ComingSoon: return std::nullopt;
    }
    return std::nullopt;
}

void draw_row(LauncherApp& app, const AppEntry& entry, const ui::Rect& row, bool window_hovered) {
    const Palette& p = app.palette;
    ImDrawList* painter = ImGui::GetWindowDrawList();
    // Ids such as "row" and "main" repeat in each row; the app's id on the stack keeps them apart.
    ImGui::PushID(entry.id.data(), entry.id.data() + entry.id.size());

    // The row stays lit while the pointer is over one of its buttons.
    const ui::Response r = ui::interact(ImGui::GetID("row"), row);
    // Plain geometry ignores what covers the table, so window_hovered keeps rows unlit under a
    // popup.
    const bool lit = window_hovered && ui::contains(row, ImGui::GetIO().MousePos);
    painter->AddRectFilled(ui::min(row), ui::max(row), lit ? p.bg_hover : p.bg);
    painter->AddRect(ui::min(row), ui::max(row), p.line);
    // draw_focus_ring grows its rectangle by 3, so it gets one that is 3 smaller and the ring
    // lands on the row's own border.
    if (list_ring_on(app, entry.id))
        draw_focus_ring(app, {row.left + 3, row.top + 3, row.right - 3, row.bottom - 3}, 0);
    // Opens a group that ui::end_group closes below. An early return in between would leave both
    // the group and the pushed id open.
    begin_app_item(app, entry, row, ui::Role::Row);
    if (r.clicked) app.actions.push_back(action::ShowDetails{entry.id});

    const float w = ui::width(row);
    // The row's odd height puts its middle on a half point; rounding gives the icon and text whole
    // offsets. A row from 100 to 157 has its middle at 129, not 128.5.
    const float mid = std::round((row.top + row.bottom) / 2);
    const auto column_x = [&](float at) { return row.left + at * w; };

    // App: icon, name, tagline.
    const ImVec2 icon{row.left + 30, mid};
    app_icon(painter, {icon.x - 16, icon.y - 16, icon.x + 16, icon.y + 16}, brand_color(entry), entry.initials(),
             entry.glyph);
    const float text_x = icon.x + 16 + 12;
    // The name stays in its column.
    draw_app_name(painter, p, entry, text_x, mid - 9, column_x(kStatusAt) - 12, bold_font(16), lit);
    // Ends at the same x as the name above it. In a table 1000 wide the text starts 58 in and may
    // be 380 - 12 - 58 = 310 long.
    draw_elided(painter, text_x, mid + 2, entry.tagline, proportional_font(12.5f), p.text_dim,
                column_x(kStatusAt) - 12 - text_x);

    // Status, release date, publisher.
    const AppStatus st = status(app, entry);
    const float status_x = column_x(kStatusAt);
    draw_elided(painter, status_x + 14, mid - 9, status_text(app, entry, st), proportional_font(13),
                st == AppStatus::UpdateAvailable ? p.amber : p.text_dim, (kReleasedAt - kStatusAt) * w - 20);
    if (const Release* latest = app.latest(entry)) {
        // An app without a release, or with a date that does not parse, leaves this cell blank.
        if (const auto date = parse_date(latest->date)) {
            // On the same line as the status and the author beside it.
            draw_text(painter, column_x(kReleasedAt) + 14, mid - 9, Anchor::left_top(),
                      format_date(app.spanish, date->year, date->month, date->day), proportional_font(13), p.text_dim);
        }
    }
    // Actions: the main button, then "more" at the right. In a narrow window the
    // button reaches into the author column, which then ends before it.
    const ui::Rect more{row.right - 12 - 34, mid - 15, row.right - 12, mid + 15};
    const float button_right = more.left - 8;
    // Keeps the button at least 70 wide. At a width of 1000 the column would start it at 886, but
    // its right edge is 946, so it starts at 876. At 1200 the column's 1062 already leaves 84.
    const float button_left = std::min(column_x(kActionsAt) + 6, button_right - 70);
    const float author_x = column_x(kAuthorAt) + 14;
    // The author gets the smaller of the column and the space before the button: at 1000 wide, the
    // column allows 120 but the button leaves 876 - 8 - 754 = 114.
    draw_elided(painter, author_x, mid - 9, entry.publisher, proportional_font(13), p.text_dim,
                std::min((kActionsAt - kAuthorAt) * w - 20, button_left - 8 - author_x));
    // A feed past its expires: its installs and updates wait, and the button says why (in
    // the row's narrow button, briefly).
    const bool paused = (st == AppStatus::Available || st == AppStatus::UpdateAvailable) && paused_by_feed(app, entry);
    const RowButton look = paused ? RowButton{"Feed expired", ButtonKind::Outline, false} : row_button(st);
    const ui::Response pressed = button(ImGui::GetID("main"), {button_left, mid - 15, button_right, mid + 15},
                                        app.t(look.label), look.kind, p, look.enabled);
    // row_action looks only at the status and would still return an install or update for a paused
    // row, so the pause is tested here too.
    if (pressed.clicked && !paused) {
        if (auto a = row_action(st, entry.id)) app.actions.push_back(std::move(*a));
    }
    more_button(app, more, entry);
    ui::end_group();

    ImGui::PopID();
}

}  // namespace

void draw_table(LauncherApp& app, const ui::Rect& area) {
    const ui::Rect header{area.left + kSideGap, area.top + kTopGap, area.right - kSideGap,
                          area.top + kTopGap + kHeaderHeight};
    draw_header(app, header);

    // Asked for after the header is drawn, since a click there may have changed the order. The ids
    // and entries are read by the same index, so the two lists must match in length and order.
    const std::vector<std::string>& ids = visible_ids(app);
    const std::vector<const AppEntry*>& entries = visible_entries(app);
    // The body starts on the header's bottom line so the two borders coincide.
    const float body_top = header.bottom - 1;
    // The extra 16 points for the scrollbar and its gap fit in the side margin of 20, leaving the
    // rows as wide as the header.
    const ImVec2 body_size{ui::width(header) + kScrollbarGap + kScrollbar, area.bottom - body_top};
    // ImGui reads a zero or negative child size as "fill what is left", so a window too small for
    // the body has to stop here.
    if (body_size.x <= 0 || body_size.y <= 0) return;

    ImGui::SetCursorScreenPos({header.left, body_top});
    ImGui::PushStyleVar(ImGuiStyleVar_ScrollbarSize, kScrollbar);
    ImGui::PushStyleColor(ImGuiCol_ScrollbarBg, 0u);
    ImGui::BeginChild("##table-body", body_size, false);
    // The scrollbar's style is used as the child begins, so it can be dropped before the rows are
    // drawn.
    ImGui::PopStyleColor();
    ImGui::PopStyleVar();

    const ImVec2 origin = ImGui::GetCursorScreenPos();  // moves up as the body scrolls
    const float w = ui::width(header);
    if (ids.empty()) {
        draw_caps(ImGui::GetWindowDrawList(), header.left + w / 2, origin.y + 50, {Align::Center, Align::Start},
                  app.t("No apps match"), 11, app.palette.text_faint, 1.8f);
    }

    const float view_height = ImGui::GetWindowHeight();
    if (app.scroll_to_focus && app.focused) {
        if (const auto at = std::find(ids.begin(), ids.end(), *app.focused); at != ids.end()) {
            // Scrolls just far enough to show the whole row. With a view 400 high at scroll 0, row
            // 10 runs from 560 to 617, so the scroll becomes 217; a row above the view goes to its
            // top.
            const float top = kRowStep * float(at - ids.begin());
            if (top < ImGui::GetScrollY()) ImGui::SetScrollY(top);
            else if (top + kRowHeight > ImGui::GetScrollY() + view_height)
                ImGui::SetScrollY(top + kRowHeight - view_height);
        }
    }
    // SetScrollY takes effect when the child next begins, so this is still the offset that origin
    // was placed with. Choosing rows by the new one would leave part of the view empty for a
    // frame.
    const float scroll = ImGui::GetScrollY();
    // Rows light up under the pointer even while the search entry keeps the keyboard.
    const bool window_hovered = ImGui::IsWindowHovered(ImGuiHoveredFlags_AllowWhenBlockedByActiveItem);
    const auto count = std::ptrdiff_t(ids.size());
    // A cheap lower bound, at times one row early. At scroll 300 it gives 4; row 4 ends at 281 and
    // is skipped below, so drawing starts with row 5. Near the top the value is negative and is
    // held to 0.
    const auto first = std::clamp<std::ptrdiff_t>(std::ptrdiff_t((scroll - kRowHeight) / kRowStep), 0, count);
    for (std::ptrdiff_t i = first; i < count; ++i) {
        const float top = kRowStep * float(i);
        if (top >= scroll + view_height) break;
        if (top + kRowHeight <= scroll) continue;
        const AppEntry* entry = entries[std::size_t(i)];
        draw_row(app, *entry, {header.left, origin.y + top, header.left + w, origin.y + top + kRowHeight},
                 window_hovered);
    }

    // The content's height sets the scroll range.
    ImGui::SetCursorScreenPos(origin);
    // The rows are placed by hand, so this one item tells ImGui how tall they are. The last row
    // ends at 56 * count + 1, which leaves 23 points free below it.
    ImGui::Dummy({1, kRowStep * float(count) + 24});
    // Needed whatever BeginChild returned, unlike the end calls of popups.
    ImGui::EndChild();
}

}  // namespace ov
