#include "engine/frame_steps.h"

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "base/fingerprint.h"
#include "engine/job_queue.h"
#include "engine/launcher_app.h"
#include "engine/list_model.h"
#include "i18n/translate.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "store/installed.h"
#include "store/json_file.h"
#include "store/settings.h"
#include "store/values.h"

namespace ov {
namespace {

// Whether `interval` seconds have passed from `since` to `at`. A clock set back before
// `since` waits until it passes it again; the gap is taken unsigned, so that times at
// the ends of the range (a hand-edited settings file) cannot overflow.
bool has_passed(std::int64_t since, std::int64_t at, std::int64_t interval) {
    if (at < since) return false;
    return static_cast<std::uint64_t>(at) - static_cast<std::uint64_t>(since) >= static_cast<std::uint64_t>(interval);
}

}  // namespace

void advance_frame(LauncherApp& app) {
    app.spanish = resolve(app.settings.language);

    if (const auto interval = check_interval(app.settings.check_every); interval && app.settings.last_check) {
        // A feed is asked politely (jitter, back-off); the user's own file is read on the dot.
        if (app.feed.source) run_feed_schedule(app, *interval);
        else if (has_passed(*app.settings.last_check, now(app.clock), *interval))
            app.check_now();
    }

    const platform::Instant moment = app.clock.monotonic();
    if (app.checking_until && moment >= *app.checking_until) app.checking_until.reset();
    advance_feed_check(app);

    const float dt = std::chrono::duration<float>(moment - app.last_frame).count();
    app.last_frame = moment;
    run_job_queue(app, dt);
}

void close_on_escape(LauncherApp& app) {
    if (app.lightbox) app.lightbox.reset();
    else
        app.details.reset();
}

namespace {

// Writes the dirty files. A file that cannot be written keeps its flag, is tried
// again a few seconds later rather than every frame, and one toast tells the user.
// A file that did not read whole and could not be kept aside is never written over.
// Writes `text` unless the file holds it already.
Status save_changed(const std::filesystem::path& path, const std::string& text, std::optional<std::uint64_t>& on_disk) {
    const std::uint64_t id = fingerprint_of(text);
    if (on_disk == id) return {};
    Status saved = json_file::save_text(path, text);
    if (saved) on_disk = id;
    return saved;
}

void save_dirty(LauncherApp& app, platform::Instant moment) {
    if (app.screenshot_path || !(app.settings_dirty || app.installed_dirty)) return;
    if (app.save_again_at && moment < *app.save_again_at) return;
    std::optional<std::filesystem::path> failed;
    if (app.settings_dirty) {
        if (!app.settings_writable ||
            save_changed(app.paths.settings(), settings_to_json(app.settings), app.settings_on_disk))
            app.settings_dirty = false;
        else
            failed = app.paths.settings();
    }
    if (app.installed_dirty) {
        if (!app.installed_writable) {
            app.installed_dirty = false;
        } else if (save_changed(app.paths.installed(), installed_to_json(app.installed), app.installed_on_disk)) {
            app.installed_dirty = false;
            // The record of a finished move is saved: the move needs no finishing.
            std::error_code ec;
            std::filesystem::remove(app.paths.move_journal(), ec);
        } else {
            failed = app.paths.installed();
        }
    }
    if (!failed) {
        app.save_again_at.reset();
        app.save_failure_told = false;
        return;
    }
    app.save_again_at = moment + kSaveAgainAfter;
    if (app.save_failure_told) return;
    app.save_failure_told = true;
    app.toast(fill(app.t("Couldn't save {file}; your change is kept and saved again in a few seconds. If this "
                         "repeats, close programs that may hold the file (a sync tool, an antivirus) or check "
                         "the folder's permissions."),
                   {{"file", platform::path_to_utf8(failed->filename())}}));
}

}  // namespace

std::chrono::milliseconds finish_frame(LauncherApp& app) {
    const platform::Instant moment = app.clock.monotonic();
    save_dirty(app, moment);
    const bool busy = !app.jobs.empty() || !app.toasts.empty() || app.checking_until || app.feed.fetch;
    std::chrono::milliseconds wait = busy ? kBusyRepaint : kIdleRepaint;
    // A frame must come when a held order of the list is due to change.
    if (const auto until = held_order_ends_in(app)) wait = std::min(wait, *until + std::chrono::milliseconds(1));
    // A frame must come to save again.
    if (app.save_again_at) {
        const auto until = std::chrono::ceil<std::chrono::milliseconds>(*app.save_again_at - moment);
        wait = std::clamp(until, std::chrono::milliseconds(0), wait);
    }
    return wait;
}

}  // namespace ov
