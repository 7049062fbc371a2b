/*
 * Checks what the launcher offers for an app in a given state: its caption, main button, job
 * progress and more menu. Each test starts from a fresh Controls with a small catalog and no
 * installed records, then changes records, pins or jobs directly on the app and asks the model
 * functions again. No test here runs the job queue, so a queued job stays waiting until the test
 * ends.
 */
#include <gtest/gtest.h>

#include "engine/controls.h"
#include "support/app_fixture.h"

namespace ov {
namespace {

using test::AppFixture;
using test::apps_from;

// The entries differ in the fields the expectations turn on: heron has a release but no program,
// tool has both, bare has neither and soon is only announced. Giving bare a release, for instance,
// would change its caption.
constexpr std::string_view kCatalog = R"(
[[apps]]
id = "heron"
name = "Orvane Heron"
releases = [ { version = "1.1.0" } ]

[[apps]]
id = "tool"
name = "Tool"
program = "tool.exe"
releases = [ { version = "2.0.0" } ]

[[apps]]
id = "bare"
name = "Bare"

[[apps]]
id = "soon"
name = "Soon"
coming_soon = true
)";

struct Controls {
    AppFixture f;
    // Made from f, so it has to stay declared after it: members are built in this order and
    // destroyed in reverse.
    LauncherApp app = f.make();
    Controls() {
        app.set_apps(apps_from(kCatalog));
        app.installed.apps.clear();
    }
    // The lookup is dereferenced unchecked, so the id must be in kCatalog.
    const AppEntry& entry(std::string_view id) { return *app.find_app(id); }
    std::vector<std::string> menu(std::string_view id) {
        std::vector<std::string> labels;
        // An item with an empty label is written as "--", so the expected lists also fix where the
        // separators stand.
        for (const MenuItem& item : more_menu(app, entry(id))) labels.push_back(item.label.empty() ? "--" : item.label);
        return labels;
    }
    using Labels = std::vector<std::string>;
};

TEST(Controls, CaptionsPerStatus) {
    Controls c;
    c.app.installed.apps["heron"] = {"1.0.0", 1, "", "demo", "", true};
    // Works out the status anew on each call, so the same lambda sees the job queued further down.
    const auto caps = [&](std::string_view id) { return status_caps(c.app, c.entry(id), status(c.app, c.entry(id))); };
    EXPECT_EQ(caps("heron").text, "1.0.0 \u2192 1.1.0");
    EXPECT_EQ(caps("tool").text, "v2.0.0");  // no record: the latest version
    EXPECT_EQ(caps("bare").text, "");        // no release: no lonely "v"
    EXPECT_EQ(caps("soon").text, "Coming soon");
    EXPECT_EQ(caps("soon").color, CaptionColor::Dim);
    c.app.queue("tool", JobKind::Install, std::nullopt);
    EXPECT_EQ(caps("tool").text, "\u2026");
}

TEST(Controls, MainButtonPerStatus) {
    Controls c;
    c.app.installed.apps["heron"] = {"1.0.0", 1, "", "demo", "", true};
    const MainButton update = main_button_model(c.app, c.entry("heron"), false);
    EXPECT_EQ(update.label, "Update");
    EXPECT_TRUE(std::holds_alternative<action::Update>(*update.on_click));

    // tool has no record either, but its entry names a program, which is enough for Open; bare,
    // with neither, gets Install.
    const MainButton open = main_button_model(c.app, c.entry("tool"), false);
    EXPECT_EQ(open.label, "Open");
    EXPECT_EQ(main_button_model(c.app, c.entry("tool"), true).label, "\u25B6  Open ");  // "Tool" has no accent part
    // With the record at the catalog's latest version there is no update left, and the large
    // button takes "Heron" from "Orvane Heron".
    c.app.installed.apps["heron"].version = "1.1.0";
    EXPECT_EQ(main_button_model(c.app, c.entry("heron"), true).label, "\u25B6  Open Heron");

    const MainButton install = main_button_model(c.app, c.entry("bare"), false);
    EXPECT_EQ(install.label, "Install");
    EXPECT_FALSE(std::get<action::Install>(*install.on_click).version);

    const MainButton soon = main_button_model(c.app, c.entry("soon"), false);
    EXPECT_FALSE(soon.enabled || soon.primary || soon.on_click);

    c.app.queue("bare", JobKind::Install, std::nullopt);
    EXPECT_TRUE(main_button_model(c.app, c.entry("bare"), false).progress);
    const Progress waiting = job_progress(c.app, c.entry("bare"));
    EXPECT_EQ(waiting.fraction, 0);
    EXPECT_EQ(waiting.text, "Waiting for other installs…");
    EXPECT_EQ(job_progress(c.app, c.entry("heron")).text, "\u2026");  // no job
}

TEST(Controls, MoreMenuItemsFollowTheirConditions) {
    Controls c;
    // A program but no record: offered to install, nothing to reinstall.
    EXPECT_EQ(c.menu("tool"), (Controls::Labels{"Install", "Pin to top", "Hide App", "App details"}));

    c.app.installed.apps["heron"] = {"1.0.0", 1, "", "demo", "", true};
    c.app.settings.pinned = {"heron"};
    EXPECT_EQ(c.menu("heron"), (Controls::Labels{"Open", "Launch options…", "--", "Unpin", "Hide App", "App details",
                                                 "--", "Reinstall", "Uninstall…"}));

    // The middle pin can move both ways, the first only down and the last only up.
    c.app.settings.pinned = {"tool", "heron", "bare"};
    c.app.queue("heron", JobKind::Update, std::nullopt);
    EXPECT_EQ(c.menu("heron"),
              (Controls::Labels{"Unpin", "Move up", "Move down", "Hide App", "App details", "Cancel"}));
    EXPECT_EQ(c.menu("tool"), (Controls::Labels{"Install", "Unpin", "Move down", "Hide App", "App details"}));
    EXPECT_EQ(c.menu("bare"), (Controls::Labels{"Install", "Unpin", "Move up", "Hide App", "App details"}));

    for (const MenuItem& item : more_menu(c.app, c.entry("heron"))) {
        if (!item.action) continue;
        std::visit(
            [](const auto& a) {
                // Actions without an id member are skipped at compile time; those with one must
                // name the app whose menu was asked for.
                if constexpr (requires { a.id; }) {
                    EXPECT_EQ(a.id, "heron");
                }
            },
            *item.action);
    }
}

}  // namespace
}  // namespace ov
