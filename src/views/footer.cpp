#include <imgui.h>

#include <algorithm>
#include <string>

#include "engine/launcher_app.h"
#include "i18n/dates.h"
#include "i18n/translate.h"
#include "look/primitives.h"
#include "platform/version.h"
#include "store/values.h"
#include "views/views.h"

namespace ov {
namespace {

// Where the list comes from: the feed in use, or the user's catalog alone.
std::string sources(const LauncherApp& app) {
    if (!app.feed.cache) return std::string(app.t("the local catalog"));
    // When the publisher published it: a copy fetched just now may be old.
    const std::int64_t published = app.feed.published.value_or(app.feed.cache->accepted_at);
    const std::string when = ago(app.spanish, published, now(app.clock));
    return fill(app.t("the feed of {host}, published {ago}"),
                {{"host", feed_host(app.feed.cache->url)}, {"ago", when}});
}

std::string check_status(const LauncherApp& app) {
    if (app.checking_until || app.feed.fetch) return std::string(app.t("Checking for updates\u2026"));
    if (!app.settings.last_check) return std::string(app.t("Not checked yet"));
    const std::string when = ago(app.spanish, *app.settings.last_check, now(app.clock));
    return fill(app.t("Checked {ago} \u00b7 using {sources}"), {{"ago", when}, {"sources", sources(app)}});
}

}  // namespace

void draw_footer(LauncherApp& app, const ui::Rect& rect) {
    const Palette& p = app.palette;
    ImDrawList* painter = ImGui::GetWindowDrawList();
    const float m = (rect.top + rect.bottom) / 2;

    // The catalog link: its colour follows the hover, so it is laid out before it is sensed.
    const std::string link = std::string(app.t("Catalog")) + " \u2197";
    ui::TextLayout laid = ui::layout(caps_job(link, 10, p.text_dim, 1.5f));
    const ImVec2 at = anchored(rect.right - 20, m, Anchor::right_center(), laid.size);
    const ui::Rect text = ui::rect_at(at, laid.size);
    const ui::Response r =
        ui::interact(ImGui::GetID("catalog-link"), {text.left - 4, text.top - 4, text.right + 4, text.bottom + 4});
    ui::tab_stop(ImGui::GetID("catalog-link"), r.rect);
    ui::expose({.id = ImGui::GetID("catalog-link"),
                .role = ui::Role::Link,
                .name = std::string(app.t("Catalog")),
                .bounds = r.rect,
                .states = 0u,
                .description = std::string(app.t("Open catalog file"))});
    if (r.hovered) {
        laid.format.color = p.text;
        ImGui::SetMouseCursor(ImGuiMouseCursor_Hand);
        const std::string_view tip = app.t("Open catalog file");
        ImGui::SetTooltip("%.*s", int(tip.size()), tip.data());
    }
    ui::paint(painter, at, laid);
    if (r.clicked) app.actions.push_back(action::OpenCatalog{});

    // The suite's name and the launcher's version read the same in every language.
    const ui::Rect version = draw_caps(painter, text.left - 24, m, Anchor::right_center(),
                                       "Orvane Suite " + std::string(kVersion), 10, p.text_faint, 1.5f);

    // A feed's host can be long: the status is cut short of the version.
    ui::TextJob status = caps_job(check_status(app), 10, p.text_faint, 1.5f);
    status.wrap = {
        .max_width = std::max(version.left - 24 - (rect.left + 20), 0.0f), .max_rows = 1, .break_anywhere = true};
    const ui::TextLayout status_laid = ui::layout(status);
    ui::paint(painter, anchored(rect.left + 20, m, Anchor::left_center(), status_laid.size), status_laid);
}

}  // namespace ov
