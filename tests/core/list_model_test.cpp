/*
 * Checks which apps the launcher lists, in what order and in which of three groups: pinned,
 * installed or busy, and the rest. A test loads a small catalog into an app, changes the search,
 * settings, installed list or jobs directly, then reads the result through visible_groups,
 * visible_ids or visible_entries. Those reads share the cache in app.list_cache, so part of the
 * tests compares a kept list with one built afresh. The last tests cover the delay that keeps rows
 * still under the pointer, driven by the fixture's own time instead of real waiting.
 */
#include <gtest/gtest.h>

#include <functional>

#include "engine/frame_steps.h"
#include "engine/launcher_app.h"
#include "engine/list_model.h"
#include "platform/clock.h"
#include "support/app_fixture.h"

namespace ov {
namespace {

using test::AppFixture;
using test::apps_from;

// Publishers and dates chosen so every key orders the apps differently.
constexpr std::string_view kCatalog = R"(
[[apps]]
id = "delta"
name = "Delta"
publisher = "Zed"
tagline = "Draws diagrams"
releases = [ { version = "1.0.0", date = "2026-03-01" } ]

[[apps]]
id = "alpha"
name = "alpha"
publisher = "Orvane"
headline = "Fast ÉDITOR"
releases = [ { version = "2.0.0", date = "2026-09-01" }, { version = "1.0.0", date = "2026-01-01" } ]

[[apps]]
id = "charlie"
name = "Charlie"
publisher = "orvane"
kind = "community"
about = "secret word"
releases = [ { version = "3.0.0-beta", date = "2026-12-01", prerelease = true } ]

[[apps]]
id = "bravo"
name = "Bravo"
publisher = "Acme"
kind = "Community"
coming_soon = true
)";

// The fixture comes before the app because members are initialised in order and make() is called
// on it. The installed list is emptied so that a test begins with no second group and adds just
// the installs it needs. Table tests build a new Model for each case, so no setting or cached list
// carries over.
struct Model {
    AppFixture f;
    LauncherApp app = f.make();
    Model() {
        app.set_apps(apps_from(kCatalog));
        app.installed.apps.clear();
    }
    // Joins the three groups into one list of ids, so a mismatch here can come from grouping as
    // well as from sorting.
    std::vector<std::string> shown() const { return visible_groups(app).joined(); }
    using Ids = std::vector<std::string>;
};

// Spaces are trimmed at the ends but kept inside, so "bra vo" finds nothing, while a query of
// spaces alone counts as empty and lists everything. "diagram" is found in delta's tagline and
// "orvane" in two publishers that differ in case. Matches stay in catalog order.
TEST(ListModel, SearchTrimsIgnoresCaseAndLooksOnlyAtNamedFields) {
    struct Case {
        const char* query;
        Model::Ids expected;
    };
    const Case cases[] = {
        {"", {"delta", "alpha", "charlie", "bravo"}},
        {"   ", {"delta", "alpha", "charlie", "bravo"}},
        {"  ALPHA ", {"alpha"}},
        {"éditor", {"alpha"}},  // full Unicode lower-casing of the headline
        {"diagram", {"delta"}},
        {"orvane", {"alpha", "charlie"}},
        {"secret", {}},  // about is not searched
        {"bravo", {"bravo"}},
        {"bra vo", {}},
    };
    for (const Case& c : cases) {
        Model m;
        m.app.search = c.query;
        EXPECT_EQ(m.shown(), c.expected) << '"' << c.query << '"';
    }
}

TEST(ListModel, HiddenCommunityAndPinnedLists) {
    Model m;
    // The filter compares the kind exactly: charlie's "community" is hidden, bravo's "Community"
    // stays.
    m.app.settings.hide_community_apps = true;
    EXPECT_EQ(m.shown(), (Model::Ids{"delta", "alpha", "bravo"}));  // "Community" differs in case

    // Pinned ids keep the order and the repeats of the setting. Of the five, "ghost" falls out
    // because the catalog lacks it and alpha because it is hidden, which leaves bravo, delta,
    // bravo. Charlie is still hidden by the community setting, so the other two groups end up
    // empty.
    m.app.settings.pinned = {"bravo", "ghost", "delta", "bravo", "alpha"};
    m.app.settings.hidden = {"alpha"};
    const VisibleGroups g = visible_groups(m.app);
    EXPECT_EQ(g.pinned, (Model::Ids{"bravo", "delta", "bravo"}));
    EXPECT_TRUE(g.installed.empty());
    EXPECT_TRUE(g.others.empty());
}

TEST(ListModel, InstalledAndBusyAppsFormTheSecondGroup) {
    Model m;
    // Charlie is both installed and being updated, yet must appear once. Alpha is not installed
    // and joins the group through its job alone. Charlie is queued first but listed second: the
    // group follows the catalog, not the queue.
    m.app.installed.apps["charlie"] = {"1.0", 1, "", "demo", "", true};
    m.app.queue("charlie", JobKind::Update, std::nullopt);
    m.app.queue("alpha", JobKind::Install, std::nullopt);
    std::vector<AppEntry> apps = m.app.apps();
    // The status of delta becomes UpToDate because of its program, but its group doesn't change:
    // grouping asks for an installed record or a job, not for the status.
    apps[0].program = "delta.exe";  // present but not installed by us
    m.app.set_apps(std::move(apps));
    const VisibleGroups g = visible_groups(m.app);
    EXPECT_EQ(g.installed, (Model::Ids{"alpha", "charlie"}));
    EXPECT_EQ(g.others, (Model::Ids{"delta", "bravo"}));
    EXPECT_EQ(status(m.app, *m.app.find_app("charlie")), AppStatus::Busy);
    EXPECT_EQ(status(m.app, *m.app.find_app("delta")), AppStatus::UpToDate);
}

// The descending flag means something different per key: Suite and NameZa ignore it, Author
// reverses the whole list including ties, Released keeps ties in catalog order, and Status
// reverses inside each group while the second group stays ahead of the third.
TEST(ListModel, EachSortKeyAndTheDescendingRule) {
    struct Case {
        SortKey key;
        bool descending;
        Model::Ids expected;
    };
    // Pre-releases are off here, so charlie, whose one release is a pre-release, counts as undated
    // just like bravo. RecentlyUpdated therefore gives alpha (September), delta (March), then the
    // undated two. Released without the flag starts with those two, because a missing date is 0
    // and sorts as the oldest.
    const Case cases[] = {
        {SortKey::Suite, true, {"delta", "alpha", "charlie", "bravo"}},
        {SortKey::RecentlyUpdated, false, {"alpha", "delta", "charlie", "bravo"}},  // no release date: last
        {SortKey::FrequentlyUsed, false, {"delta", "alpha", "charlie", "bravo"}},   // tie: by name
        {SortKey::NameAz, false, {"alpha", "bravo", "charlie", "delta"}},
        {SortKey::NameZa, true, {"delta", "charlie", "bravo", "alpha"}},  // flag ignored
        {SortKey::Released, false, {"charlie", "bravo", "delta", "alpha"}},
        {SortKey::Released, true, {"alpha", "delta", "charlie", "bravo"}},  // equal dates keep catalog order
        {SortKey::Author, false, {"bravo", "alpha", "charlie", "delta"}},
        {SortKey::Author, true, {"delta", "charlie", "alpha", "bravo"}},  // same publisher: reverse catalog order
        // Busy alpha and installed delta form the second group, the others the third.
        {SortKey::Status, false, {"alpha", "delta", "charlie", "bravo"}},
        {SortKey::Status, true, {"delta", "alpha", "bravo", "charlie"}},
    };
    for (const Case& c : cases) {
        Model m;
        // Alpha and charlie share the count 2 to force a tie, and bravo has no entry at all, which
        // ranks it below them.
        m.app.settings.launches = {{"delta", 5}, {"charlie", 2}, {"alpha", 2}};
        m.app.settings.sort = c.key;
        m.app.settings.sort_descending = c.descending;
        // Installs and jobs are added for the Status key alone. With them, the other cases would
        // be split into groups first, and the expected orders would no longer show the plain
        // effect of their key.
        if (c.key == SortKey::Status) {
            m.app.installed.apps["delta"] = {"1.0.0", 1, "", "demo", "", true};
            m.app.queue("alpha", JobKind::Install, std::nullopt);
        }
        EXPECT_EQ(m.shown(), c.expected) << static_cast<int>(c.key) << " desc=" << c.descending;
    }
}

TEST(ListModel, StatusReleaseDateAndPrereleases) {
    Model m;
    // The reference points at an entry of the app's catalog, so it is used only before set_apps
    // replaces that catalog at the end of the test.
    const AppEntry& charlie = *m.app.find_app("charlie");
    EXPECT_EQ(release_date(m.app, charlie), 0);
    m.app.settings.prereleases = true;
    // With pre-releases allowed, the December release counts. The value is midnight UTC of its day
    // in seconds since the Unix epoch.
    EXPECT_EQ(release_date(m.app, charlie), 1796083200);

    // Version 1.0.0 is behind the catalog's 2.0.0, hence an update. Keeping alpha at 1.0.0 in the
    // settings then makes that the wanted version, and the same install is up to date.
    m.app.installed.apps["alpha"] = {"1.0.0", 1, "", "demo", "", true};
    EXPECT_EQ(status(m.app, *m.app.find_app("alpha")), AppStatus::UpdateAvailable);
    m.app.settings.versions["alpha"] = "1.0.0";
    EXPECT_EQ(status(m.app, *m.app.find_app("alpha")), AppStatus::UpToDate);
    EXPECT_EQ(status(m.app, *m.app.find_app("bravo")), AppStatus::ComingSoon);
    EXPECT_EQ(status(m.app, *m.app.find_app("delta")), AppStatus::Available);

    // An empty catalog must give an empty list, and the sort label must still be available without
    // any app.
    m.app.set_apps({});
    EXPECT_TRUE(m.shown().empty());
    EXPECT_EQ(sort_label(m.app, SortKey::NameAz), "Name (A–Z)");
}

// Stepping moves through the visible list and wraps at both ends: -1 from delta, at position 0,
// lands on bravo at position 3. An unset or unlisted id counts as position 0, so +1 gives alpha at
// position 1.
TEST(ListModel, StepDetailsWrapsAndFallsBackToTheFirstApp) {
    Model m;  // visible: delta, alpha, charlie, bravo
    struct Case {
        std::optional<std::string> from;
        int delta;
        std::optional<std::string> to;
    };
    const Case cases[] = {
        {"delta", -1, "bravo"},      {"bravo", +1, "delta"},      {"alpha", +1, "charlie"},
        {std::nullopt, +1, "alpha"}, {"hidden-one", +1, "alpha"},  // not listed: position 0
    };
    for (const Case& c : cases) {
        m.app.details = c.from;
        // Set again for each case, because a step has to close an open picture along with changing
        // the app.
        m.app.lightbox = std::make_pair(std::string("delta"), std::size_t{1});
        step_details(m.app, c.delta);
        EXPECT_EQ(m.app.details, c.to);
        EXPECT_FALSE(m.app.lightbox);
    }
    m.app.search = "delta";  // one app: both directions stay
    step_details(m.app, -1);
    EXPECT_EQ(m.app.details, "delta");
    // With nothing visible there is no position to step to, so the details stay on the app they
    // showed.
    m.app.search = "nothing matches";
    step_details(m.app, 1);
    EXPECT_EQ(m.app.details, "delta");
}

// The model is kept between frames: after any change of what it reads, it
// shows what a fresh build shows.
TEST(ListModel, KeptListFollowsEachOfItsInputs) {
    // The change runs after the list was built and tells the model nothing. A new input of the
    // list needs its own case here, with a setup in which changing it alters the order or a group.
    struct Case {
        const char* what;
        std::function<void(LauncherApp&)> before;  // set up, then the list is built
        std::function<void(LauncherApp&)> change;
    };
    const auto none = [](LauncherApp&) {};
    // Version changes leave the groups alone, so they become visible only when sorting by status.
    // All three apps are installed here and share the second group; a change of one status then
    // moves its app inside that group.
    const auto by_status = [](LauncherApp& a) {
        a.settings.sort = SortKey::Status;
        a.installed.apps["delta"].version = "1.0.0";    // up to date
        a.installed.apps["alpha"].version = "1.0.0";    // 2.0.0 is out
        a.installed.apps["charlie"].version = "2.0.0";  // only a pre-release is newer
    };
    const Case cases[] = {
        {"search", none, [](LauncherApp& a) { a.search = "alpha"; }},
        {"hidden", none, [](LauncherApp& a) { a.settings.hidden.push_back("delta"); }},
        {"pinned", none, [](LauncherApp& a) { a.settings.pinned = {"charlie"}; }},
        {"community", none, [](LauncherApp& a) { a.settings.hide_community_apps = true; }},
        {"sort", none, [](LauncherApp& a) { a.settings.sort = SortKey::NameAz; }},
        {"descending", [](LauncherApp& a) { a.settings.sort = SortKey::Author; },
         [](LauncherApp& a) { a.settings.sort_descending = true; }},
        {"installed", none, [](LauncherApp& a) { a.installed.apps["charlie"].version = "1.0.0"; }},
        {"installed version", by_status, [](LauncherApp& a) { a.installed.apps["alpha"].version = "2.0.0"; }},
        {"kept version", by_status, [](LauncherApp& a) { a.settings.versions["alpha"] = "1.0.0"; }},
        {"pre-releases", by_status, [](LauncherApp& a) { a.settings.prereleases = true; }},
        {"launches", [](LauncherApp& a) { a.settings.sort = SortKey::FrequentlyUsed; },
         [](LauncherApp& a) { a.settings.launches["charlie"] = 5; }},
        {"job", none, [](LauncherApp& a) { a.jobs.emplace_back().app_id = "bravo"; }},
        {"catalog without an app", none,
         [](LauncherApp& a) {
             // Works on a copy and hands it back through set_apps, so the catalog is replaced as a
             // whole. Index 1 is alpha in catalog order.
             std::vector<AppEntry> apps = a.apps();
             apps.erase(apps.begin() + 1);  // alpha
             a.set_apps(std::move(apps));
         }},
        {"catalog", [](LauncherApp& a) { a.settings.sort = SortKey::NameAz; },
         [](LauncherApp& a) {
             std::vector<AppEntry> apps = a.apps();
             // The ids stay the same and just a name changes: under NameAz alpha moves from first
             // to last, which a check of ids alone would miss.
             apps[1].name = "Zulu";  // alpha
             a.set_apps(std::move(apps));
         }},
    };
    for (const Case& c : cases) {
        Model m;
        c.before(m.app);
        // This first read builds the list that is then kept; without it the change would be seen
        // by a first build, and the case would prove nothing.
        const Model::Ids before = m.shown();
        const VisibleGroups kept_before = visible_groups(m.app);
        c.change(m.app);
        const Model::Ids kept = visible_ids(m.app);
        const VisibleGroups kept_groups = visible_groups(m.app);
        // Marks the kept list as not built, so the next read computes it again from the same
        // inputs. Both kept results must be read before this line.
        m.app.list_cache.built = false;
        const VisibleGroups fresh = visible_groups(m.app);
        EXPECT_EQ(kept, fresh.joined()) << c.what;
        EXPECT_EQ(kept_groups.installed, fresh.installed) << c.what;
        EXPECT_EQ(kept_groups.pinned, fresh.pinned) << c.what;
        // Guards the table itself: if a change altered neither the order nor a group, a stale list
        // would equal the fresh one and the case would pass for no reason. The job case, for
        // instance, shows by moving bravo into the second group.
        EXPECT_TRUE(before != kept || kept_before.installed != fresh.installed || kept_before.pinned != fresh.pinned)
            << c.what << ": the change should show";
        // Stops the test on a size mismatch, since the loop below indexes visible_entries by the
        // positions of the kept ids.
        ASSERT_EQ(visible_entries(m.app).size(), kept.size()) << c.what;
        for (std::size_t i = 0; i < kept.size(); ++i) EXPECT_EQ(visible_entries(m.app)[i]->id, kept[i]) << c.what;
    }
}

}  // namespace
}  // namespace ov

