// Update checks: which installed apps have a newer release, and announcing them.
#include <algorithm>

#include "engine/launcher_app.h"
#include "i18n/translate.h"
#include "store/values.h"

namespace ov {

// Only an installed app can have an update. An entry in settings.versions rules it out before any
// versions are compared, and so does an app with no release to offer.
bool LauncherApp::has_update(const AppEntry& app) const {
    if (settings.versions.contains(app.id)) return false;
    const InstalledApp* record = installed_app(app.id);
    if (!record) return false;
    const Release* current = latest(app);
    return current && version_newer(current->version, record->version);
}

std::vector<std::string> LauncherApp::update_list() const {
    std::vector<std::string> ids;
    for (const AppEntry& app : apps_) {
        // An app that already has a job is left out, so announce_updates, which queues from this
        // list, does not queue it a second time.
        if (!has_update(app) || job_for(app.id) || paused_by_feed(*this, app)) continue;
        // Hidden apps are dropped here, which keeps them out of both the notice and the automatic
        // updates.
        if (std::find(settings.hidden.begin(), settings.hidden.end(), app.id) != settings.hidden.end()) continue;
        ids.push_back(app.id);
    }
    return ids;
}

void LauncherApp::check_now() {
    LoadedCatalog loaded = load_catalog(paths);
    if (loaded.error) toast(fill(t("The catalog couldn't be read: {e}"), {{"e", *loaded.error}}));
    // A catalog read only in part is still used when it holds apps. Only an error with an empty
    // list keeps the apps already shown.
    if (!loaded.error || !loaded.apps.empty()) use_catalog(*this, std::move(loaded.apps), std::move(loaded.feed));
    // Moved last, after the toast and the test above have read it. A load without an error also
    // clears the error of an earlier check.
    catalog_error = std::move(loaded.error);
    // A failed load counts as a check too, so the time moves on either way.
    settings.last_check = now(clock);
    settings_dirty = true;
    checking_until = clock.monotonic() + std::chrono::milliseconds(900);
    // With a feed, what is new is told once it has arrived (or failed to).
    if (!start_feed_check(*this)) announce_updates();
}

void LauncherApp::announce_updates() {
    // Taken once, before anything is queued, so the notice and the queue below work from the same
    // apps.
    const std::vector<std::string> updates = update_list();
    if (settings.notify) {
        std::vector<std::pair<std::string, std::string>> fresh;  // id, latest version
        for (const std::string& id : updates) {
            const Release* current = latest(*find_app(id));
            std::string version = current ? current->version : std::string();
            const auto seen = settings.notified.find(id);
            // With "1.2" recorded for an app, a latest release of "1.2" stays silent and "1.3" is
            // announced.
            if (seen == settings.notified.end() || seen->second != version) fresh.emplace_back(id, std::move(version));
        }
        if (fresh.size() == 1) {
            announce(
                fill(t("{name} {v} is available"), {{"name", find_app(fresh[0].first)->name}, {"v", fresh[0].second}}));
        } else if (fresh.size() > 1) {
            announce(fill(t("{count} updates are available"), {{"count", std::to_string(fresh.size())}}));
        }
        // Recorded only after the messages are built, because the move empties the versions that
        // the single-app message reads.
        for (auto& [id, version] : fresh) settings.notified[id] = std::move(version);
    }
    // Queues the whole list, not just the fresh ids: an update announced at an earlier check and
    // still due is queued again, even with notices off.
    if (settings.auto_update)
        for (const std::string& id : updates) queue(id, JobKind::Update, std::nullopt);
}

}  // namespace ov
