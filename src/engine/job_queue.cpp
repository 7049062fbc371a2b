#include "engine/job_queue.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "base/unicode.h"
#include "engine/launcher_app.h"
#include "i18n/translate.h"
#include "jobs/safe_names.h"
#include "jobs/uninstall.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "platform/menu.h"
#include "store/values.h"

namespace ov {
namespace {

constexpr std::uint64_t kMiB = 1024 * 1024;

std::uint64_t bytes_of_megabytes(float size_mb) {
    const double bytes = std::max(static_cast<double>(size_mb), 1.0) * static_cast<double>(kMiB);
    if (!(bytes < static_cast<double>(std::numeric_limits<std::uint64_t>::max())))
        return std::numeric_limits<std::uint64_t>::max();
    return static_cast<std::uint64_t>(bytes);
}

}  // namespace

namespace {

// Whether a folder is someone else's: it exists (a user's folder, another program's),
// another app's record names it, or a queued job will install into it.
bool folder_taken(const LauncherApp& app, std::string_view id, const std::filesystem::path& dir) {
    std::error_code ec;
    if (std::filesystem::symlink_status(dir, ec).type() != std::filesystem::file_type::not_found) return true;
    const auto same = [&](const std::filesystem::path& other) {
        return other.lexically_normal() == dir.lexically_normal();
    };
    for (const auto& [other_id, record] : app.installed.apps)
        if (other_id != id && !record.path.empty() && same(platform::path_from_utf8(record.path))) return true;
    return std::any_of(app.jobs.begin(), app.jobs.end(), [&](const Job& job) { return same(job.dir); });
}

// The folder of a first install: one the launcher creates itself, so that uninstalling
// removes only what it put there. The app's name; when that is taken (two names that
// clean to the same text, a folder of the user's), the name with the app's id; then numbered.
std::optional<std::filesystem::path> free_install_folder(const LauncherApp& app, const AppEntry& entry,
                                                         const std::filesystem::path& root) {
    const std::string with_id = entry.name + " (" + entry.id + ")";
    std::vector<std::string> names = {entry.name, with_id};
    for (int n = 2; n <= 99; ++n) names.push_back(with_id + " " + std::to_string(n));
    for (const std::string& name : names) {
        auto dir = root / platform::path_from_utf8(safe_component(name));
        if (!folder_taken(app, entry.id, dir)) return dir;
    }
    return std::nullopt;
}

}  // namespace

std::filesystem::path install_root(const Settings& settings) {
    // A relative folder would follow wherever the launcher was started from.
    if (settings.install_root) {
        const auto root = platform::path_from_utf8(trim(*settings.install_root));
        if (root.is_absolute()) return root;
    }
    return Paths::default_install_root();
}

namespace {

void finish_job(LauncherApp& app, Job job) {
    const AppEntry* entry = app.find_app(job.app_id);
    const std::string name = entry ? entry->name : job.app_id;
    if (job.outcome.state == JobOutcome::State::Failed) {
        if (job.outcome.failure.cause == cause::kDeclined) {
            job.outcome.failure.values.emplace_back("name", name);
            app.announce(job.outcome.text(app.spanish));
            return;
        }
        app.announce(fill(app.t("Install failed: {e}"), {{"e", job.outcome.text(app.spanish)}}));
        return;
    }
    if (job.kind == JobKind::Uninstall) {
        const std::filesystem::path roots[] = {install_root(app.settings), Paths::default_install_root()};
        const InstalledApp* record = app.installed_app(job.app_id);
        const std::filesystem::path folder = record ? platform::path_from_utf8(record->path) : std::filesystem::path();
        const Removal removal = remove_installation(app.installed, app.settings, job.app_id, roots);
        const auto& left = removal.left;
        platform::remove_menu_entry(job.app_id, folder);
        app.settings_dirty = true;
        app.installed_dirty = true;
        if (removal.not_started) {
            app.toast(fill(app.t("Couldn't start Windows Installer to remove {name}: {e}. Remove it from the "
                                 "system's list of programs."),
                           {{"name", name}, {"e", system_text(app.spanish, *removal.not_started)}}));
        } else if (left) {
            app.toast(fill(app.t("{name} was uninstalled, but some files could not be deleted; close the app, "
                                 "then delete {folder}"),
                           {{"name", name}, {"folder", platform::path_to_utf8(*left)}}));
        } else {
            app.toast(fill(app.t("{name} was uninstalled"), {{"name", name}}));
        }
        return;
    }
    // Downloads can be hundreds of megabytes; a Windows Installer package stays, as
    // uninstalling hands it back to Windows Installer.
    if (job.file && lower_extension(*job.file) != "msi") {
        std::error_code ec;
        std::filesystem::remove(*job.file, ec);
    }
    // The writer's lock is left when a kept download was whole and no curl ran.
    if (job.file) {
        std::error_code ec;
        std::filesystem::remove(writer_lock_file(*job.file), ec);
    }
    const InstalledApp& record = app.installed.apps[job.app_id] = installed_record(job, now(app.clock));
    app.installed_dirty = true;
    if (entry && record.kind == "zip") update_menu_entry(app, *entry, job.dir);
    const std::string_view text =
        job.kind == JobKind::Update ? app.t("{name} updated to {v}") : app.t("installed: {name} {v}");
    app.announce(fill(text, {{"name", name}, {"v", job.version}}));
}

}  // namespace

void LauncherApp::queue(std::string_view id, JobKind kind, std::optional<std::string> version) {
    if (job_for(id)) return;
    const AppEntry* app = find_app(id);
    // A feed past its expires is not installed or updated from until it is renewed.
    if (!app || (kind != JobKind::Uninstall && paused_by_feed(*this, *app))) return;
    std::string chosen;
    if (version) {
        chosen = std::move(*version);
    } else if (const Release* current = latest(*app)) {
        chosen = current->version;
    }
    std::string url;
    std::string sha256;
    std::uint64_t total = kMiB;
    if (const Release* release = app->release(chosen)) {
        url = release->download_url;
        sha256 = release->sha256;
        total = release->size ? *release->size : bytes_of_megabytes(release->size_mb);
    }
    std::filesystem::path dir;
    std::filesystem::path root;
    std::optional<std::filesystem::path> free_dir;
    bool fresh = false;
    if (const InstalledApp* record = installed_app(id); record && !record->path.empty()) {
        dir = platform::path_from_utf8(record->path);
        root = platform::path_from_utf8(record->install_root);
    } else {
        root = install_root(settings);
        fresh = true;
        free_dir = free_install_folder(*this, *app, root);
        dir = free_dir.value_or(root / platform::path_from_utf8(safe_component(app->name)));
    }
    jobs.push_back(Job::make(std::string(id), kind, std::move(chosen), total, std::move(url), std::move(dir),
                             std::move(sha256), clock.monotonic()));
    // Every name taken: the job fails rather than install into a folder it does not own.
    if (fresh && !free_dir && !jobs.back().url.empty()) {
        jobs.back().outcome.state = JobOutcome::State::Failed;
        jobs.back().outcome.failure = {cause::kNoFreeFolder, {{"folder", platform::path_to_utf8(root)}}, {}};
    }
    // A release that gives its size in bytes is downloaded to exactly that size.
    if (const Release* release = app->release(jobs.back().version); release && release->size)
        jobs.back().exact_size = true;
    jobs.back().root = std::move(root);
    jobs.back().journal = paths.move_journal();
}

const Job* LauncherApp::job_for(std::string_view id) const {
    const auto it = std::find_if(jobs.begin(), jobs.end(), [&](const Job& j) { return j.app_id == id; });
    return it == jobs.end() ? nullptr : &*it;
}

std::string LauncherApp::stage_text(JobKind kind, JobStage stage, std::uint64_t done, std::uint64_t total) const {
    switch (stage) {
        case JobStage::Waiting: return std::string(t("Waiting for other installs…"));
        case JobStage::Downloading:
            if (total == 0) return std::string(t("Downloading…"));
            return fill(t("Downloading {done} of {total}"),
                        {{"done", format_bytes(done)}, {"total", format_bytes(total)}});
        case JobStage::Verifying: return std::string(t("Verifying checksum…"));
        case JobStage::Installing: return std::string(t(kind == JobKind::Update ? "Updating…" : "Installing…"));
        case JobStage::Removing: return std::string(t("Removing…"));
    }
    return {};
}

void run_job_queue(LauncherApp& app, float dt) {
    if (app.jobs.empty()) return;
    Job& job = app.jobs.front();
    const platform::Instant now = app.clock.monotonic();
    if (job.stage == JobStage::Waiting && job.outcome.running()) jobs::start(job, app.paths.downloads(), now);
    jobs::tick(job, std::min(dt, 0.5f), now);
    if (job.outcome.running()) return;
    Job finished = std::move(app.jobs.front());
    app.jobs.erase(app.jobs.begin());
    finish_job(app, std::move(finished));
}

void cancel_job(LauncherApp& app, std::string_view id) {
    const auto it = std::find_if(app.jobs.begin(), app.jobs.end(), [&](const Job& j) { return j.app_id == id; });
    if (it == app.jobs.end()) return;
    Job job = std::move(*it);
    app.jobs.erase(it);
    jobs::cancel(job);
    app.toast(std::string(job.kind == JobKind::Update
                              ? app.t("Update cancelled")
                              : app.t("Install cancelled. The download is kept for the next try.")));
}

}  // namespace ov
