#include "engine/feed_check.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <variant>

#include "engine/launcher_app.h"
#include "i18n/translate.h"
#include "store/json_file.h"
#include "store/values.h"

namespace ov {
namespace {

void refused(LauncherApp& app, const Failure& failure) {
    app.toast(fill(app.t("Couldn't update the catalog: {e}"), {{"e", failure_text(failure, app.spanish)}}));
}

void show_list(LauncherApp& app) {
    app.set_apps(app.feed.cache ? merge_apps(app.feed.apps, app.feed.own) : app.feed.own);
}

// a + b, held at the ends of the range.
std::int64_t plus(std::int64_t a, std::int64_t b) {
    std::int64_t sum = 0;
    if (__builtin_add_overflow(a, b, &sum))
        return b > 0 ? std::numeric_limits<std::int64_t>::max() : std::numeric_limits<std::int64_t>::min();
    return sum;
}

// A draw in [0, 1) from the app's source of randomness.
double draw(const LauncherApp& app) {
    const double r = app.random ? app.random() : 0.5;
    return std::clamp(r, 0.0, std::nextafter(1.0, 0.0));
}

// `seconds` moved at random within ±kScheduleJitter of itself.
std::int64_t jittered(const LauncherApp& app, std::int64_t seconds) {
    const double factor = 1.0 - kScheduleJitter + 2 * kScheduleJitter * draw(app);
    return static_cast<std::int64_t>(std::llround(static_cast<double>(seconds) * factor));
}

std::optional<std::int64_t> interval_of(const LauncherApp& app) { return check_interval(app.settings.check_every); }

// The next scheduled check after one that ended (well or not) at `at`.
void plan_after_check(LauncherApp& app, std::int64_t at, bool failed, std::optional<std::int64_t> retry_after) {
    FeedState& feed = app.feed;
    const auto interval = interval_of(app);
    feed.failures = failed ? std::min(feed.failures + 1, 62) : 0;
    if (!interval) {
        feed.next_check_at.reset();
        return;
    }
    feed.planned_for = interval;
    std::int64_t delay = jittered(app, *interval);
    if (failed) {
        // 1, 2, 4 … minutes, never longer than the interval, each spread by the jitter.
        const int doublings = std::min(feed.failures - 1, 30);
        const std::int64_t backoff = std::min<std::int64_t>(kFirstRetrySeconds << doublings, *interval);
        delay = jittered(app, backoff);
    }
    if (retry_after) delay = std::max(delay, std::min(*retry_after, kMaxRetryAfterSeconds));
    feed.next_check_at = plus(at, std::max<std::int64_t>(delay, 1));
}

// A file of the previous feed's state that did not read whole is kept aside before it is
// ever written again; one the system would not read is left alone for this run.
template <class Record>
bool keep_aside(LauncherApp& app, const std::filesystem::path& file, const Loaded<Record>& loaded) {
    if (app.screenshot_path) return false;  // a picture writes nothing
    if (loaded.state == FileState::Damaged)
        return json_file::keep_unreadable(file, loaded.bytes, now(app.clock)).has_value();
    return loaded.state != FileState::Unreadable;
}

// Whether the feed the running fetch is checked against is still the one the user's
// catalog names, with the same keys.
bool still_pinned(const FeedState& feed, const FeedPin& pin) {
    if (!feed.source) return false;
    const auto current = pin_feed(*feed.source, &feed.trust);
    const FeedPin* now_pin = std::get_if<FeedPin>(&current);
    if (!now_pin || now_pin->url != pin.url || now_pin->keys.size() != pin.keys.size()) return false;
    for (std::size_t i = 0; i < pin.keys.size(); ++i)
        if (now_pin->keys[i].line != pin.keys[i].line) return false;
    return true;
}

void take(LauncherApp& app, FeedCache cache, Catalog catalog) {
    FeedState& feed = app.feed;
    feed.published = catalog.published;
    feed.expires = catalog.expires;
    feed.apps = std::move(catalog.apps);
    feed.cache = std::move(cache);
    show_list(app);
}

}  // namespace

void use_catalog(LauncherApp& app, std::vector<AppEntry> own, std::optional<FeedSource> source) {
    FeedState& feed = app.feed;
    feed.own = std::move(own);
    feed.source = std::move(source);
    feed.cache.reset();
    feed.apps.clear();
    feed.published.reset();
    feed.expires.reset();
    if (feed.source) {
        auto trust = read_feed_trust(app.paths.feed_trust());
        feed.trust_writable = keep_aside(app, app.paths.feed_trust(), trust);
        feed.trust = trust.state == FileState::Whole ? std::move(trust.value) : FeedTrust{};
        auto cache = read_feed_cache(app.paths.feed_cache());
        feed.cache_writable = keep_aside(app, app.paths.feed_cache(), cache);
        // The last feed taken counts while a trusted key signs it and it names an
        // address the user's catalog (or a feed it moved to) gives.
        const auto pin = pin_feed(*feed.source, &feed.trust);
        if (cache.state == FileState::Whole && std::holds_alternative<FeedPin>(pin)) {
            FeedVerdict verdict = judge_feed(cache.value.text, cache.value.signature, std::get<FeedPin>(pin), nullptr);
            if (!verdict.failure && verdict.catalog.serial == cache.value.serial)
                take(app, std::move(cache.value), std::move(verdict.catalog));
        }
    }
    show_list(app);
}

bool start_feed_check(LauncherApp& app) {
    FeedState& feed = app.feed;
    if (!feed.source) return false;
    if (feed.fetch) return true;  // the running fetch ends this check too
    auto pin = pin_feed(*feed.source, &feed.trust);
    if (const Failure* failure = std::get_if<Failure>(&pin)) {
        refused(app, *failure);
        // The user's catalog is wrong: asking sooner would not mend it.
        plan_after_check(app, now(app.clock), false, std::nullopt);
        return false;
    }
    feed.fetching = std::get<FeedPin>(std::move(pin));
    // Validators only for the copy held from this very address: a 304 means "that copy".
    FeedValidators validators;
    if (feed.cache && feed.cache->url == feed.fetching->url)
        validators = {feed.cache->feed_etag, feed.cache->feed_modified, feed.cache->signature_etag,
                      feed.cache->signature_modified};
    feed.fetch = start_feed_fetch(feed.fetching->url, app.paths.feed_downloads(), feed.limits, validators);
    return true;
}

void advance_feed_check(LauncherApp& app) {
    FeedState& feed = app.feed;
    if (!feed.fetch || !tick_feed_fetch(*feed.fetch)) return;
    FeedFetch fetch = std::move(*feed.fetch);
    feed.fetch.reset();
    const FeedPin pin = std::move(*feed.fetching);
    feed.fetching.reset();
    const std::int64_t at = now(app.clock);

    bool failed = false;
    const bool feed_same = fetch.feed.not_modified;
    const bool signature_same = fetch.signature.not_modified;
    if (const Failure* failure = fetch.failure()) {
        refused(app, *failure);
        failed = true;
    } else if (!still_pinned(feed, pin)) {
        // The user named another feed or keys meanwhile: the next check fetches for those.
    } else if ((feed_same || signature_same) && !(feed.cache && feed.cache->url == pin.url)) {
        // A 304 for a copy no longer held: nothing to compare, the next check fetches whole.
    } else if (feed_same && signature_same) {
        // Neither changed: nothing new, only the check's time moves on.
    } else {
        FeedCache* last = feed.cache ? &*feed.cache : nullptr;
        std::string text = feed_same ? last->text : std::move(fetch.feed.body);
        std::string signature = signature_same ? last->signature : std::move(fetch.signature.body);
        FeedVerdict verdict = judge_feed(text, signature, pin, last, at);
        if (verdict.failure) {
            refused(app, *verdict.failure);
            failed = true;
        } else {
            FeedCache taken{pin.url, std::move(text), std::move(signature), *verdict.catalog.serial, at};
            taken.feed_etag = feed_same ? last->feed_etag : fetch.feed.etag;
            taken.feed_modified = feed_same ? last->feed_modified : fetch.feed.modified;
            taken.signature_etag = signature_same ? last->signature_etag : fetch.signature.etag;
            taken.signature_modified = signature_same ? last->signature_modified : fetch.signature.modified;
            // A cache that cannot be written only costs a fetch at the next start.
            if (feed.cache_writable) (void)save_feed_cache(app.paths.feed_cache(), taken);
            FeedTrust trust = next_trust(feed.trust, *feed.source, verdict.catalog, verdict.signer);
            if (feed_trust_to_json(trust) != feed_trust_to_json(feed.trust) && feed.trust_writable)
                (void)save_feed_trust(app.paths.feed_trust(), trust);
            feed.trust = std::move(trust);
            take(app, std::move(taken), std::move(verdict.catalog));
        }
    }
    plan_after_check(app, at, failed, fetch.retry_after());
    app.announce_updates();
}

bool feed_out_of_date(const LauncherApp& app) {
    return app.feed.cache && app.feed.expires && now(app.clock) >= *app.feed.expires;
}

bool paused_by_feed(const LauncherApp& app, const AppEntry& entry) { return entry.from_feed && feed_out_of_date(app); }

void run_feed_schedule(LauncherApp& app, std::int64_t interval) {
    FeedState& feed = app.feed;
    const std::int64_t at = now(app.clock);
    if (!feed.next_check_at || feed.planned_for != interval) {
        feed.planned_for = interval;
        const std::int64_t last = app.settings.last_check.value_or(at);
        // Overdue now (at start, or after a longer interval was shortened): soon, at a random moment.
        if (at >= last &&
            static_cast<std::uint64_t>(at) - static_cast<std::uint64_t>(last) >= static_cast<std::uint64_t>(interval))
            feed.next_check_at = plus(at, static_cast<std::int64_t>(draw(app) * (kStartSpreadSeconds + 1)));
        else
            feed.next_check_at = plus(last, jittered(app, interval));
    }
    if (feed.fetch || at < *feed.next_check_at) return;
    // Planned again in case the check ends at once; the fetch's end plans it anew.
    feed.next_check_at = plus(at, jittered(app, interval));
    app.check_now();
}

}  // namespace ov
