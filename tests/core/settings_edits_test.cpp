/*
 * Exercises the calls through which the interface changes settings. Tests lower settings_dirty by
 * hand, make an edit on an app built by the fixture, then read back the values and the flag.
 * Without that lowering, a flag left over from an earlier step would hide an edit that fails to
 * raise it.
 */
#include <gtest/gtest.h>

#include "engine/launcher_app.h"
#include "engine/settings_edits.h"
#include "support/app_fixture.h"

namespace ov {
namespace {

// Each header click from each order, as a person clicks through the table.
TEST(SettingsEdits, AColumnClickSortsByItOrReversesIt) {
    struct Case {
        SortKey sort;
        bool descending;
        SortKey click;
        SortKey after;
        bool after_descending;
    };
    // The name column reverses by swapping its key, NameAz to NameZa, with the flag left false;
    // Status keeps its key and flips the flag instead.
    const Case cases[] = {
        {SortKey::Suite, false, SortKey::NameAz, SortKey::NameAz, false},
        {SortKey::NameAz, false, SortKey::NameAz, SortKey::NameZa, false},
        {SortKey::NameZa, false, SortKey::NameAz, SortKey::NameAz, false},
        {SortKey::NameAz, false, SortKey::Status, SortKey::Status, false},
        {SortKey::Status, false, SortKey::Status, SortKey::Status, true},
        {SortKey::Status, true, SortKey::Status, SortKey::Status, false},
        {SortKey::Status, true, SortKey::Released, SortKey::Released, false},
    };
    test::AppFixture fixture;
    LauncherApp app = fixture.make();
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.click));
        app.settings.sort = c.sort;
        app.settings.sort_descending = c.descending;
        app.settings_dirty = false;
        sort_by_column(app, c.click);
        EXPECT_EQ(app.settings.sort, c.after);
        EXPECT_EQ(app.settings.sort_descending, c.after_descending);
        EXPECT_TRUE(app.settings_dirty);
        // After the second row the sort is NameZa while the click was NameAz, so either key must
        // count as the same column.
        EXPECT_TRUE(column_active(app.settings, c.click));
    }
}

TEST(SettingsEdits, EachChangeIsMarkedForSavingAndNothingElse) {
    test::AppFixture fixture;
    LauncherApp app = fixture.make();
    app.settings_dirty = false;
    // The flag must follow a real difference in the settings, not the mere call.
    edit_settings(app, [](Settings&) {});
    EXPECT_FALSE(app.settings_dirty);
    edit_settings(app, [](Settings& s) { s.notify = !s.notify; });
    EXPECT_TRUE(app.settings_dirty);

    app.settings_dirty = false;
    set_view(app, app.settings.view);
    EXPECT_FALSE(app.settings_dirty);
    set_view(app, View::Table);
    EXPECT_EQ(app.settings.view, View::Table);
    EXPECT_TRUE(app.settings_dirty);

    // Raised first, so that the last check proves sort_by resets it.
    app.settings.sort_descending = true;
    sort_by(app, SortKey::FrequentlyUsed);
    EXPECT_EQ(app.settings.sort, SortKey::FrequentlyUsed);
    EXPECT_FALSE(app.settings.sort_descending);
}

}  // namespace
}  // namespace ov
