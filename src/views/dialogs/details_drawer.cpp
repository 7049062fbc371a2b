// The details drawer: everything the catalog knows about one app, in a panel
// over the right side of the window.
//
// Index, in file order (search for "[SECTION]"):
//   Sizes and the body's small parts
//   Header, status and buttons
//   Notes, description, pictures and features
//   Releases, platforms and website
//   The drawer's header and body
//   draw_details

#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <string>
#include <string_view>
#include <utility>

#include "engine/controls.h"
#include "engine/launcher_app.h"
#include "engine/list_model.h"
#include "i18n/dates.h"
#include "i18n/translate.h"
#include "look/app_icon.h"
#include "look/fonts.h"
#include "look/primitives.h"
#include "store/values.h"
#include "ui/access.h"
#include "ui/focus.h"
#include "views/buttons.h"
#include "views/dialogs/modal.h"
#include "views/dialogs/section.h"
#include "views/dialogs/shot.h"
#include "views/view_common.h"
#include "views/views.h"

namespace ov {
namespace {

// [SECTION] Sizes and the body's small parts

constexpr float kTop = 48;  // the title bar stays uncovered
// Reached once the window is 640 points wide, since draw_details keeps 40 points free on the left:
// a 500-point window gets a 460-point drawer.
constexpr float kMaxWidth = 600;
constexpr float kHeaderHeight = 44;
constexpr float kHeaderButton = 44;

// What the body's parts share: the content column and the app shown.
struct Body {
    LauncherApp& app;
    // Held by reference, like the app and the palette, so a Body is built anew in each frame and
    // must not be kept past it.
    const AppEntry& entry;
    const Palette& palette;
    ImDrawList* painter;
    float x;      // left edge of the content
    float width;  // content width
    // The app's own text colour from app_ink, worked out once for the version caption, the feature
    // numbers and the latest release's heading.
    Color ink;
};

// Reserves `height` points of the column and returns their top.
float take(const Body& b, float height) {
    // The column has no layout object: ImGui's cursor is the running position. body() sets the
    // item spacing to zero, so the cursor moves by exactly `height` and gaps exist only where a
    // part calls take for them.
    const float top = ImGui::GetCursorScreenPos().y;
    ImGui::SetCursorScreenPos({b.x, top});
    ImGui::Dummy({b.width, height});
    return top;
}

void hover_text(const ui::Response& r, std::string_view text) {
    // The "%s" keeps a percent sign in catalog text from being read as a format, and the copy
    // supplies the terminating zero that a string_view may lack.
    if (r.hovered && !text.empty()) ImGui::SetTooltip("%s", std::string(text).c_str());
}

void pointing_hand(const ui::Response& r) {
    if (r.hovered) ImGui::SetMouseCursor(ImGuiMouseCursor_Hand);
}

// The rows, `row_height` high from `top`, that reach the body's visible part:
// (first, count). One more row on each side takes in characters that reach
// past their own row.
std::pair<std::size_t, std::size_t> rows_in_view(const Body& b, float top, float row_height) {
    // Written as a negation so that a NaN height is caught along with zero and negative ones; the
    // division is then skipped and every row counts as in view.
    if (!(row_height > 0)) return {0, std::numeric_limits<std::size_t>::max()};
    // With the text at 100, rows of 20 and a visible part from 300 to 500, first is 10 - 1 = 9 and
    // end is 20 + 1 = 21, so the result is (9, 12).
    const float first = std::floor((b.painter->GetClipRectMin().y - top) / row_height) - 1;
    const float end = std::ceil((b.painter->GetClipRectMax().y - top) / row_height) + 1;
    // An end at or below zero means the text starts below the visible part; an end not past first
    // means that the visible part has no height to show.
    if (end <= 0 || end <= first) return {0, 0};
    // Clamped before the conversion, because turning a negative float into an unsigned integer is
    // undefined.
    const std::size_t from = first > 0 ? std::size_t(first) : 0;
    return {from, std::size_t(end) - from};
}

// Wrapped text from `indent` points into the column; nothing for an empty text.
// Only the rows in view are built and painted: the rest are only counted.
float paragraph(const Body& b, std::string_view text, ui::FontId font, Color colour, float indent = 0) {
    if (text.empty()) return 0;
    const float top = ImGui::GetCursorScreenPos().y;
    const auto [first, count] = rows_in_view(b, top, font.size);
    // The size covers the uncounted rows too, so the column keeps its full height and the scroll
    // range stays the same wherever the view is.
    const ui::TextLayout laid = ui::layout_rows(text, {font, colour, 0}, {.max_width = b.width - indent}, first, count);
    const ImVec2 at{b.x + indent, top};
    ui::paint(b.painter, at, laid);
    const ui::Rect r = ui::rect_at(at, laid.size);
    take(b, ui::height(r));
    // The height lets a caller tell whether anything was drawn; features() drops the gap under an
    // empty title this way.
    return ui::height(r);
}

// A one-row text that reacts to the pointer like a link; true when clicked.
bool link(const Body& b, const char* id, std::string_view text, float size, Color colour) {
    // The id is hashed with the window's ID stack, so two links in the body need different id
    // strings.
    const ui::TextLayout laid =
        ui::layout({std::string(text), {proportional_font(size), colour, 0}, {.max_width = b.width}});
    const float top = take(b, laid.size.y);
    ui::paint(b.painter, {b.x, top}, laid);
    const ui::Response r = ui::interact(ImGui::GetID(id), ui::rect_at({b.x, top}, laid.size));
    ui::tab_stop(ImGui::GetID(id), r.rect);
    ui::expose({.id = ImGui::GetID(id), .role = ui::Role::Link, .name = std::string(text), .bounds = r.rect});
    pointing_hand(r);
    if (r.hovered) {
        // Half a point up from the bottom edge, so the underline stays within the space taken for
        // the row.
        const float y = top + laid.size.y - 0.5f;
        b.painter->AddLine({b.x, y}, {b.x + laid.size.x, y}, colour);
    }
    return r.clicked;
}

// [SECTION] Header, status and buttons

void header_block(const Body& b) {
    const AppEntry& e = b.entry;
    const Palette& p = b.palette;
    // The block has a fixed height, taken in one step: a 72-point icon and 4 points below it. The
    // name, badge and tagline are then placed at fixed offsets from its top and don't move the
    // cursor.
    const float top = take(b, 76);
    app_icon(b.painter, {b.x, top, b.x + 72, top + 72}, brand_color(e), e.initials(), e.glyph);

    const float x = b.x + 72 + 18;
    draw_app_name(b.painter, p, e, x, top + 18, b.x + b.width, bold_font(28), ImGui::IsWindowHovered());

    const Color by = e.kind == "community" ? p.text_dim : p.accent;
    badge(b.painter, x, top + 38, fill(b.app.t("by {name}"), {{"name", e.publisher}}), by, p.bg_faint, p.line);
    // The tagline starts 90 points into the column (icon 72, gap 18), so a width of 100 less than
    // the column ends it 10 points before the right edge.
    draw_elided(b.painter, x, top + 60, e.tagline, proportional_font(14), p.text_dim, b.width - 100);
}

// The version beside the status badge.
std::string version_caption(const LauncherApp& app, const AppEntry& e, AppStatus status) {
    // May be null for an app without a usable release; `newest` is then empty and an app that
    // isn't installed gets no caption.
    const Release* latest = app.latest(e);
    const std::string newest = latest ? latest->version : std::string();
    const InstalledApp* record = app.installed_app(e.id);
    // Not installed, the caption is the version on offer, as "v1.3". Installed, it is the recorded
    // version, as "v1.2", or both as "1.2 → 1.3" when an update waits.
    if (!record) return status == AppStatus::ComingSoon || newest.empty() ? std::string() : "v" + newest;
    if (status == AppStatus::UpdateAvailable) return record->version + " \u2192 " + newest;
    return record->version.empty() ? std::string() : "v" + record->version;
}

void status_row(const Body& b, AppStatus status) {
    const Palette& p = b.palette;
    take(b, 14);
    const float top = take(b, 26);

    std::string text;
    // Amber marks the states in which the app is not installed or not current; an up-to-date app
    // and a running job set this to false for the plain colours.
    bool warm = true;
    switch (status) {
        case AppStatus::ComingSoon: text = b.app.t("Coming soon"); break;
        case AppStatus::Available: text = b.app.t("Available to install"); break;
        case AppStatus::UpdateAvailable: text = b.app.t("Update available"); break;
        case AppStatus::UpToDate:
            text = b.app.t("Installed · up to date");
            warm = false;
            break;
        case AppStatus::Busy:
            text = job_progress(b.app, b.entry).text;
            warm = false;
            break;
    }
    const Color colour = warm ? p.amber : p.text;
    // The badge's height follows its text, so it is measured first to centre it in the 26-point
    // row: a text 12 high gives a badge of 20, placed 3 points down.
    const float badge_height = ui::layout(caps_job(text, 9.5f, colour, 1.2f)).size.y + 8;
    badge(b.painter, b.x, top + (26 - badge_height) / 2, text, colour, p.bg_faint, warm ? p.amber_line : p.line);

    draw_caps(b.painter, b.x + b.width, top + 13, Anchor::right_center(), version_caption(b.app, b.entry, status),
              10.5f, b.ink, 1.6f);
}

void button_row(const Body& b, AppStatus status) {
    LauncherApp& app = b.app;
    const std::string& id = b.entry.id;
    take(b, 10);
    const float top = take(b, 36);
    // Two buttons and the 8-point gap fit the column at any width. In a 538-point column each
    // could have 265 and is capped at 220; below 448 points they start to shrink.
    const float w = std::min((b.width - 8) / 2, 220.0f);
    const ui::Rect first{b.x, top, b.x + w, top + 36};
    const ui::Rect second{first.right + 8, top, first.right + 8 + w, top + 36};

    // An empty action means a disabled button: it is drawn as such, gets no tab stop and queues
    // nothing. Otherwise a click moves the action into app.actions, so the switch below only
    // chooses labels and actions.
    const auto show = [&](const char* key, const ui::Rect& r, std::string_view label, ButtonKind kind,
                          std::optional<Action> action) {
        const bool clicked = button(ImGui::GetID(key), r, label, kind, b.palette, action.has_value()).clicked;
        if (action) ui::tab_stop(ImGui::GetID(key), r);
        if (clicked && action) app.actions.push_back(std::move(*action));
    };
    // A feed past its expires: no install or update from it until it is renewed.
    if ((status == AppStatus::Available || status == AppStatus::UpdateAvailable) && paused_by_feed(app, b.entry)) {
        show("first", first, app.t("Paused: feed out of date"), ButtonKind::Outline, std::nullopt);
        // The pause holds back new downloads only; the version already installed can still be
        // opened.
        if (status == AppStatus::UpdateAvailable)
            show("second", second, app.t("Open"), ButtonKind::Outline, action::Open{id});
        return;
    }
    switch (status) {
        case AppStatus::ComingSoon:
            show("first", first, app.t("Coming soon"), ButtonKind::Outline, std::nullopt);
            break;
        case AppStatus::Available:
            // No version is named here, unlike the buttons in the release list, which ask for one
            // exact version.
            show("first", first, app.t("Install"), ButtonKind::Solid, action::Install{id, std::nullopt});
            break;
        case AppStatus::UpToDate:
            show("first", first, app.t("Open"), ButtonKind::Solid, action::Open{id});
            show("second", second, app.t("Uninstall…"), ButtonKind::Outline, action::AskUninstall{id});
            break;
        case AppStatus::UpdateAvailable: {
            const Release* latest = app.latest(b.entry);
            // A missing release leaves the version in the label empty instead of following a null
            // pointer.
            const std::string label = fill(app.t("Update to {v}"), {{"v", latest ? latest->version : ""}});
            show("first", first, label, ButtonKind::Solid, action::Update{id});
            show("second", second, app.t("Open"), ButtonKind::Outline, action::Open{id});
            break;
        }
        case AppStatus::Busy: show("first", first, app.t("Cancel"), ButtonKind::Outline, action::Cancel{id}); break;
    }
}

// [SECTION] Notes, description, pictures and features

void held_version(const Body& b) {
    // Keyed by app id. Without an entry the function returns before its first take, so no empty
    // gap is left under the buttons.
    const auto held = b.app.settings.versions.find(b.entry.id);
    if (held == b.app.settings.versions.end()) return;
    take(b, 8);
    const std::string text =
        fill(b.app.t("Version pinned to {version}. Click to unlock."), {{"version", held->second}});
    if (link(b, "unpin-version", text, 13, b.palette.accent)) b.app.actions.push_back(action::UnpinVersion{b.entry.id});
}

void example_note(const Body& b) {
    // One release with a download address is enough to hide the note, and so is a program named in
    // the entry.
    const bool downloads = std::any_of(b.entry.releases.begin(), b.entry.releases.end(),
                                       [](const Release& r) { return !r.download_url.empty(); });
    if (downloads || !b.entry.program.empty()) return;
    take(b, 8);
    paragraph(b, b.app.t("Example app: installs are simulated until the catalog gives a download."),
              proportional_font(12.5f), b.palette.text_faint);
}

void description(const Body& b) {
    take(b, 20);
    // An empty headline draws nothing, but the 20 points above it are still taken as the distance
    // to the block before.
    paragraph(b, b.entry.headline, bold_font(20), b.palette.text);
    if (b.entry.about.empty()) return;
    take(b, 6);
    paragraph(b, b.entry.about, proportional_font(14), b.palette.text_dim);
}

void pictures(const Body& b) {
    const auto& shots = b.entry.shots;
    if (shots.empty()) return;
    section(b.app.t("Pictures"), b.palette);
    // Whole points keep the picture edges sharp. A 538-point column gives pictures of 264 by 158
    // and rows of 194 with the 36 points below for caption and gap; five pictures need (5 + 1) / 2
    // = 3 rows, 582 points.
    const float tw = std::floor((b.width - 10) / 2);
    const float th = std::floor(0.6f * tw);
    const std::size_t rows = (shots.size() + 1) / 2;
    // The whole grid is reserved before the loop, so pictures skipped as out of view don't change
    // the scroll range.
    const float top = take(b, float(rows) * (th + 36));

    for (std::size_t i = 0; i < shots.size(); ++i) {
        const float x = b.x + float(i % 2) * (tw + 10);
        const float y = top + float(i / 2) * (th + 36);
        const ui::Rect r{x, y, x + tw, y + th};
        // The index sets the pictures' ids apart, as they share the name "shot". The ID stack can
        // be popped at once because the finished id is used from here on.
        ImGui::PushID(int(i));
        const ImGuiID id = ImGui::GetID("shot");
        ImGui::PopID();
        // Out of view it still takes its place in the tab order; the ring scrolls it in.
        ui::tab_stop(id, r, ui::StopKind::Control, 6);
        // The tested box includes the 36 points under the picture, so a cell whose caption alone
        // is in view is still drawn.
        if (!ImGui::IsRectVisible({x, y}, {x + tw, y + th + 36})) continue;
        const ui::Response response = ui::interact(id, r);
        ui::expose({.id = id, .role = ui::Role::Button, .name = shots[i].caption, .bounds = r});
        draw_shot(b.painter, r, brand_color(b.entry), i, response.hovered, b.palette);
        draw_elided(b.painter, x, r.bottom + 6, shots[i].caption, proportional_font(12.5f), b.palette.text_dim, tw);
        hover_text(response, shots[i].caption);
        pointing_hand(response);
        // The picture is named by its index in the entry's list, the same order in which the grid
        // is filled: left to right, then down.
        if (response.clicked) b.app.actions.push_back(action::ShowPicture{b.entry.id, i});
    }
}

void features(const Body& b) {
    const auto& list = b.entry.features;
    if (list.empty()) return;
    section(b.app.t("Features"), b.palette);
    for (std::size_t i = 0; i < list.size(); ++i) {
        if (i > 0) take(b, 8);
        // The number is painted here without taking space, so the title below starts at the same
        // top, indented past the number's width.
        const float top = ImGui::GetCursorScreenPos().y;
        // Room for the 20 digits of the largest 64-bit index and the final zero. The width of two
        // gives "01" and "10", and grows to "100".
        char number[24];
        std::snprintf(number, sizeof number, "%02zu", i + 1);
        // Centred on the title's first row.
        const ui::Rect n =
            draw_text(b.painter, b.x, top + (14.5f - 11) / 2, Anchor::left_top(), number, mono_font(11), b.ink);
        const float indent = ui::width(n) + 6;
        const float title = paragraph(b, list[i].title, bold_font(14.5f), b.palette.text, indent);
        if (!list[i].text.empty()) {
            // An empty title has height zero, and the text then moves up to the number's row
            // without a gap.
            if (title > 0) take(b, 3);
            paragraph(b, list[i].text, proportional_font(13.5f), b.palette.text_dim, indent);
        }
        // When title and text end above the number's bottom edge, or are both empty, the rest of
        // its height is taken so that the next feature can't overlap it.
        if (ImGui::GetCursorScreenPos().y < n.bottom) take(b, n.bottom - ImGui::GetCursorScreenPos().y);
    }
}

// [SECTION] Releases, platforms and website

// "Installed · up to date" up to its first " · ".
std::string installed_word(const LauncherApp& app) {
    const std::string_view full = app.t("Installed · up to date");
    // A translation without the separator is returned whole: find gives npos and substr then runs
    // to the end.
    return std::string(full.substr(0, full.find(" \u00B7 ")));
}

// A small flat button with plain text; true when clicked.
bool plain_button(const Body& b, const char* id, std::string_view text, std::string_view tip) {
    const ImGuiID key = ImGui::GetID(id);
    const ui::TextFormat format{proportional_font(12.5f), b.palette.text, 0};
    // Scrolled out of view (and not held) it only takes its height. The
    // outline's smoothing reaches a point past the box.
    const float height = ui::layout_rows(text, format, {}, 0, 0).size.y + 10;
    const float y = ImGui::GetCursorScreenPos().y;
    if (ImGui::IsClippedEx({b.x, y - 1, b.x + b.width, y + height + 1}, key)) {
        // Out of view it still takes its place in the tab order; the ring scrolls it in.
        ui::tab_stop(key, {b.x, y, b.x + b.width, y + height});
        take(b, height);
        return false;
    }
    const ui::TextLayout laid = ui::layout(text, format, {});
    const float top = take(b, laid.size.y + 10);
    // The box fits its label, with 10 points left and right and 5 above and below, unlike the
    // clipped case, whose stop spans the column.
    const ui::Rect r{b.x, top, b.x + laid.size.x + 20, top + laid.size.y + 10};
    const ui::Response response = ui::interact(key, r);
    ui::tab_stop(key, r);
    ui::expose({.id = key,
                .role = ui::Role::Button,
                .name = std::string(text),
                .bounds = r,
                .states = 0u,
                .description = std::string(tip)});
    if (response.hovered) b.painter->AddRectFilled(ui::min(r), ui::max(r), b.palette.bg_hover);
    b.painter->AddRect(ui::min(r), ui::max(r), b.palette.border);
    ui::paint(b.painter, {r.left + 10, r.top + 5}, laid);
    hover_text(response, tip);
    pointing_hand(response);
    return response.clicked;
}

// Writes one release from top to bottom: heading, date, install state, notes. `busy` means that a
// job runs for this app, and no install button is offered then.
void release_entry(const Body& b, const Release& r, bool first_of_list, bool busy) {
    LauncherApp& app = b.app;
    const Palette& p = b.palette;
    if (first_of_list) {
        paragraph(b, fill(app.t("{version} (latest release)"), {{"version", r.version}}), bold_font(15), b.ink);
    } else {
        paragraph(b, r.version, bold_font(15), p.text);
    }
    // A date that can't be parsed drops the whole line, its gap included.
    if (const auto date = parse_date(r.date)) {
        take(b, 2);
        const std::string when = format_date(app.spanish, date->year, date->month, date->day);
        paragraph(b, fill(app.t("Released {date}"), {{"date", when}}), proportional_font(12.5f), p.text_faint);
    }

    const InstalledApp* record = app.installed_app(b.entry.id);
    // The recorded version gets a word in place of a button. The other releases get a button,
    // unless a job runs or the app's feed is paused; in those cases neither the line nor its gap
    // appears.
    if (record && record->version == r.version) {
        take(b, 6);
        paragraph(b, installed_word(app), proportional_font(12.5f), p.text_dim);
    } else if (!busy && !paused_by_feed(app, b.entry)) {
        take(b, 6);
        const std::string label = fill(app.t("Install version {version}"), {{"version", r.version}});
        const std::string_view tip =
            first_of_list ? std::string_view() : app.t("Your files may not open in older versions.");
        // Every release uses the same button name, so the version sets the ids apart; two releases
        // of one app therefore need different version strings.
        ImGui::PushID(r.version.c_str());
        if (plain_button(b, "install-version", label, tip))
            app.actions.push_back(action::Install{b.entry.id, r.version});
        ImGui::PopID();
    }

    take(b, 6);
    if (r.notes.empty()) {
        paragraph(b, app.t("No notes were published with this release."), proportional_font(13), p.text_faint);
        return;
    }
    for (std::size_t i = 0; i < r.notes.size(); ++i) {
        if (i > 0) take(b, 2);
        paragraph(b, "\u2022  " + r.notes[i], proportional_font(13.5f), p.text_dim);
    }
}

void releases(const Body& b) {
    const bool prereleases = b.app.settings.prereleases;
    const auto& list = b.entry.releases;
    const auto shown = [prereleases](const Release& r) { return prereleases || !r.prerelease; };
    // Checked before the heading is drawn, so an app that has only hidden prereleases, or no
    // releases at all, gets no empty section.
    if (std::none_of(list.begin(), list.end(), shown)) return;
    section(b.app.t("Releases"), b.palette);
    const bool busy = b.app.job_for(b.entry.id) != nullptr;
    bool first_shown = true;
    for (std::size_t i = 0; i < list.size(); ++i) {
        if (!shown(list[i])) continue;
        if (!first_shown) take(b, 10);
        first_shown = false;
        // The position in the whole list counts here, hidden releases included: with a hidden
        // prerelease at index 0, none of the shown ones is titled as the latest. `first_shown` is
        // separate and only decides on the gap.
        release_entry(b, list[i], i == 0, busy);
    }
}

void platforms_and_website(const Body& b) {
    if (!b.entry.platforms.empty()) {
        section(b.app.t("Platforms"), b.palette);
        paragraph(b, b.entry.platforms, proportional_font(13.5f), b.palette.text_dim);
    }
    if (!b.entry.website.empty()) {
        take(b, 10);
        const std::string text = std::string(b.app.t("Website")) + " \u2197";
        if (link(b, "website", text, 13.5f, b.palette.accent))
            b.app.actions.push_back(action::OpenUrl{b.entry.website});
    }
}

// [SECTION] The drawer's header and body

void header(LauncherApp& app, ImDrawList* painter, const ui::Rect& drawer) {
    const Palette& p = app.palette;
    const float top = drawer.top;
    // Drawn on the header's last point; the buttons are one point shorter than the header, so
    // their hover fill doesn't cover it.
    hairline(painter, drawer.left, drawer.right, top + kHeaderHeight - 1, p.line);
    draw_caps(painter, drawer.left + 24, top + kHeaderHeight / 2, Anchor::left_center(), app.t("App details"), 10.5f,
              p.text_faint, 1.8f);

    struct HeaderButton {
        const char* id;
        const char* glyph;  // none: the close cross
        std::string_view tip;
        int step;  // 0: close
    };
    const HeaderButton buttons[] = {
        {"previous", "\u2039", app.t("Previous app"), -1},
        {"next", "\u203A", app.t("Next app"), 1},
        {"close", nullptr, app.t("Close (Esc)"), 0},
    };
    // The factor is the number of entries in `buttons` and has to change with it: 3 times 44 puts
    // the last button's right edge on the drawer's.
    float left = drawer.right - 3 * kHeaderButton;
    for (const HeaderButton& hb : buttons) {
        const ui::Rect r{left, top, left + kHeaderButton, top + kHeaderHeight - 1};
        // Moved on before the `continue` below, which ends the pass for a button that wasn't
        // clicked.
        left += kHeaderButton;
        const ui::Response response = ui::interact(ImGui::GetID(hb.id), r);
        ui::tab_stop(ImGui::GetID(hb.id), {r.left + 3, r.top + 3, r.right - 3, r.bottom - 3});
        ui::expose({.id = ImGui::GetID(hb.id), .role = ui::Role::Button, .name = std::string(hb.tip), .bounds = r});
        if (response.hovered) painter->AddRectFilled(ui::min(r), ui::max(r), p.bg_hover);
        const ImVec2 c = ui::center(r);
        if (hb.glyph) {
            draw_text(painter, c.x, c.y, Anchor::center(), hb.glyph, proportional_font(22), p.text);
        } else {
            painter->AddLine({c.x - 5, c.y - 5}, {c.x + 5, c.y + 5}, p.text, 1.2f);
            painter->AddLine({c.x - 5, c.y + 5}, {c.x + 5, c.y - 5}, p.text, 1.2f);
        }
        hover_text(response, hb.tip);
        if (!response.clicked) continue;
        // A step runs at once while closing is queued. The body of this frame still gets the entry
        // that draw_details looked up before the header; a change to app.details shows from the
        // next lookup.
        if (hb.step != 0) step_details(app, hb.step);
        else
            app.actions.push_back(action::CloseDetails{});
    }
}

void body(LauncherApp& app, const AppEntry& entry, const ui::Rect& rect) {
    // The 60 points are the padding of 24 on both sides and the 12-point scroll bar set below; a
    // change to one of those styles has to be carried over here.
    const float content_width = ui::width(rect) - 60;  // margins and scroll bar
    ImGui::SetCursorScreenPos(ui::min(rect));
    // Fixing the content width makes section headings span exactly the column.
    ImGui::SetNextWindowContentSize({content_width, 0});
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(24, 22));
    // take relies on this: any spacing would add itself after every reserved piece and put the
    // hand-counted heights off.
    ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(0, 0));
    ImGui::PushStyleVar(ImGuiStyleVar_ScrollbarSize, 12.0f);
    ImGui::PushStyleColor(ImGuiCol_ChildBg, rgba(0, 0, 0, 0));
    ImGui::PushStyleColor(ImGuiCol_ScrollbarBg, rgba(0, 0, 0, 0));
    // One child per app, so each keeps its own scroll position.
    ImGui::PushID("body");
    // A child without a border ignores the window padding unless AlwaysUseWindowPadding is set,
    // and the content would then start at the drawer's edge.
    if (ImGui::BeginChild(entry.id.c_str(), {ui::width(rect), ui::height(rect)}, false,
                          ImGuiWindowFlags_AlwaysUseWindowPadding | ImGuiWindowFlags_NoNavFocus)) {
        const Body b{app,
                     entry,
                     app.palette,
                     ImGui::GetWindowDrawList(),
                     ImGui::GetCursorScreenPos().x,
                     content_width,
                     app_ink(entry, app.palette)};
        // Worked out once and handed to both rows, so the badge and the buttons can't disagree
        // within a frame.
        const AppStatus st = status(app, entry);
        header_block(b);
        status_row(b, st);
        button_row(b, st);
        held_version(b);
        example_note(b);
        description(b);
        pictures(b);
        features(b);
        releases(b);
        platforms_and_website(b);
        take(b, 24);
    }
    // ImGui wants EndChild even when BeginChild returned false, so it stands outside the
    // condition. The pops after it must match the pushes above: one id, two colours, three style
    // variables.
    ImGui::EndChild();
    ImGui::PopID();
    ImGui::PopStyleColor(2);
    ImGui::PopStyleVar(3);
}

}  // namespace

