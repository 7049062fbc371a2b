// Every kind of control acts on a press held as a person holds it: down for
// one frame, for five or for twenty, then released with the pointer at rest.
#include <gtest/gtest.h>

#include <imgui.h>
#include <imgui_internal.h>

#include <functional>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "engine/launcher_app.h"
#include "gui/harness.h"
#include "gui/screen_text.h"
#include "support/app_fixture.h"
#include "views/frame_update.h"

namespace ov {
namespace {

constexpr float kWidth = 1440, kHeight = 748;

constexpr std::string_view kCatalog = R"(
[[apps]]
id = "alpha"
name = "Orvane Alpha"
website = "https://example.com/alpha"
releases = [{ version = "1.0.0" }]

[[apps]]
id = "gamma"
name = "Orvane Gamma"
releases = [{ version = "2.0.0" }, { version = "1.0.0" }]

[[apps]]
id = "beta"
name = "Orvane Beta"
releases = [{ version = "1.0.0" }]

[[apps]]
id = "delta"
name = "Orvane Delta"
releases = [{ version = "1.0.0" }]

[[apps]]
id = "epsilon"
name = "Orvane Epsilon"
releases = [{ version = "1.0.0" }]
)";

// What a press on a control must lead to.
struct Outcome {
    std::optional<std::string> action{};    // the variant's index name and app id, e.g. "ShowDetails alpha"
    std::optional<std::string> featured{};  // the large card's app afterwards
    bool menu = false;                      // a pop-up menu is open afterwards
    bool settings = false;                  // the settings window is open afterwards
};

struct Case {
    const char* control;
    View view;
    bool dialog;  // the uninstall confirmation of "alpha" is open
    ImVec2 at;    // in a 1440 x 748 window; the modal's confirm button is found instead
    Outcome expect;
};

std::string describe(const Action& a) {
    static constexpr const char* kNames[] = {
        "Open",         "Install",     "Update",       "UpdateAll",    "Reinstall",     "AskUninstall", "Uninstall",
        "Cancel",       "Pin",         "Unpin",        "MoveUp",       "MoveDown",      "Hide",         "ShowDetails",
        "CloseDetails", "ShowPicture", "ClosePicture", "OpenSettings", "CloseSettings", "EditFlags",    "SaveFlags",
        "UnpinVersion", "CheckNow",    "OpenUrl",      "OpenCatalog",  "SetLoginItem"};
    std::string out = a.index() < std::size(kNames) ? kNames[a.index()] : "?";
    if (const auto* url = std::get_if<action::OpenUrl>(&a)) return out + " " + url->url;
    const std::string id = test::action_id(a);
    return id.empty() ? out : out + " " + id;
}

// Geometry of the cards view with five apps: the large card {28, 62, 775, 622}, the
// side grid two columns of 300 x 272 from (795, 62), the dock's icons 60 apart from
// x = 576 at y = 636; the table's first row from y = 93, its middle at 122.
const Case kCases[] = {
    {"large card", View::Grid, false, {600, 200}, {.action = "ShowDetails alpha"}},
    {"large card's main button", View::Grid, false, {164, 567}, {.action = "Open alpha"}},
    {"website link", View::Grid, false, {719, 96}, {.action = "OpenUrl https://example.com/alpha"}},
    {"large card's more button", View::Grid, false, {716, 567}, {.menu = true}},
    {"side card", View::Grid, false, {945, 112}, {.featured = "gamma"}},
    {"side card's main button", View::Grid, false, {924, 299}, {.action = "Update gamma"}},
    {"side card's more button", View::Grid, false, {1060, 299}, {.menu = true}},
    {"dock icon", View::Grid, false, {660, 660}, {.featured = "gamma"}},
    {"settings button", View::Grid, false, {kWidth - 162, 24}, {.settings = true}},
    {"table row", View::Table, false, {650, 122}, {.action = "ShowDetails alpha"}},
    {"table row's button", View::Table, false, {1312, 122}, {.action = "Open alpha"}},
    {"table row's more button", View::Table, false, {1391, 122}, {.menu = true}},
    {"dialog's confirm button", View::Grid, true, {0, 0}, {.action = "Uninstall alpha"}},
};

class PressTest : public ::testing::TestWithParam<std::tuple<int, int>> {
protected:
    void SetUp() override {
        app.set_apps(test::apps_from(kCatalog));
        app.installed.apps.clear();
        app.installed.apps["alpha"].version = "1.0.0";
        app.installed.apps["gamma"].version = "1.0.0";
        app.settings = {};
    }

