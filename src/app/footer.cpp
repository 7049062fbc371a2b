/*
 * Paints one line of text across the bottom of the window on a shared vertical middle: the state
 * of the last update check at the left, a catalog link at the right and the version just left of
 * that link. Drawing changes no launcher state; a click on the link only queues an action in
 * app.actions, to be carried out after drawing.
 */
#include <imgui.h>

#include <string>

#include "app/launcher_app.h"
#include "app/views.h"
#include "i18n/dates.h"
#include "i18n/translate.h"
#include "store/values.h"
#include "theme/primitives.h"

namespace ov {
namespace {

std::string check_status(const LauncherApp& app) {
    // A running check wins over the stored time, so the old "Checked" text never shows while
    // checking_until is set.
    if (app.checking_until) return std::string(app.t("Checking for updates\u2026"));
    if (!app.settings.last_check) return std::string(app.t("Not checked yet"));
    const std::string when = ago(app.spanish, *app.settings.last_check, now(app.clock));
    return fill(app.t("Checked {ago} \u00b7 using {sources}"), {{"ago", when}, {"sources", app.t("the local catalog")}});
}

}  // namespace

void draw_footer(LauncherApp& app, const ui::Rect& rect) {
    const Palette& p = app.palette;
    ImDrawList* painter = ImGui::GetWindowDrawList();
    const float m = (rect.top + rect.bottom) / 2;

    draw_caps(painter, rect.left + 20, m, Anchor::left_center(), check_status(app), 10, p.text_faint, 1.5f);

    // The catalog link: its colour follows the hover, so it is laid out before it is sensed.
    const std::string link = std::string(app.t("Catalog")) + " \u2197";
    ui::TextLayout laid = ui::layout(caps_job(link, 10, p.text_dim, 1.5f));
    const ImVec2 at = anchored(rect.right - 20, m, Anchor::right_center(), laid.size);
    const ui::Rect text = ui::rect_at(at, laid.size);
    // The area that senses the mouse reaches 4 units past the text on each side, which makes the
    // small link easier to hit.
    const ui::Response r =
        ui::interact(ImGui::GetID("catalog-link"), {text.left - 4, text.top - 4, text.right + 4, text.bottom + 4});
    if (r.hovered) {
        laid.format.color = p.text;
        ImGui::SetMouseCursor(ImGuiMouseCursor_Hand);
        const std::string_view tip = app.t("Open catalog file");
        // A string_view need not end in a null, so its length goes along as the precision of %.*s.
        ImGui::SetTooltip("%.*s", int(tip.size()), tip.data());
    }
    ui::paint(painter, at, laid);
    if (r.clicked) app.actions.push_back(action::OpenCatalog{});

    draw_caps(painter, text.left - 24, m, Anchor::right_center(), app.t("Orvane Suite 0.1.0"), 10, p.text_faint, 1.5f);
}

}  // namespace ov
