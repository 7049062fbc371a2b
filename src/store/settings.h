#pragma once
// The user's settings, kept in settings.json in the roaming data folder.

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/result.h"
#include "store/loaded.h"

namespace ov {

enum class View { Grid, Table };
enum class SortKey { Suite, RecentlyUpdated, FrequentlyUsed, NameAz, NameZa, Status, Released, Author };
enum class Theme { System, Light, Dark };
enum class Language { Auto, English, Spanish };
enum class CheckEvery { Hour, FourHours, Day, Never };
enum class PackageKind { Msi, Zip };
enum class LauncherChannel { Stable, Nightly };

// Maps keep their entries sorted by id; the file gives them no order.
struct Settings {
    std::optional<std::string> install_root;
    View view = View::Grid;
    SortKey sort = SortKey::Suite;
    bool sort_descending = false;
    Theme theme = Theme::Light;
    Language language = Language::Auto;
    bool close_to_tray = true;
    bool start_at_login = false;
    CheckEvery check_every = CheckEvery::Hour;
    bool auto_update = false;
    bool batch_updates = false;
    bool notify = true;
    bool prereleases = false;
    std::map<std::string, std::string> versions;
    LauncherChannel launcher_version = LauncherChannel::Stable;
    PackageKind preferred_kind = PackageKind::Msi;
    std::optional<std::int64_t> last_check;
    bool hide_community_apps = false;
    std::vector<std::string> hidden;
    std::map<std::string, std::uint32_t> launches;
    std::vector<std::string> pinned;
    std::map<std::string, std::string> launch_flags;
    std::map<std::string, std::string> notified;
    bool seeded_demo = false;

    bool operator==(const Settings&) const = default;
};

// Seconds between scheduled update checks; absent for Never.
std::optional<std::int64_t> check_interval(CheckEvery every);

// Never fails: a missing file gives the defaults; a damaged one every setting that
// reads on its own, the defaults for the rest.
Settings load_settings(const std::filesystem::path& path);
// The same, saying how the file read.
Loaded<Settings> read_settings(const std::filesystem::path& path);
// The file is replaced in one step (platform::replace_file); on failure it is left as it was.
Status save_settings(const std::filesystem::path& path, const Settings& settings);

// The file's pretty-printed text (two-space indent, no final newline).
std::string settings_to_json(const Settings& settings);
// The same keys and order without white space; used to detect changes.
std::string settings_to_compact_json(const Settings& settings);
// Strict reading of a whole text; absent when anything is wrong.
std::optional<Settings> settings_from_json(std::string_view text);
// Every setting of a damaged text that reads on its own; defaults for the rest.
Settings settings_salvaged(std::string_view text);

}  // namespace ov
