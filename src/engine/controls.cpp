/*
 * Works out, from an app's catalog entry, install record, job and feed state, what its caption,
 * main button, progress pill and menu show. The functions take the app as const and start nothing:
 * a button or menu item carries an Action for the caller to queue. The main button and the menu
 * both ask paused_by_feed, so they withhold installs under the same rule.
 */
#include "engine/controls.h"

#include <algorithm>

#include "engine/launcher_app.h"
#include "i18n/translate.h"

namespace ov {

// An update from 1.2 to 1.3 reads "1.2 → 1.3". A missing record or release leaves its side of the
// arrow empty.
Caption status_caps(const LauncherApp& app, const AppEntry& entry, AppStatus status) {
    const Release* current = app.latest(entry);
    const std::string latest = current ? current->version : std::string();
    const InstalledApp* record = app.installed_app(entry.id);
    switch (status) {
        case AppStatus::ComingSoon: return {std::string(app.t("Coming soon")), CaptionColor::Dim};
        case AppStatus::UpdateAvailable:
            return {(record ? record->version : std::string()) + " \u2192 " + latest, CaptionColor::Ink};
        case AppStatus::Busy: return {"\u2026", CaptionColor::Ink};
        case AppStatus::UpToDate:
        case AppStatus::Available: {
            // The installed version goes before the latest one: with 1.2 installed the caption is
            // "v1.2". With neither known it stays empty, without a lone "v".
            const std::string version = record ? record->version : latest;
            return {version.empty() ? std::string() : "v" + version, CaptionColor::Ink};
        }
    }
    return {};
}

MainButton main_button_model(const LauncherApp& app, const AppEntry& entry, bool large) {
    const AppStatus state = status(app, entry);
    // A feed past its expires: no install or update from it until the publisher renews it.
    if ((state == AppStatus::Available || state == AppStatus::UpdateAvailable) && paused_by_feed(app, entry))
        return {std::string(app.t("Paused: feed out of date")), false, false, false, std::nullopt};
    // The braces below fill label, primary, enabled, progress, on_click and spoken, in that order.
    // An installed app that is up to date can still be opened while its feed is out of date.
    switch (state) {
        case AppStatus::Available:
            return {std::string(app.t("Install")), true, true, false, action::Install{entry.id, std::nullopt}};
        case AppStatus::UpToDate: {
            std::string label(app.t("Open"));
            if (!large) return {std::move(label), true, true, false, action::Open{entry.id}, {}};
            std::string spoken = label + " " + std::string(entry.name_parts().second);
            // Braced values are evaluated left to right, so the label is built from spoken before
            // spoken is moved away.
            return {"\u25B6  " + spoken, true, true, false, action::Open{entry.id}, std::move(spoken)};
        }
        case AppStatus::UpdateAvailable:
            return {std::string(app.t("Update")), true, true, false, action::Update{entry.id}};
        case AppStatus::Busy: return {{}, false, false, true, std::nullopt};
        case AppStatus::ComingSoon: return {std::string(app.t("Coming soon")), false, false, false, std::nullopt};
    }
    return {};
}

// Without a job this gives the defaults, 0 and "…". A waiting job shows 0, a downloading one its
// measured share, and every other stage a full bar.
Progress job_progress(const LauncherApp& app, const AppEntry& entry) {
    const Job* job = app.job_for(entry.id);
    if (!job) return {};
    float fraction = 1;
    if (job->stage == JobStage::Waiting) fraction = 0;
    else if (job->stage == JobStage::Downloading)
        fraction = jobs::progress(*job);
    return {fraction, app.stage_text(job->kind, job->stage, job->done, job->total)};
}

// An app that is being installed for the first time is busy but not installed, so it gets the pin,
// hide and details items and Cancel, but nothing that needs its files.
std::vector<MenuItem> more_menu(const LauncherApp& app, const AppEntry& entry) {
    const std::string& id = entry.id;
    const bool installed = app.installed_app(id) != nullptr;
    const bool busy = app.job_for(id) != nullptr;
    const bool paused = paused_by_feed(app, entry);
    const auto& pinned = app.settings.pinned;
    const auto first = std::find(pinned.begin(), pinned.end(), id);
    const bool is_pinned = first != pinned.end();
    const auto label = [&](std::string_view key) { return std::string(app.t(key)); };

    std::vector<MenuItem> items;
    if (installed && !busy) {
        items.push_back({label("Open"), action::Open{id}});
        items.push_back({label("Launch options…"), action::EditFlags{id}});
        items.push_back({});
    }
    if (!installed && !busy && !paused) items.push_back({label("Install"), action::Install{id, std::nullopt}});
    if (is_pinned) {
        items.push_back({label("Unpin"), action::Unpin{id}});
        // With a, b, c pinned, a gets only "Move down", b both moves and c only "Move up"; a lone
        // pinned app gets neither.
        if (first != pinned.begin()) items.push_back({label("Move up"), action::MoveUp{id}});
        if (first + 1 != pinned.end()) items.push_back({label("Move down"), action::MoveDown{id}});
    } else {
        items.push_back({label("Pin to top"), action::Pin{id}});
    }
    items.push_back({label("Hide App"), action::Hide{id}});
    items.push_back({label("App details"), action::ShowDetails{id}});
    if (installed && !busy) {
        items.push_back({});
        // A paused feed withholds only the reinstall; uninstalling stays possible.
        if (!paused) items.push_back({label("Reinstall"), action::Reinstall{id}});
        items.push_back({label("Uninstall…"), action::AskUninstall{id}});
    }
    if (busy) items.push_back({label("Cancel"), action::Cancel{id}});
    return items;
}

}  // namespace ov
