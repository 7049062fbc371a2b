#include "app/frame_steps.h"

#include "app/job_queue.h"
#include "app/launcher_app.h"
#include "i18n/translate.h"
#include "store/values.h"

namespace ov {

void advance_frame(LauncherApp& app) {
    app.spanish = resolve(app.settings.language);

    if (const auto interval = check_interval(app.settings.check_every); interval && app.settings.last_check) {
        // Signed: a clock set back before the last check waits until it passes it again.
        if (now(app.clock) - *app.settings.last_check >= *interval) app.check_now();
    }

    const platform::Instant moment = app.clock.monotonic();
    if (app.checking_until && moment >= *app.checking_until) app.checking_until.reset();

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
            save_settings(app.paths.settings(), app.settings);
            app.settings_dirty = false;
        }
        if (app.installed_dirty) {
            save_installed(app.paths.installed(), app.installed);
            app.installed_dirty = false;
        }
    }
    const bool busy = !app.jobs.empty() || !app.toasts.empty() || app.checking_until;
    return busy ? kBusyRepaint : kIdleRepaint;
}

}  // namespace ov
