#pragma once
// The application object: everything the launcher holds while it runs.

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/palette.h"
#include "catalog/catalog.h"
#include "engine/actions.h"
#include "engine/feed_check.h"
#include "engine/list_model.h"
#include "jobs/job.h"
#include "platform/clock.h"
#include "store/installed.h"
#include "store/paths.h"
#include "store/settings.h"

namespace ov {

struct Toast {
    std::string text;
    platform::Instant expires;
};

// A desktop notification the window's loop is to show after the frame.
struct Notice {
    std::string text;
    std::string open_label;  // names the click that opens the launcher again
};

inline constexpr std::chrono::seconds kToastLife{5};
// What a second start of the launcher says on standard error before it leaves.
inline constexpr std::string_view kAlreadyRunning =
    "Suite OV is already running for this user; switch to its window, or close it and start Suite OV again.";

// What the launcher says in a message box when the system cannot give its window
// OpenGL 3.0 (some virtual machines and remote sessions), followed by the system's detail.
inline constexpr std::string_view kNoOpenGlTitle = "Suite OV cannot open its window";
inline constexpr std::string_view kNoOpenGl =
    "Suite OV needs OpenGL 3.0, which this computer's graphics driver does not offer. Install or update the "
    "graphics driver, or start Suite OV on the computer itself rather than through a remote session.";

struct LauncherApp {
    Settings settings;
    Paths paths;
    std::string search;
    std::vector<Job> jobs;
    std::vector<Toast> toasts;
    std::vector<Notice> notices;
    std::vector<Action> actions;
    std::optional<std::string> catalog_error;
    std::optional<std::string> details;
    std::optional<std::pair<std::string, std::size_t>> lightbox;
    std::optional<std::string> confirm_uninstall;
    std::optional<std::pair<std::string, std::string>> flags_edit;
    std::optional<std::filesystem::path> screenshot_path;
    std::optional<std::string> featured;
    // The keyboard's place in the list (the focus ring), not saved; the list
    // scrolls it into view once after it moved, and the search box takes the
    // keyboard in the next frame when asked.
    std::optional<std::string> focused;
    bool scroll_to_focus = false;
    bool focus_search = false;
    platform::Instant last_frame;
    std::optional<platform::Instant> checking_until;
    Installed installed;
    FeedState feed;
    std::uint32_t frames = 0;
    Palette palette = light_palette();
    bool spanish = false;
    bool settings_open = false;
    bool shot_requested = false;
    bool settings_dirty = false;
    bool installed_dirty = false;
    // A save failed (a file held by another program, a folder that refuses files): the
    // changes stay dirty and are saved again at this time; the user was told once.
    std::optional<platform::Instant> save_again_at;
    bool save_failure_told = false;
    // False when the file did not read whole and could not be kept aside: it is not
    // written over while this launcher runs.
    bool settings_writable = true;
    bool installed_writable = true;
    // Fingerprints of the files' text as last read whole or written: a save that would
    // write the same text (the first frame's, most often) leaves the file alone.
    std::optional<std::uint64_t> settings_on_disk;
    std::optional<std::uint64_t> installed_on_disk;
    std::optional<Palette> applied_palette;  // the palette last pushed to the toolkit
    bool reduced_motion = false;             // the system asks for no animated transitions
    // The window is minimized or hidden: finished work is told through the desktop too.
    bool window_away = false;
    platform::Clock clock;
    // Draws in [0, 1) for the feed schedule's jitter; tests replace it, as the clock.
    std::function<double()> random;
    // Kept by the list model between frames; it notices its inputs change.
    mutable ListCache list_cache;
    PointerOverList pointer_over_list;
    // The PNG icon of an app's menu entry; set by the views, which can draw it.
    std::function<std::string(const AppEntry&)> menu_icon;

    // Builds the object: folders, settings, installed apps, catalog, presets.
    // `open_presets` is the value of SUITEOV_OPEN, when set.
    static LauncherApp make(std::optional<std::filesystem::path> screenshot_path,
                            std::optional<std::string> open_presets, platform::Clock clock = {});

    // The apps of the catalog shown, in its order.
    const std::vector<AppEntry>& apps() const { return apps_; }
    // Shows `apps` and raises the generation, so what is kept from the last ones
    // (the list model) is made again.
    void set_apps(std::vector<AppEntry> apps);
    // Raised by each set_apps.
    std::uint64_t catalog_generation() const { return catalog_generation_; }

    // `key` in the current language.
    std::string_view t(std::string_view key) const;
    void toast(std::string text);
    // A toast that is also a desktop notification while the window is away and the
    // user wants to be told.
    void announce(std::string text);

    const AppEntry* find_app(std::string_view id) const;
    const Release* latest(const AppEntry& app) const { return app.latest(settings.prereleases); }
    const InstalledApp* installed_app(std::string_view id) const { return installed.find(id); }

    // Job queue.
    void queue(std::string_view id, JobKind kind, std::optional<std::string> version);
    const Job* job_for(std::string_view id) const;
    std::string stage_text(JobKind kind, JobStage stage, std::uint64_t done, std::uint64_t total) const;

    // Update checks.
    bool has_update(const AppEntry& app) const;
    std::vector<std::string> update_list() const;
    void check_now();
    // The end of a check: announces new updates and queues automatic ones.
    void announce_updates();

    // Opening apps.
    void open_app(std::string_view id);

private:
    std::vector<AppEntry> apps_;
    std::uint64_t catalog_generation_ = 0;
};

struct LoadedCatalog {
    std::vector<AppEntry> apps;
    std::optional<std::string> error;
    std::optional<FeedSource> feed;
};

// The app's own program in its install folder, as opening it finds it.
std::optional<std::filesystem::path> find_program(const std::filesystem::path& folder);

// The application-menu entry of an app unpacked into `folder`: written when the folder
// holds a program this system runs, else any old entry is removed.
void update_menu_entry(const LauncherApp& app, const AppEntry& entry, const std::filesystem::path& folder);

// The catalog file read and parsed, falling back to the built-in catalog.
LoadedCatalog load_catalog(const Paths& paths);

// Writes the default catalog when the file is missing and replaces outdated ones.
void create_or_migrate_catalog(const Paths& paths);

// Applies the SUITEOV_OPEN presets.
void apply_presets(LauncherApp& app, std::string_view presets);

}  // namespace ov
