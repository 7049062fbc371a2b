#pragma once
// The catalog feed at update checks: the last feed taken joins the user's own apps,
// and each check fetches the feed anew, never blocking a frame.

#include <optional>
#include <vector>

#include "catalog/catalog.h"
#include "jobs/feed.h"
#include "jobs/feed_fetch.h"
#include "jobs/job.h"
#include "store/feed_cache.h"

namespace ov {

struct LauncherApp;

struct FeedState {
    std::optional<FeedSource> source;  // the [feed] of the user's catalog
    std::vector<AppEntry> own;         // the user's apps as last read
    std::optional<FeedCache> cache;    // the feed in use: taken and signed by the pinned key
    std::vector<AppEntry> apps;        // its apps
    std::optional<FeedFetch> fetch;
    std::optional<FeedPin> fetching;   // what the running fetch is checked against
    JobLimits limits;
};

// Takes the user's catalog as read; the last feed taken is used while the key that
// catalog pins signs it, and `apps` becomes the list of both.
void use_catalog(LauncherApp& app, std::vector<AppEntry> own, std::optional<FeedSource> source);
// Starts fetching the feed, if the catalog names one; true while the check waits for it.
bool start_feed_check(LauncherApp& app);
// Advances a running fetch; when it ends, the feed is judged, taken or refused with a
// toast, and the check announces what it found.
void advance_feed_check(LauncherApp& app);

}  // namespace ov
