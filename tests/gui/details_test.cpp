#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <type_traits>
#include <vector>

#include "engine/launcher_app.h"
#include "gui/harness.h"
#include "gui/screen_text.h"
#include "support/app_fixture.h"
#include "ui/interact.h"
#include "views/views.h"

namespace ov {
namespace {

using test::AppFixture;
using test::apps_from;

// The window and where the drawer's parts land in it.
constexpr float kW = 1440, kH = 748;
// The drawer is 600 wide and starts at 840; its content starts at 865 and is 538 wide.
constexpr float kDrawerLeft = kW - 600;
constexpr float kContentLeft = kDrawerLeft + 1 + 24;
constexpr float kContentWidth = 598 - 60;
constexpr float kHeaderMid = 48 + 21.5f;
// Adds up the heights from the window's top: 258. The last 18 is half a button, so the row reaches
// from 240 to 276.
constexpr float kButtonRowMid = 48 + 44 + 22 + 76 + 14 + 26 + 10 + 18;
constexpr float kButtonWidth = 220;
// The three header buttons stand 44 apart, at 1330, 1374 and 1418.
const ImVec2 kPrevious{kW - 110, kHeaderMid}, kNext{kW - 66, kHeaderMid}, kClose{kW - 22, kHeaderMid};
const ImVec2 kFirstButton{kContentLeft + 20, kButtonRowMid};
// The second button starts one button width and a gap of 8 after the first, at 1093, and is
// clicked 20 points in.
const ImVec2 kSecondButton{kContentLeft + kButtonWidth + 8 + 20, kButtonRowMid};
// The picture viewer at this window size: 608 high, centred 14 above the middle.
constexpr float kPictureMidY = kH / 2 - 14;
// The picture's height is 0.6 of its width: 608 high makes it about 1013 wide, so half is about
// 507. The arrows are clicked 40 points beyond its sides.
constexpr float kPictureHalfWidth = 608 / 0.6f / 2;
const ImVec2 kViewerPrevious{kW / 2 - kPictureHalfWidth - 40, kPictureMidY};
const ImVec2 kViewerNext{kW / 2 + kPictureHalfWidth + 40, kPictureMidY};

// The order matters to the stepping tests: heron, linnet, finch, soon. Heron has two releases but
// no program or download, linnet has three pictures and no releases, and finch has nothing but a
// name.
constexpr std::string_view kCatalog = R"(
[[apps]]
id = "heron"
name = "Orvane Heron"
publisher = "Orvane"
releases = [
  { version = "2.0", date = "2026-03-01", notes = ["Faster"] },
  { version = "1.0", date = "2025-11-16" },
]

[[apps]]
id = "linnet"
name = "Orvane Linnet"
shots = [ { caption = "One" }, { caption = "Two" }, { caption = "Three" } ]

[[apps]]
id = "finch"
name = "Orvane Finch"

[[apps]]
id = "soon"
name = "Soon"
coming_soon = true
)";

// Turns an action into text so that a whole click can be compared at once. A kind without a branch
// becomes "other", so an unexpected action makes a comparison fail instead of passing unseen.
std::string describe(const Action& action) {
    return std::visit(
        [](const auto& a) -> std::string {
            using T = std::decay_t<decltype(a)>;
            // The version is added only if the action carries one: "Install heron" from the main
            // button, "Install heron 2.0" from a release row.
            if constexpr (std::is_same_v<T, action::Install>)
                return "Install " + a.id + (a.version ? " " + *a.version : "");
            else if constexpr (std::is_same_v<T, action::Open>)
                return "Open " + a.id;
            else if constexpr (std::is_same_v<T, action::Update>)
                return "Update " + a.id;
            else if constexpr (std::is_same_v<T, action::AskUninstall>)
                return "AskUninstall " + a.id;
            else if constexpr (std::is_same_v<T, action::Cancel>)
                return "Cancel " + a.id;
            else if constexpr (std::is_same_v<T, action::UnpinVersion>)
                return "UnpinVersion " + a.id;
            else if constexpr (std::is_same_v<T, action::OpenUrl>)
                return "OpenUrl " + a.url;
            else if constexpr (std::is_same_v<T, action::CloseDetails>)
                return "CloseDetails";
            else
                return "other";
        },
        action);
}

struct Drawer {
    AppFixture f;
    LauncherApp app = f.make();
    test::Harness h{kW, kH};
    bool list_clicked = false;
    // The lambda keeps a pointer to this object, so a `Drawer` has to stay where it was made.
    // `list_clicked` is only ever set, never cleared: false at the end of a test covers all its
    // clicks.
    std::function<void()> draw = [this] {
        const ui::Rect screen{0, 0, kW, kH};
        // The list area under the drawer.
        list_clicked |= ui::interact(ImGui::GetID("list"), {0, 48, kW, kH}).clicked;
        draw_details(app, screen);
        draw_picture_viewer(app, screen);
        // Only these two kinds are carried out here, which lets a test see the viewer open and
        // close. Everything else stays queued for `click` to report.
        test::carry_out<action::ShowPicture, action::ClosePicture>(app);
    };

