/*
 * Turns the catalog into the ordered, grouped ids the views draw, and keeps the result between
 * frames. The three visible_ functions go through list_cache, which fingerprints the inputs, hands
 * back the kept lists while nothing changed, and otherwise filters, sorts and groups the catalog
 * again. While the pointer is active over the list, or just after a click, a change of status
 * leaves the ids in their former order, and a call after that time rebuilds them. The cache is a
 * mutable member of the app, so it is written even through a const reference.
 */
#include "engine/list_model.h"

#include <algorithm>
#include <chrono>
#include <set>
#include <unordered_map>

#include "base/fingerprint.h"
#include "base/unicode.h"
#include "engine/launcher_app.h"
#include "platform/clock.h"
#include "platform/text.h"
#include "store/values.h"

namespace ov {
namespace {

bool listed(const std::vector<std::string>& list, std::string_view id) {
    return std::find(list.begin(), list.end(), id) != list.end();
}

// `query` must already be in lower case, as build_groups passes it: only the app's own texts are
// lowered here.
bool matches(const AppEntry& app, std::string_view query) {
    if (query.empty()) return true;
    for (const std::string* text : {&app.name, &app.tagline, &app.headline, &app.publisher})
        if (platform::to_lower(*text).find(query) != std::string::npos) return true;
    return false;
}

// One filtered app with the sort key of the current order, computed once per build.
struct Row {
    const AppEntry* app;
    std::size_t position;  // index of the first catalog entry with this id
    // `number` holds a date, a launch count or a status rank and `text` a lower-case name or
    // publisher, depending on the sort.
    std::int64_t number = 0;
    std::string text;
};

}  // namespace

std::vector<std::string> VisibleGroups::joined() const {
    std::vector<std::string> all;
    all.reserve(pinned.size() + installed.size() + others.size());
    all.insert(all.end(), pinned.begin(), pinned.end());
    all.insert(all.end(), installed.begin(), installed.end());
    all.insert(all.end(), others.begin(), others.end());
    return all;
}

// The order of the tests is the precedence: an installed app with a job is Busy even when an
// update waits for it.
AppStatus status(const LauncherApp& app, const AppEntry& entry) {
    if (entry.coming_soon) return AppStatus::ComingSoon;
    if (app.job_for(entry.id)) return AppStatus::Busy;
    if (app.installed_app(entry.id)) return app.has_update(entry) ? AppStatus::UpdateAvailable : AppStatus::UpToDate;
    // A program of the user's own catalog is there to open; a feed's app only once installed.
    if (!entry.program.empty() && !entry.from_feed) return AppStatus::UpToDate;
    return AppStatus::Available;
}

// The 0 of an app without a release puts it after the dated ones under RecentlyUpdated, but before
// them under Released, which runs oldest first.
std::int64_t release_date(const LauncherApp& app, const AppEntry& entry) {
    const Release* current = app.latest(entry);
    return current ? date_to_unix(current->date) : 0;
}

std::string_view sort_label(const LauncherApp& app, SortKey key) {
    switch (key) {
        case SortKey::Suite: return app.t("Suite order");
        case SortKey::RecentlyUpdated: return app.t("Recently updated");
        case SortKey::FrequentlyUsed: return app.t("Frequently used");
        case SortKey::NameAz: return app.t("Name (A–Z)");
        case SortKey::NameZa: return app.t("Name (Z–A)");
        case SortKey::Status: return app.t("Status");
        case SortKey::Released: return app.t("Released");
        case SortKey::Author: return app.t("Author");
    }
    return {};
}

// Ids the catalog lacks are dropped, so the result can be shorter than `ids`. The pointers lead
// into the app's catalog vector and last only as long as it does.
std::vector<const AppEntry*> entries_of(const LauncherApp& app, const std::vector<std::string>& ids) {
    std::unordered_map<std::string_view, const AppEntry*> by_id;
    by_id.reserve(app.apps().size());
    for (const AppEntry& entry : app.apps()) by_id.try_emplace(entry.id, &entry);
    std::vector<const AppEntry*> entries;
    entries.reserve(ids.size());
    for (const std::string& id : ids)
        if (const auto it = by_id.find(id); it != by_id.end()) entries.push_back(it->second);
    return entries;
}

void step_details(LauncherApp& app, int delta) {
    const std::vector<std::string>& visible = visible_ids(app);
    if (visible.empty()) return;
    const auto n = static_cast<long long>(visible.size());
    const auto at = app.details ? std::find(visible.begin(), visible.end(), *app.details) : visible.end();
    // With no details open, or an app the filters now leave out, counting starts at the first
    // place, so a `delta` of 1 lands on the second app.
    const long long i = at == visible.end() ? 0 : at - visible.begin();
    // The remainder of a negative number is negative in C++, hence the added n: with 5 apps, going
    // back one from place 0 gives (-1 + 5) % 5 = 4, the last.
    app.details = visible[static_cast<std::size_t>(((i + delta) % n + n) % n)];
    app.lightbox.reset();
}

namespace {

VisibleGroups build_groups(const LauncherApp& app) {
    const Settings& s = app.settings;
    const std::string query = platform::to_lower(trim(app.search));

    std::unordered_map<std::string_view, std::size_t> first_position;
    std::vector<Row> rows;
    for (std::size_t i = 0; i < app.apps().size(); ++i) {
        const AppEntry& entry = app.apps()[i];
        // Taken before the filters, so hidden apps do not shift positions. A repeated id gets its
        // first entry's position: ids a, b, a have positions 0, 1, 0, and Suite order puts both
        // a's before b.
        const std::size_t position = first_position.try_emplace(entry.id, i).first->second;
        if (listed(s.hidden, entry.id)) continue;
        if (s.hide_community_apps && entry.kind == "community") continue;
        if (!matches(entry, query)) continue;
        rows.push_back({&entry, position, 0, {}});
    }

    for (Row& r : rows) {
        switch (s.sort) {
            case SortKey::Suite: break;
            case SortKey::RecentlyUpdated:
            case SortKey::Released: r.number = release_date(app, *r.app); break;
            case SortKey::FrequentlyUsed: {
                const auto it = s.launches.find(r.app->id);
                r.number = it == s.launches.end() ? 0 : it->second;
                r.text = platform::to_lower(r.app->name);
                break;
            }
            case SortKey::NameAz:
            case SortKey::NameZa: r.text = platform::to_lower(r.app->name); break;
            case SortKey::Status: r.number = static_cast<std::int64_t>(status(app, *r.app)); break;
            case SortKey::Author: r.text = platform::to_lower(r.app->publisher); break;
        }
    }

    // "a before b" for the current key; ties keep the filtered (catalog) order.
    const auto less = [&s](const Row& a, const Row& b) {
        // Every comparison is strict, as std::stable_sort requires: equal rows must not come
        // before each other.
        switch (s.sort) {
            case SortKey::Suite: return a.position < b.position;
            case SortKey::RecentlyUpdated: return a.number > b.number;
            case SortKey::FrequentlyUsed: return a.number != b.number ? a.number > b.number : a.text < b.text;
            case SortKey::NameAz: return a.text < b.text;
            case SortKey::NameZa: return a.text > b.text;
            case SortKey::Status: return a.number != b.number ? a.number > b.number : a.position < b.position;
            case SortKey::Released: return a.number < b.number;
            case SortKey::Author: return a.text != b.text ? a.text < b.text : a.position < b.position;
        }
        return false;
    };
    // Only the keys after the two name orders can be reversed, tie-break included.
    const bool reversed =
        s.sort_descending && (s.sort == SortKey::Status || s.sort == SortKey::Released || s.sort == SortKey::Author);
    // Swapping the arguments reverses the order and stays strict, which negating `less` would not.
    // Two apps of equal status at positions 3 and 7 come out as 7, 3; equal release dates have no
    // tie-break and keep the catalog's order.
    if (reversed) std::stable_sort(rows.begin(), rows.end(), [&](const Row& a, const Row& b) { return less(b, a); });
    else
        std::stable_sort(rows.begin(), rows.end(), less);

    // Pinned apps follow the order of the pins, not the sort, and a pin shows only if its app
    // passed the filters. The other two groups keep the sorted order.
    VisibleGroups groups;
    for (const std::string& id : s.pinned)
        if (std::any_of(rows.begin(), rows.end(), [&](const Row& r) { return r.app->id == id; }))
            groups.pinned.push_back(id);
    for (const Row& r : rows) {
        if (listed(groups.pinned, r.app->id)) continue;
        // A job counts like an installation, so an app changes group as soon as it has one, not
        // when the work ends.
        const bool installed = app.installed_app(r.app->id) || app.job_for(r.app->id);
        (installed ? groups.installed : groups.others).push_back(r.app->id);
    }
    return groups;
}

}  // namespace

namespace {

// A fingerprint of what the user chose to see: the catalog (known by its generation
// and its vector), the search, the sort, the filters, pins and hidden apps.
std::uint64_t chosen_key(const LauncherApp& app) {
    Fingerprint f;
    const auto add_text = [&f](std::string_view text) { f.add(text.data(), text.size()); };
    const Settings& s = app.settings;
    // The vector's address and size go in beside the generation because the cached entries point
    // into that vector.
    f.add(app.catalog_generation());
    f.add(app.apps().data());
    f.add(app.apps().size());
    add_text(app.search);
    f.add(s.sort);
    f.add(s.sort_descending);
    f.add(s.hide_community_apps);
    // Allowing prereleases can change which release is the latest, and with it the dates and
    // statuses sorted by.
    f.add(s.prereleases);
    for (const std::vector<std::string>* list : {&s.hidden, &s.pinned}) {
        // The size marks where each list ends: one id moved from hidden to pinned changes the
        // sizes from 1, 0 to 0, 1, though the id's text is the same.
        f.add(list->size());
        for (const std::string& id : *list) add_text(id);
    }
    return f.value();
}

// A fingerprint of everything the list model reads.
std::uint64_t inputs_key(const LauncherApp& app) {
    Fingerprint f;
    const auto add_text = [&f](std::string_view text) { f.add(text.data(), text.size()); };
    const Settings& s = app.settings;
    f.add(chosen_key(app));
    for (const auto& [id, version] : s.versions) {
        add_text(id);
        add_text(version);
    }
    // Launch counts matter to this sort alone; opening an app under another one does not cause a
    // rebuild.
    if (s.sort == SortKey::FrequentlyUsed) {
        for (const auto& [id, count] : s.launches) {
            add_text(id);
            f.add(count);
        }
    }
    // Unordered: each record's own hash, summed.
    std::uint64_t records = app.installed.apps.size();
    for (const auto& [id, record] : app.installed.apps)
        records += std::hash<std::string>{}(id)*31 + std::hash<std::string>{}(record.version);
    f.add(records);
    // Just the ids and the number of jobs count, so progress within a job does not rebuild the
    // list.
    for (const Job& job : app.jobs) add_text(job.app_id);
    f.add(app.jobs.size());
    return f.value();
}

// The ids of `before` still in `now`, in their old order, then the new ones in theirs.
std::vector<std::string> keep_order(const std::vector<std::string>& before, const std::vector<std::string>& now) {
    // For example, `before` a, b, c and `now` c, a, d give a, c, d: b is gone, a and c keep their
    // old order, and d joins at the end.
    const std::set<std::string_view> in_now(now.begin(), now.end());
    const std::set<std::string_view> in_before(before.begin(), before.end());
    std::vector<std::string> kept;
    kept.reserve(now.size());
    for (const std::string& id : before)
        if (in_now.count(id)) kept.push_back(id);
    for (const std::string& id : now)
        if (!in_before.count(id)) kept.push_back(id);
    return kept;
}

const ListCache& list_cache(const LauncherApp& app) {
    ListCache& cache = app.list_cache;
    const std::uint64_t key = inputs_key(app);
    const bool hold = order_held(app);
    // An unchanged key is not enough when an order was held: once the hold is over, the waiting
    // order must come although no input changed.
    if (cache.built && cache.key == key && !(cache.held && !hold)) return cache;
    const std::uint64_t chosen = chosen_key(app);
    cache.groups = build_groups(app);
    std::vector<std::string> ids = cache.groups.joined();
    // Only a change of status waits; what the user chose shows at once.
    cache.held = hold && cache.built && cache.chosen_key == chosen;
    // `cache.ids` still has the previous order here, so it must not be overwritten before this
    // step. If c of a, b, c gets a job, the new order may be c, a, b while the ids stay a, b, c.
    // The flag drops again when both orders agree, as nothing is then waiting. The groups are not
    // held back and already have the new order.
    if (cache.held) {
        std::vector<std::string> kept = keep_order(cache.ids, ids);
        cache.held = kept != ids;
        ids = std::move(kept);
    }
    cache.ids = std::move(ids);
    // Made from the final ids, so that both lists match index for index.
    cache.entries = entries_of(app, cache.ids);
    cache.key = key;
    cache.chosen_key = chosen;
    cache.built = true;
    return cache;
}

}  // namespace

bool order_held(const LauncherApp& app) {
    const platform::Instant now = app.clock.monotonic();
    const PointerOverList& p = app.pointer_over_list;
    // A move counts only while the pointer is over the list, but a click holds the order even
    // after the pointer has left.
    return (p.over && now - p.moved_at < kOrderHeldUntilRest) || now - p.clicked_at < kOrderHeldAfterClick;
}

std::optional<std::chrono::milliseconds> held_order_ends_in(const LauncherApp& app) {
    // The flag is the one the last list_cache call left, so this answers for the list as last
    // built.
    if (!app.list_cache.held) return std::nullopt;
    const platform::Instant now = app.clock.monotonic();
    const PointerOverList& p = app.pointer_over_list;
    platform::Instant end = p.clicked_at + kOrderHeldAfterClick;
    // Either reason alone holds the order, so the later end counts: a click at 4500 ms and a move
    // at 5000 ms end at 5500 and 7000, giving 7000.
    if (p.over) end = std::max(end, p.moved_at + kOrderHeldUntilRest);
    // Rounded up, since a repaint a fraction of a millisecond early would find the order still
    // held; an end already past gives 0.
    return std::max(std::chrono::ceil<std::chrono::milliseconds>(end - now), std::chrono::milliseconds(0));
}

// Any of these calls may rebuild the cache in place, so iterators and elements from an earlier
// result must not be used after an input changed.
const VisibleGroups& visible_groups(const LauncherApp& app) { return list_cache(app).groups; }
const std::vector<std::string>& visible_ids(const LauncherApp& app) { return list_cache(app).ids; }
const std::vector<const AppEntry*>& visible_entries(const LauncherApp& app) { return list_cache(app).entries; }

}  // namespace ov