namespace ov {
namespace {

// Rows: alpha (installed), then the others by suite order. An install of the last app
// would move it up under a pointer that rests over the list.
struct HeldOrder : ::testing::Test {
    test::AppFixture f;
    LauncherApp app = f.make();
    // Also called by a test body before each of its cases, so it resets both the catalog and the
    // installed list instead of relying on a new fixture.
    void SetUp() override {
        app.set_apps(test::apps_from(R"(
[[apps]]
id = "alpha"
name = "Alpha"
[[apps]]
id = "bravo"
name = "Bravo"
[[apps]]
id = "charlie"
name = "Charlie"
)"));
        app.installed.apps.clear();
        app.installed.apps["alpha"].version = "1.0.0";
    }
    // Hold times are compared exactly, so instants come from the app's own clock, the one
    // f.time->advance moves.
    platform::Instant now() const { return app.clock.monotonic(); }
    // Writes the installed record directly, without a job, so the new version is the single thing
    // that moves charlie ahead of bravo.
    void install_charlie() { app.installed.apps["charlie"].version = "1.0.0"; }
    using Ids = std::vector<std::string>;
    const Ids before{"alpha", "bravo", "charlie"};
    const Ids after{"alpha", "charlie", "bravo"};
};

TEST_F(HeldOrder, AStatusChangeWaitsUnderAMovingPointerAndAfterAClick) {
    using namespace std::chrono_literals;
    // The two holds are independent. A pointer over the list holds the order until 2000 ms after
    // its last move; a click holds it for 1000 ms even when the pointer has left. An age of one
    // hour means that hold is long over.
    struct Case {
        const char* what;
        bool over;
        std::chrono::milliseconds since_move, since_click, until_change;
    };
    const Case cases[] = {
        {"pointer moving over the list", true, 0ms, 1h, 2000ms},
        {"pointer resting over the list", true, 2000ms, 1h, 0ms},
        {"just clicked, pointer gone", false, 1h, 0ms, 1000ms},
        {"pointer elsewhere", false, 0ms, 1h, 0ms},
    };
    for (const Case& c : cases) {
        // The cases share one app, so the kept order and the pointer state of the previous case
        // must go first. Otherwise the old order could still be held and the check below would not
        // see a normal build.
        SetUp();
        app.list_cache = {};
        app.pointer_over_list = {};
        ASSERT_EQ(visible_ids(app), before);
        app.pointer_over_list = {c.over, now() - c.since_move, now() - c.since_click};
        install_charlie();
        // A hold that has lasted exactly its full time is over: 2000 ms after the last move the
        // new order shows at once, and no end is reported.
        if (c.until_change == 0ms) {
            EXPECT_EQ(visible_ids(app), after) << c.what;
            EXPECT_FALSE(held_order_ends_in(app)) << c.what;
            continue;
        }
        EXPECT_EQ(visible_ids(app), before) << c.what;
        EXPECT_EQ(held_order_ends_in(app), c.until_change) << c.what;
        // Without input nothing else would cause a redraw, so the wait returned for the next frame
        // may not run past the end of the hold by more than 1 ms.
        EXPECT_LE(finish_frame(app), c.until_change + 1ms) << c.what;  // a frame comes to reorder
        f.time->advance(c.until_change);
        EXPECT_EQ(visible_ids(app), after) << c.what;
        EXPECT_FALSE(held_order_ends_in(app)) << c.what;
    }
}

TEST_F(HeldOrder, WhatThePersonChoosesShowsAtOnce) {
    ASSERT_EQ(visible_ids(app), before);
    // Starts both holds at their full length, and time is not advanced in this test, so any
    // reordering below comes from the person's choice and not from a hold running out.
    app.pointer_over_list = {true, now(), now()};
    install_charlie();
    // Confirms that the hold is in force; if it were not, the checks after it would pass without
    // showing anything.
    ASSERT_EQ(visible_ids(app), before);
    app.settings.sort = SortKey::NameZa;
    EXPECT_EQ(visible_ids(app), (Ids{"charlie", "alpha", "bravo"}));  // installed first, each group Z to A
    app.settings.sort = SortKey::Suite;
    // The letter is in all three names, so no row drops out and the result shows the order alone:
    // charlie has moved up although the pointer hold has not ended.
    app.search = "a";
    EXPECT_EQ(visible_ids(app), after);
    app.search.clear();
    app.settings.hidden.push_back("bravo");
    EXPECT_EQ(visible_ids(app), (Ids{"alpha", "charlie"}));
}

}  // namespace
}  // namespace ov