    explicit Drawer(std::string_view open = "heron") {
        app.set_apps(apps_from(kCatalog));
        // Without records, heron starts as not installed; tests that need it installed call
        // `install`.
        app.installed.apps.clear();
        app.details = std::string(open);
    }

    // Actions from earlier clicks or frames are dropped first, so the result belongs to this click
    // alone.
    std::vector<std::string> click(ImVec2 p) {
        app.actions.clear();
        h.click(p, draw);
        std::vector<std::string> out;
        for (const Action& a : app.actions) out.push_back(describe(a));
        return out;
    }
    // Writes the record directly, without running a job, so the status is right from the next
    // frame.
    void install(std::string_view id, std::string version) {
        app.installed.apps[std::string(id)] = {std::move(version), 1, "", "demo", "", true};
    }

    // Middles of the stretches of the column at `x` where the pointer becomes a hand:
    // the drawer's clickable parts from top to bottom.
    std::vector<float> clickables(float x = kContentLeft + 5) {
        std::vector<float> mids;
        float start = -1;
        // Starts at 93, just below the header, so its buttons aren't counted. Parts less than one
        // step of 2 points apart would run together.
        for (float y = 48 + 44 + 1; y < kH; y += 2) {
            h.move({x, y}, draw);
            const bool hand = h.cursor() == ImGuiMouseCursor_Hand;
            if (hand && start < 0) start = y;
            if (!hand && start >= 0) {
                // `y` is the first row without the hand, so `y - 2` was the last one with it. A
                // button from 240 to 276 is seen from 241 to 275 and gives 258. A stretch that
                // reaches the window's bottom is never closed and so not returned.
                mids.push_back((start + y - 2) / 2);
                start = -1;
            }
        }
        return mids;
    }
};

using Actions = std::vector<std::string>;

TEST(Details, AnIdGoneFromTheCatalogDrawsNothingAndBlocksNothing) {
    Drawer d("gone");
    d.app.lightbox = {"gone", 0};
    // This point is where the backdrop would be. With no such app nothing covers the list, so the
    // click has to reach it.
    EXPECT_EQ(d.click({200, 400}), Actions{});
    EXPECT_TRUE(d.list_clicked);
    EXPECT_EQ(d.click(kClose), Actions{});
    EXPECT_FALSE(d.app.lightbox);  // a leftover viewer state is dropped
    // The id is kept although nothing is drawn for it.
    EXPECT_EQ(d.app.details, "gone");
}

TEST(Details, BackdropAndCloseButtonClose) {
    Drawer d;
    // 200 is left of the drawer's edge at 840, so this is the backdrop. The close request stays
    // queued, which leaves the drawer open for the next two clicks.
    EXPECT_EQ(d.click({200, 400}), Actions{"CloseDetails"});
    EXPECT_EQ(d.click({kDrawerLeft + 200, kHeaderMid}), Actions{});  // the header's empty part
    EXPECT_EQ(d.click(kClose), Actions{"CloseDetails"});
    EXPECT_FALSE(d.list_clicked);
}

TEST(Details, PreviousAndNextStepThroughTheVisibleAppsWithWrapAround) {
    Drawer d;
    d.app.lightbox = {"heron", 0};
    // Heron is the first app, so going back wraps to the last. Stepping also drops the open
    // picture, which belonged to the app left behind.
    d.click(kPrevious);
    EXPECT_EQ(d.app.details, "soon");
    EXPECT_FALSE(d.app.lightbox);
    d.click(kNext);
    EXPECT_EQ(d.app.details, "heron");
    d.click(kNext);
    EXPECT_EQ(d.app.details, "linnet");
    // Stepping changes `details` directly and queues nothing.
    EXPECT_TRUE(d.app.actions.empty());

    // The drawer's app hidden: counting starts at the top of the list.
    d.app.settings.hidden = {"linnet"};
    // Linnet is no longer among heron, finch and soon. Its place counts as the first, so the next
    // one is finch.
    d.click(kNext);
    EXPECT_EQ(d.app.details, "finch");

    // A single visible app stays.
    d.app.search = "finch";
    d.click(kNext);
    EXPECT_EQ(d.app.details, "finch");
    d.click(kPrevious);
    EXPECT_EQ(d.app.details, "finch");
}

TEST(Details, MainButtonsFollowTheStatus) {
    struct Case {
        const char* name;
        std::string_view id;
        std::function<void(Drawer&)> setup;
        // What a click on each of the two button places queues; empty where no button may answer.
        Actions first, second;
    };
    const Case cases[] = {
        {"available", "heron", [](Drawer&) {}, {"Install heron"}, {}},
        {"up to date", "heron", [](Drawer& d) { d.install("heron", "2.0"); }, {"Open heron"}, {"AskUninstall heron"}},
        {"update", "heron", [](Drawer& d) { d.install("heron", "1.0"); }, {"Update heron"}, {"Open heron"}},
        {"busy", "heron", [](Drawer& d) { d.app.queue("heron", JobKind::Install, std::nullopt); }, {"Cancel heron"}, {}},
        {"coming soon", "soon", [](Drawer&) {}, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new drawer for each case, since installed records, queued jobs and `list_clicked`
        // would carry over.
        Drawer d(c.id);
        c.setup(d);
        EXPECT_EQ(d.click(kFirstButton), c.first);
        EXPECT_EQ(d.click(kSecondButton), c.second);
        EXPECT_FALSE(d.list_clicked);
    }
}

TEST(Details, ReleaseRowsInstallAVersionUnlessInstalledOrBusy) {
    {
        Drawer d;
        // The main button, then one button per release.
        const std::vector<float> spots = d.clickables();
        // The scanned column runs near the content's left edge, so it crosses the first main
        // button but not the second, which starts 228 points further right.
        ASSERT_EQ(spots.size(), 3u);
        EXPECT_EQ(d.click({kContentLeft + 5, spots[1]}), Actions{"Install heron 2.0"});
        EXPECT_EQ(d.click({kContentLeft + 5, spots[2]}), Actions{"Install heron 1.0"});
    }
    {
        Drawer d;
        d.install("heron", "1.0");  // its row reads "Installed" instead
        const std::vector<float> spots = d.clickables();
        // The main button and the row for 2.0. The second main button is outside the column.
        ASSERT_EQ(spots.size(), 2u);
        EXPECT_EQ(d.click({kContentLeft + 5, spots[1]}), Actions{"Install heron 2.0"});
    }
    {
        Drawer d;
        d.app.queue("heron", JobKind::Install, std::nullopt);
        EXPECT_EQ(d.clickables().size(), 1u);  // only "Cancel"
    }
}

TEST(Details, PinnedVersionLineUnpins) {
    Drawer d;
    d.app.settings.versions["heron"] = "1.0";
    // 8 points under the button row, 13 high.
    EXPECT_EQ(d.click({kContentLeft + 10, kButtonRowMid + 18 + 8 + 6}), Actions{"UnpinVersion heron"});
}

TEST(Details, TenThousandReleasesShowTheFirstAndScrollToTheLast) {
    Drawer d;
    std::vector<AppEntry> apps = d.app.apps();
    // Refers into the local copy, so it must not be used once the copy is moved into the app.
    std::vector<Release>& releases = apps[0].releases;
    releases.clear();
    for (int i = 0; i < 10'000; ++i) {
        Release& r = releases.emplace_back();
        r.version = "r" + std::to_string(i);
        r.notes = {"Notes of " + r.version + "."};
    }
    d.app.set_apps(std::move(apps));
    // The wheel scrolls what is under the pointer, so it has to rest on the drawer's body first.
    d.h.move({kContentLeft + 100, 400}, d.draw);
    d.h.frame(d.draw);  // the body knows its height from the frame before
    EXPECT_TRUE(test::screen_text::shown("r0 (latest release)"));
    EXPECT_TRUE(test::screen_text::shown("Notes of r1."));

    // Far past the end. ImGui rounds the places of items above the view toward
    // zero, so the body grows a little as it scrolls: a few turns reach its end.
    for (int turn = 0; turn < 4; ++turn) {
        ImGui::GetIO().MouseWheel = -1e6f;
        d.h.frame(d.draw);
    }
    EXPECT_TRUE(test::screen_text::shown("Notes of r9999."));
    // The button is found by its label, since its place depends on the scrolling. The right
    // version shows that rows far down still belong to their own release.
    EXPECT_EQ(d.click(test::screen_text::centre_of("Install version r9999")), Actions{"Install heron r9999"});
}

TEST(Details, ExampleNoteOnlyWithoutDownloadsOrProgram) {
    // The note pushes the release rows down.
    const auto first_release_button = [](std::function<void(AppEntry&)> change) {
        Drawer d;
        std::vector<AppEntry> apps = d.app.apps();
        change(apps[0]);
        d.app.set_apps(std::move(apps));
        const std::vector<float> spots = d.clickables();
        // -1 if no release button was found, which the check on `with_program` below catches.
        return spots.size() > 1 ? spots[1] : -1.0f;
    };
    const float with_note = first_release_button([](AppEntry&) {});
    const float with_program = first_release_button([](AppEntry& e) { e.program = "heron.exe"; });
    // The download is on the older release only: one release with a download is enough to drop the
    // note.
    const float with_download =
        first_release_button([](AppEntry& e) { e.releases[1].download_url = "https://x/h.msi"; });
    ASSERT_GT(with_program, 0);
    EXPECT_GT(with_note, with_program + 8);
    // Both cases lack the note and so must agree exactly.
    EXPECT_EQ(with_download, with_program);
}

TEST(Details, ThumbnailsOpenTheViewerAtTheirPicture) {
    Drawer d("linnet");
    // The main button, then two rows of thumbnails.
    const std::vector<float> rows = d.clickables();
    ASSERT_EQ(rows.size(), 3u);
    // Two columns with 10 between them: (538 - 10) / 2 = 264 each, so this is 5 points into the
    // second one, at 1144. With three pictures the second row holds only the third.
    const float second_column = kContentLeft + (kContentWidth - 10) / 2 + 10 + 5;
    // The viewer opens in the frames after the click, as the window runs them.
    d.click({second_column, rows[1]});
    d.h.rest(d.draw);
    EXPECT_EQ(d.app.lightbox, (std::pair<std::string, std::size_t>{"linnet", 1}));
    d.click({100, 700});  // closes the viewer
    d.click({kContentLeft + 5, rows[2]});
    d.h.rest(d.draw);
    EXPECT_EQ(d.app.lightbox, (std::pair<std::string, std::size_t>{"linnet", 2}));
    // Reopened after a click on the drawer, the viewer is still above it.
    d.click(kViewerNext);
    // This arrow lies over the drawer, so a viewer drawn below it would not get the click. From
    // the last picture it wraps to the first.
    EXPECT_EQ(d.app.lightbox, (std::pair<std::string, std::size_t>{"linnet", 0}));
    EXPECT_TRUE(d.app.actions.empty());
}

TEST(Details, ViewerArrowsAndKeysWrapAround) {
    Drawer d("linnet");
    d.app.lightbox = {"linnet", 0};
    // -1 stands for a closed viewer, so a viewer that closes by mistake fails the comparison
    // instead of reading an empty value.
    const auto index = [&] { return d.app.lightbox ? int(d.app.lightbox->second) : -1; };
    d.click(kViewerPrevious);
    EXPECT_EQ(index(), 2);
    d.click(kViewerNext);
    EXPECT_EQ(index(), 0);
    d.h.key(ImGuiKey_LeftArrow, d.draw);
    EXPECT_EQ(index(), 2);
    d.h.key(ImGuiKey_RightArrow, d.draw);
    EXPECT_EQ(index(), 0);

    // Linnet has three pictures, so index 9 becomes 2 on the next frame.
    d.app.lightbox = {"linnet", 9};  // clamped to the last picture
    d.h.frame(d.draw);
    EXPECT_EQ(index(), 2);
    EXPECT_TRUE(d.app.actions.empty());
    EXPECT_FALSE(d.list_clicked);
}

TEST(Details, ViewerClosesOnAClickOutsideThePicture) {
    Drawer d("linnet");
    d.app.lightbox = {"linnet", 1};
    // A click on the picture itself must leave the viewer open.
    d.click({kW / 2, kPictureMidY});
    EXPECT_TRUE(d.app.lightbox);
    // Below the picture, which ends at 664, and left of the drawer. The click closes the viewer
    // only; without it on top, the backdrop would have queued a close.
    EXPECT_EQ(d.click({100, 700}), Actions{});  // neither the drawer's backdrop nor the list
    EXPECT_FALSE(d.app.lightbox);
    EXPECT_EQ(d.app.details, "linnet");
    EXPECT_FALSE(d.list_clicked);

    d.app.lightbox = {"heron", 0};  // not the drawer's app
    d.h.frame(d.draw);
    EXPECT_FALSE(d.app.lightbox);
}

}  // namespace
}  // namespace ov
