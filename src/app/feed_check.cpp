#include "app/feed_check.h"

#include <variant>

#include "app/launcher_app.h"
#include "i18n/translate.h"
#include "store/values.h"

namespace ov {
namespace {

void refused(LauncherApp& app, const Failure& failure) {
    app.toast(fill(app.t("Couldn't update the catalog: {e}"), {{"e", failure_text(failure, app.spanish)}}));
}

void show_list(LauncherApp& app) {
    app.apps = app.feed.cache ? merge_apps(app.feed.apps, app.feed.own) : app.feed.own;
    ++app.catalog_generation;
}

// Whether the user's catalog still pins the key that the fetched feed is checked against.
bool still_pinned(const FeedState& feed, const FeedPin& pin) {
    if (!feed.source) return false;
    const auto key = parse_minisign_key(feed.source->public_key);
    return key && key->id == pin.key.id && key->key == pin.key.key;
}

}  // namespace

void use_catalog(LauncherApp& app, std::vector<AppEntry> own, std::optional<FeedSource> source) {
    FeedState& feed = app.feed;
    feed.own = std::move(own);
    feed.source = std::move(source);
    feed.cache.reset();
    feed.apps.clear();
    if (feed.source) {
        // The last feed taken counts while the pinned key signs it, wherever it came from:
        // a publisher may move the feed, and its serials go on.
        const auto key = parse_minisign_key(feed.source->public_key);
        auto cache = load_feed_cache(app.paths.feed_cache());
        if (key && cache) {
            const FeedPin pin{cache->url, *key};
            FeedVerdict verdict = judge_feed(cache->text, cache->signature, pin, nullptr);
            if (!verdict.failure && verdict.catalog.serial == cache->serial) {
                feed.apps = std::move(verdict.catalog.apps);
                feed.cache = std::move(cache);
            }
        }
    }
    show_list(app);
}

bool start_feed_check(LauncherApp& app) {
    FeedState& feed = app.feed;
    if (!feed.source) return false;
    if (feed.fetch) return true;  // the running fetch ends this check too
    auto pin = pin_feed(*feed.source);
    if (const Failure* failure = std::get_if<Failure>(&pin)) {
        refused(app, *failure);
        return false;
    }
    feed.fetching = std::get<FeedPin>(std::move(pin));
    feed.fetch = start_feed_fetch(feed.fetching->url, app.paths.feed_downloads(), feed.limits);
    return true;
}

void advance_feed_check(LauncherApp& app) {
    FeedState& feed = app.feed;
    if (!feed.fetch || !tick_feed_fetch(*feed.fetch)) return;
    FeedFetch fetch = std::move(*feed.fetch);
    feed.fetch.reset();
    const FeedPin pin = std::move(*feed.fetching);
    feed.fetching.reset();

    if (const Failure* failure = fetch.failure()) {
        refused(app, *failure);
    } else if (!still_pinned(feed, pin)) {
        // The user pinned another key meanwhile: the next check fetches for that one.
    } else {
        const FeedCache* last = feed.cache ? &*feed.cache : nullptr;
        FeedVerdict verdict = judge_feed(fetch.feed.body, fetch.signature.body, pin, last);
        if (verdict.failure) {
            refused(app, *verdict.failure);
        } else {
            FeedCache taken{pin.url, std::move(fetch.feed.body), std::move(fetch.signature.body),
                            *verdict.catalog.serial, now(app.clock)};
            // A cache that cannot be written only costs a fetch at the next start.
            (void)save_feed_cache(app.paths.feed_cache(), taken);
            feed.cache = std::move(taken);
            feed.apps = std::move(verdict.catalog.apps);
            show_list(app);
        }
    }
    app.announce_updates();
}

}  // namespace ov
