#pragma once
// The catalog feed at update checks: the last feed taken joins the user's own apps,
// and each check fetches the feed anew, never blocking a frame. With a feed, checks
// are spread politely: jitter on the schedule, a random delay for a check overdue at
// start, growing delays after failures and the server's Retry-After.

#include <cstdint>
#include <optional>
#include <vector>

#include "catalog/catalog.h"
#include "jobs/feed.h"
#include "jobs/feed_fetch.h"
#include "jobs/job.h"
#include "store/feed_cache.h"
#include "store/feed_trust.h"

namespace ov {

struct LauncherApp;

// A check overdue at start waits up to this long, so that launchers switched on
// together do not all ask at once.
inline constexpr std::int64_t kStartSpreadSeconds = 120;
// Scheduled checks fall within this fraction of the interval around it.
inline constexpr double kScheduleJitter = 0.10;
// After the n-th failure in a row the next try comes after 2^(n-1) of these, at most the interval.
inline constexpr std::int64_t kFirstRetrySeconds = 60;
// A Retry-After longer than this is taken as this.
inline constexpr std::int64_t kMaxRetryAfterSeconds = 24 * 60 * 60;

struct FeedState {
    std::optional<FeedSource> source;       // the [feed] of the user's catalog
    std::vector<AppEntry> own;              // the user's apps as last read
    std::optional<FeedCache> cache;         // the feed in use: taken and signed by a trusted key
    std::vector<AppEntry> apps;             // its apps
    std::optional<std::int64_t> published;  // of the feed in use
    std::optional<std::int64_t> expires;
    FeedTrust trust;             // keys rotated to and revoked, the new home
    bool trust_writable = true;  // false: the file could not be read, so it is left alone
    bool cache_writable = true;
    std::optional<FeedFetch> fetch;
    std::optional<FeedPin> fetching;  // what the running fetch is checked against
    JobLimits limits;
    // The polite schedule: when the next scheduled check is due (seconds since the
    // epoch), for which interval it was planned, and failures in a row.
    std::optional<std::int64_t> next_check_at;
    std::optional<std::int64_t> planned_for;
    int failures = 0;
};

// Takes the user's catalog as read; the last feed taken is used while a trusted key
// signs it, and `apps` becomes the list of both.
void use_catalog(LauncherApp& app, std::vector<AppEntry> own, std::optional<FeedSource> source);
// Starts fetching the feed, if the catalog names one; true while the check waits for it.
bool start_feed_check(LauncherApp& app);
// Advances a running fetch; when it ends, the feed is judged, taken or refused with a
// toast, and the check announces what it found.
void advance_feed_check(LauncherApp& app);

// Whether the feed in use is past its `expires`: it is still shown, its installs and
// updates are paused.
bool feed_out_of_date(const LauncherApp& app);
// Whether installing or updating this app waits for the publisher to renew the feed.
bool paused_by_feed(const LauncherApp& app, const AppEntry& entry);

// The scheduled check with a feed: plans the next one when none is planned (a check
// overdue now is spread over the next kStartSpreadSeconds), and runs it when due.
void run_feed_schedule(LauncherApp& app, std::int64_t interval);

}  // namespace ov
