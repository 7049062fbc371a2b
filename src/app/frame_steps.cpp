#include "app/frame_steps.h"

#include <cstdint>
#include <filesystem>

#include "app/job_queue.h"
#include "app/launcher_app.h"
#include "i18n/translate.h"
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
        if (has_passed(*app.settings.last_check, now(app.clock), *interval)) app.check_now();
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
    else app.details.reset();
}

std::chrono::milliseconds finish_frame(LauncherApp& app) {
    if (!app.screenshot_path) {
        if (app.settings_dirty) {
            if (app.settings_writable) save_settings(app.paths.settings(), app.settings);
            app.settings_dirty = false;
        }
        if (app.installed_dirty) {
            if (app.installed_writable) {
                save_installed(app.paths.installed(), app.installed);
                // The record of a finished move is saved: the move needs no finishing.
                std::error_code ec;
                std::filesystem::remove(app.paths.move_journal(), ec);
            }
            app.installed_dirty = false;
        }
    }
    const bool busy = !app.jobs.empty() || !app.toasts.empty() || app.checking_until || app.feed.fetch;
    return busy ? kBusyRepaint : kIdleRepaint;
}

}  // namespace ov
