// Entry point: reads the command line, describes the window and runs it.
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/launcher_app.h"
#include "i18n/translate.h"
#include "look/app_icon.h"
#include "look/assets.h"
#include "look/fonts.h"
#include "platform/desktop.h"
#include "platform/environment.h"
#include "platform/files.h"
#include "store/paths.h"
#include "store/settings.h"
#include "ui/image.h"
#include "ui/screenshot.h"
#include "ui/shell.h"
#include "views/frame_update.h"
#include "views/view_common.h"

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    const std::optional<std::filesystem::path> screenshot = ov::ui::screenshot_arg(args);

    ov::ui::WindowDesc desc;
    // The program's name, as the desktop entry gives it: window lists and screen readers say it.
    desc.title = "Suite OV";
    if (auto icon = ov::ui::decode_png(ov::assets::ov_logo_png())) desc.icon = std::move(*icon);
    if (screenshot) {
        desc.no_focus = true;
        desc.keep_below = true;
    }

    const ov::Paths paths = ov::Paths::make();
    // Read only when something is to be said before the launcher itself starts.
    const auto spanish = [&] { return ov::resolve(ov::load_settings(paths.settings()).language); };
    desc.no_opengl_message = [&] {
        const bool es = spanish();
        return std::pair{std::string(ov::tr(es, ov::kNoOpenGlTitle)), std::string(ov::tr(es, ov::kNoOpenGl))};
    };

    // One launcher per user: two would overwrite each other's records. A second start
    // brings the first one's window forward instead. A picture run writes nothing and
    // may run beside the user's launcher.
    std::optional<ov::platform::InstanceLock> instance;
    if (!screenshot) {
        desc.instance = ov::platform::launcher_instance_id(paths.instance_lock());
        auto lock = ov::platform::InstanceLock::try_acquire(paths.instance_lock());
        if (lock && !*lock) {
            if (ov::platform::activate_running_launcher(desc.instance)) return 0;
            // Nothing to hand over to (no session bus): say where the launcher is.
            std::fprintf(stderr, "%s\n", std::string(ov::tr(spanish(), ov::kAlreadyRunning)).c_str());
            return 0;
        }
        // A lock that cannot be made (an unwritable folder) does not keep the launcher from starting.
        if (lock) instance = std::move(*lock);
    }

    // The baked atlas is read before the window opens, for the faces it names; the
    // system is asked for its faces once the window shows. A picture run only reads
    // the cache. (Read on another thread, it slowed SDL's start by more than it saved.)
    const ov::FontCache font_cache{paths.font_cache(), !screenshot};
    ov::ReadFonts fonts = ov::read_cached_fonts(font_cache);
    if (fonts.unconfirmed) desc.fonts_outdated = [faces = fonts.faces_id] { return ov::faces_changed(faces); };
    desc.bake_fonts = [font_cache](float scale) { ov::install_fonts(scale, font_cache); };
    const ov::Status result = ov::ui::run(desc, [&]() -> ov::ui::FrameFn {
        // Baked once per faces and scale.
        ov::install_fonts(std::move(fonts), font_cache);
        auto app =
            std::make_shared<ov::LauncherApp>(ov::LauncherApp::make(screenshot, ov::platform::env("SUITEOV_OPEN")));
        app->menu_icon = [](const ov::AppEntry& entry) {
            return ov::app_icon_png(ov::brand_color(entry), entry.initials(), entry.glyph, 256);
        };
        return [app](ov::ui::Frame& frame) { ov::update(*app, frame); };
    });
    if (!result) {
        std::fprintf(stderr, "%s\n", result.error().c_str());
        return 1;
    }
    return 0;
}
