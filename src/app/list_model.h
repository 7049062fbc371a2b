#pragma once
// The apps in the order the views show them, after search, hidden apps and filters.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "store/settings.h"

namespace ov {

struct LauncherApp;
struct AppEntry;

// Ordered lowest first; the Status sort puts the highest first.
enum class AppStatus { ComingSoon = 0, Available = 1, UpToDate = 2, UpdateAvailable = 3, Busy = 4 };

struct VisibleGroups {
    std::vector<std::string> pinned;
    std::vector<std::string> installed;
    std::vector<std::string> others;

    // The three lists joined in the order they are shown.
    std::vector<std::string> joined() const;
};

// The list model is kept between frames and built again only when one of its
// inputs changed: the catalog (a new `apps` vector or generation), the installed record,
// the settings it reads, the search or the jobs.
struct ListCache {
    std::uint64_t key = 0;
    bool built = false;
    VisibleGroups groups;
    std::vector<std::string> ids;            // the groups joined
    std::vector<const AppEntry*> entries;    // the catalog entry of each of `ids`
};

const VisibleGroups& visible_groups(const LauncherApp& app);
// The visible apps in the order shown, and their catalog entries, index for index.
const std::vector<std::string>& visible_ids(const LauncherApp& app);
const std::vector<const AppEntry*>& visible_entries(const LauncherApp& app);
// The catalog entries of `ids`, in order, each the first entry with its id.
std::vector<const AppEntry*> entries_of(const LauncherApp& app, const std::vector<std::string>& ids);
AppStatus status(const LauncherApp& app, const AppEntry& entry);
// Midnight UTC of the latest release's date; 0 when there is none or it does not parse.
std::int64_t release_date(const LauncherApp& app, const AppEntry& entry);
// Moves the details drawer `delta` places through the visible list, wrapping
// around, and closes the picture viewer.
void step_details(LauncherApp& app, int delta);
// The label of a sort key in the current language.
std::string_view sort_label(const LauncherApp& app, SortKey key);

}  // namespace ov
