#pragma once
// The apps in the order the views show them, after search, hidden apps and filters.

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/clock.h"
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
    std::uint64_t chosen_key = 0;  // of what the user chose: the catalog, search, sort, pins, hidden apps
    bool built = false;
    bool held = false;  // `ids` keep an order that a status change would have changed
    VisibleGroups groups;
    std::vector<std::string> ids;          // the groups joined
    std::vector<const AppEntry*> entries;  // the catalog entry of each of `ids`
};

// Where the pointer is, as the list model needs it to keep the order still under it:
// an app the person is about to click does not move away because an install started or
// ended elsewhere. Set by the view that draws the list.
struct PointerOverList {
    bool over = false;
    platform::Instant moved_at{};
    platform::Instant clicked_at{};
};

// While the pointer moves over the list, and for a second after a click, the order a
// status change would give waits; it comes once the pointer leaves or rests two seconds.
inline constexpr std::chrono::milliseconds kOrderHeldAfterClick{1000};
inline constexpr std::chrono::milliseconds kOrderHeldUntilRest{2000};
bool order_held(const LauncherApp& app);
// When the held order is due to change, for the next repaint; nothing when none is held.
std::optional<std::chrono::milliseconds> held_order_ends_in(const LauncherApp& app);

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