    // One frame of every view, as the frame update draws them; the settings window
    // opens and closes, the other queued actions are collected instead of applied.
    void draw(ui::Frame& frame) {
        draw_views(app, frame);
        test::carry_out<action::OpenSettings, action::CloseSettings>(app);
        for (Action& a : app.actions) log.push_back(describe(a));
        app.actions.clear();
    }

    test::AppFixture fx;
    LauncherApp app = fx.make();
    test::Harness h{kWidth, kHeight};
    std::vector<std::string> log;
};

TEST_P(PressTest, AControlActsOnAHeldPress) {
    const auto [index, hold] = GetParam();
    const Case& c = kCases[index];
    SCOPED_TRACE(std::string(c.control) + ", held " + std::to_string(hold) + " frames");
    app.settings.view = c.view;
    if (c.dialog) app.confirm_uninstall = "alpha";
    const auto frame = [this](ui::Frame& f) { draw(f); };
    h.rest(frame);  // the pointer arrives on a settled window

    ImVec2 at = c.at;
    if (c.dialog) {
        const ImGuiWindow* modal = ImGui::FindWindowByName("##uninstall");
        ASSERT_NE(modal, nullptr);
        ASSERT_TRUE(modal->Active);
        // The confirm button: 140 x 34 in the modal's bottom-right corner, inside its margin of 24.
        at = {modal->Pos.x + modal->Size.x - 24 - 70, modal->Pos.y + modal->Size.y - 24 - 17};
    }
    h.click(at, frame, hold);
    h.rest(frame);

    const Outcome& want = c.expect;
    EXPECT_EQ(log, want.action ? std::vector<std::string>{*want.action} : std::vector<std::string>{});
    if (want.featured) {
        EXPECT_EQ(app.featured, want.featured);
    }
    const bool menu_open = ImGui::IsPopupOpen(0u, ImGuiPopupFlags_AnyPopupId | ImGuiPopupFlags_AnyPopupLevel);
    EXPECT_EQ(menu_open && !c.dialog && !app.settings_open, want.menu);
    EXPECT_EQ(app.settings_open, want.settings);
}

// The whole frame runs, as in the window, where the shell draws at least two frames
// after the input it hands over: a window a held click opens is seen without another event.
TEST(HeldPress, AWindowAClickOpensShowsInTheFramesThatFollow) {
    struct Opens {
        const char* control;
        std::optional<std::string> drawer;  // the app the drawer is open on
        std::function<ImVec2()> at;
        std::string_view shows;
    };
    const Opens cases[] = {
        {"settings button", std::nullopt, [] { return ImVec2(kWidth - 162, 24); }, "Match system"},
        // Inside the second picture, above its caption.
        {"drawer's picture", "alpha",
         [] {
             const ImVec2 caption = test::screen_text::centre_of("Harbour");
             return ImVec2(caption.x, caption.y - 40);
         },
         "Harbour  ·  2 / 2"},
    };
    for (const Opens& c : cases) {
        for (const int hold : {1, 5, 20}) {
            SCOPED_TRACE(std::string(c.control) + ", held " + std::to_string(hold) + " frames");
            test::AppFixture fx;
            LauncherApp app = fx.make();
            app.set_apps(test::apps_from(R"(
[[apps]]
id = "alpha"
name = "Orvane Alpha"
shots = [{ caption = "Quay" }, { caption = "Harbour" }]
releases = [{ version = "1.0.0" }]
)"));
            app.details = c.drawer;
            test::Harness h{kWidth, kHeight};
            const auto frame = [&](ui::Frame& f) { update(app, f); };
            h.rest(frame);
            ASSERT_FALSE(test::screen_text::shown(c.shows));
            h.click(c.at(), frame, hold);
            h.rest(frame, 2);
            EXPECT_TRUE(test::screen_text::shown(c.shows));
        }
    }
}

INSTANTIATE_TEST_SUITE_P(EveryControl, PressTest,
                         ::testing::Combine(::testing::Range(0, int(std::size(kCases))), ::testing::Values(1, 5, 20)),
                         [](const ::testing::TestParamInfo<std::tuple<int, int>>& info) {
                             std::string name = kCases[std::get<0>(info.param)].control;
                             for (char& ch : name)
                                 if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
                             return name + "_held_" + std::to_string(std::get<1>(info.param));
                         });

}  // namespace
}  // namespace ov