// [SECTION] draw_details

void draw_details(LauncherApp& app, const ui::Rect& screen) {
    // app.details holds an id, not a pointer, and is looked up in each frame, so a reloaded
    // catalog can't leave a stale entry here.
    const AppEntry* entry = app.details ? app.find_app(*app.details) : nullptr;
    if (!entry) return;  // an id gone from the catalog blocks nothing
    const Palette& p = app.palette;
    const ui::Rect area{screen.left, screen.top + kTop, screen.right, screen.bottom};
    const float width = std::min(ui::width(screen) - 40, kMaxWidth);
    const ui::Rect drawer{screen.right - width, area.top, screen.right, area.bottom};

    // A window of its own keeps the drawer above the list's scroll regions.
    begin_overlay("##details", area);
    // The trap and the group are both opened inside the overlay window and closed in reverse order
    // before its End.
    ui::begin_trap(ImGui::GetID("details-trap"));
    ui::begin_group(
        {.id = ImGui::GetID("details-trap"), .role = ui::Role::Dialog, .name = entry->name, .bounds = drawer});

    ImDrawList* painter = ImGui::GetWindowDrawList();
    // No dim in high contrast: it would take the list under it below 7:1.
    if (!p.high_contrast) painter->AddRectFilled(ui::min(area), ui::max(area), rgba(0, 0, 0, p.dark ? 120 : 70));
    // Covers the drawer's place too, so the order matters: backdrop first, then the panel, then
    // the header and body controls on top.
    if (ui::interact(ImGui::GetID("backdrop"), area).clicked) app.actions.push_back(action::CloseDetails{});
    // The panel takes the pointer from the backdrop under it.
    ui::interact(ImGui::GetID("panel"), drawer, ui::Sense::Hover);
    painter->AddRectFilled(ui::min(drawer), ui::max(drawer), p.bg);
    painter->AddRect(ui::min(drawer), ui::max(drawer), p.line);

    header(app, painter, drawer);
    // One point in from each side, so the body doesn't paint over the drawer's outline.
    body(app, *entry, {drawer.left + 1, drawer.top + kHeaderHeight, drawer.right - 1, drawer.bottom});
    ui::end_group();
    ui::end_trap();
    // Pairs with the Begin inside begin_overlay and is called whatever that Begin returned, as
    // ImGui requires for windows.
    ImGui::End();
}

}  // namespace ov
