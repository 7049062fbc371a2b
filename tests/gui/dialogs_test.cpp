/*
 * Works the uninstall and launch options dialogs by their visible labels and checks the texts, the
 * button places and the action each one queues. A dialog is drawn as long as its state in the app
 * is set: `confirm_uninstall` holds an app id, `flags_edit` an id and the text being edited. A
 * test sets that state, lets a few frames pass with `settle`, clicks, and then expects the state
 * to be empty again. Queued actions are never carried out here, so the stored settings must stay
 * as they were.
 */
#include <gtest/gtest.h>
#include <imgui_internal.h>

#include <functional>
#include <optional>
#include <string>

#include "engine/launcher_app.h"
#include "gui/harness.h"
#include "gui/screen_text.h"
#include "support/app_fixture.h"
#include "views/views.h"

namespace ov {
namespace {

namespace text = test::screen_text;

constexpr std::string_view kInstallerText =
    "Windows will remove it like any installed program. Your documents and settings stay.";
constexpr std::string_view kPortableText = "The app will be removed. Your documents and settings stay.";

class Dialogs : public ::testing::Test {
protected:
    Dialogs() { app.settings_dirty = false; }

    // ImGui can need more than one frame to size and place a new window, so labels are looked up
    // only after three.
    void settle() {
        for (int i = 0; i < 3; ++i) h.frame(draw);
    }
    void click(std::string_view label) {
        const ImVec2 at = text::centre_of(label);
        // A negative place means there is no single match to click. The assertion leaves only this
        // helper, so the test itself runs on and may report more failures.
        ASSERT_GE(at.x, 0) << "not shown once: " << label;
        h.click(at, draw);
    }
    // The right edge of a dialog's content: 24 points in from its box.
    static float content_right(const char* name, float width) {
        const ImGuiWindow* w = ImGui::FindWindowByName(name);
        // -1 if the window was never made, which makes the comparisons with it fail.
        return w ? w->Pos.x + 24 + width : -1;
    }

    test::AppFixture fixture;
    LauncherApp app = fixture.make();
    test::Harness h;
    // Both states are checked again on each frame, so a dialog disappears on the first frame after
    // its state is emptied.
    std::function<void()> draw = [this] {
        if (app.confirm_uninstall) draw_uninstall_dialog(app);
        if (app.flags_edit) draw_flags_dialog(app);
    };
};

TEST_F(Dialogs, UninstallTextFollowsTheRecordKind) {
    struct Case {
        std::optional<std::string> kind;  // none: no installed record
        std::string_view body;
    };
    // The kind is compared with its case: "MSI" doesn't count as "msi". An app without a record
    // gets the portable text too.
    const Case cases[] = {
        {"msi", kInstallerText}, {"MSI", kPortableText}, {"zip", kPortableText}, {std::nullopt, kPortableText}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind.value_or("(none)"));
        // The record from the case before would otherwise still be there in the case without one.
        app.installed.apps.erase("heron");
        if (c.kind) {
            InstalledApp record;
            record.version = "1.0";
            record.kind = *c.kind;
            app.installed.apps["heron"] = record;
        }
        app.confirm_uninstall = "heron";
        settle();
        EXPECT_TRUE(text::shown("Uninstall Orvane Heron?"));
        EXPECT_TRUE(text::shown(c.body));
        EXPECT_FALSE(text::shown(c.body == kInstallerText ? kPortableText : kInstallerText));
        click("CANCEL");
        EXPECT_EQ(app.confirm_uninstall, std::nullopt);
        EXPECT_TRUE(app.actions.empty());
        // One frame with no dialog, so the next case opens a fresh one.
        h.frame(draw);
    }
}

TEST_F(Dialogs, UninstallQueuesTheAction) {
    app.confirm_uninstall = "heron";
    settle();
    // Cancel and confirm: 140 wide and 8 apart against the right edge.
    const float right = content_right("##uninstall", 420);
    // From the right: the confirm button takes 140 and the gap 8, then half of Cancel is 70,
    // together 218. The confirm button's own middle is at 70.
    EXPECT_NEAR(text::centre_of("CANCEL").x, right - 218, 1.5);
    EXPECT_NEAR(text::centre_of("UNINSTALL").x, right - 70, 1.5);

    click("UNINSTALL");
    ASSERT_EQ(app.actions.size(), 1u);
    const auto* queued = std::get_if<action::Uninstall>(&app.actions[0]);
    ASSERT_NE(queued, nullptr);
    EXPECT_EQ(queued->id, "heron");
    EXPECT_EQ(app.confirm_uninstall, std::nullopt);
}

TEST_F(Dialogs, UnknownAppHasAnEmptyName) {
    app.confirm_uninstall = "gone";
    settle();
    // An id without an app leaves the name out, and the dialog still opens and can be dismissed.
    EXPECT_TRUE(text::shown("Uninstall ?"));
    EXPECT_TRUE(text::shown(kPortableText));
    h.click({5, 5}, draw);  // outside
    EXPECT_EQ(app.confirm_uninstall, std::nullopt);
    EXPECT_TRUE(app.actions.empty());
}

TEST_F(Dialogs, SaveIsEnabledOnlyWithClosedQuotes) {
    app.flags_edit.emplace("heron", "--a \"b");
    settle();
    EXPECT_TRUE(text::shown("Orvane Heron launch options"));
    EXPECT_TRUE(text::shown("A quote isn't closed."));
    // With the quote still open the click must do nothing: no action, and the dialog keeps its
    // text.
    click("SAVE");
    EXPECT_TRUE(app.actions.empty());
    ASSERT_TRUE(app.flags_edit);

    click("--a \"b");  // into the entry
    // The click puts the cursor where it landed, so End is needed for the quote to be added after
    // the `b`.
    h.key(ImGuiKey_End, draw);
    h.type("\" ", draw);
    // The check runs on this frame's text.
    EXPECT_EQ(app.flags_edit->second, "--a \"b\" ");
    EXPECT_FALSE(text::shown("A quote isn't closed."));
    EXPECT_TRUE(text::shown("Separate flags with spaces. Quote a value that has spaces in it."));

    click("SAVE");
    ASSERT_EQ(app.actions.size(), 1u);
    const auto* saved = std::get_if<action::SaveFlags>(&app.actions[0]);
    ASSERT_NE(saved, nullptr);
    EXPECT_EQ(saved->id, "heron");
    EXPECT_EQ(saved->text, "--a \"b\" ");  // as typed; the action trims
    EXPECT_EQ(app.flags_edit, std::nullopt);
    // The dialog only queues the text; the stored flags change when the action is carried out.
    EXPECT_TRUE(app.settings.launch_flags.empty());
}

TEST_F(Dialogs, EmptyFlagsCanBeSaved) {
    app.flags_edit.emplace("heron", "");
    settle();
    EXPECT_TRUE(text::shown("--flag \"\u2026\""));  // the hint
    const float right = content_right("##launch-options", 460);
    EXPECT_NEAR(text::centre_of("SAVE").x, right - 70, 1.5);
    // An empty text has no open quote, so it counts as valid and is passed on as it is.
    click("SAVE");
    ASSERT_EQ(app.actions.size(), 1u);
    EXPECT_EQ(std::get<action::SaveFlags>(app.actions[0]).text, "");
}

TEST_F(Dialogs, EscapeCancelAndOutsideClickDiscardTheText) {
    // Three ways out that must all behave alike: the edited text is dropped and nothing is queued.
    const std::function<void()> close_by[] = {
        [&] { h.key(ImGuiKey_Escape, draw); },
        [&] { click("CANCEL"); },
        [&] {
            h.click({5, 5}, draw);
        },
    };
    for (const auto& close : close_by) {
        // The same start for each way: a stored value, and an editor opened with a copy of it.
        app.settings.launch_flags["heron"] = "--old";
        app.flags_edit.emplace("heron", "--old");
        settle();
        click("--old");
        h.key(ImGuiKey_End, draw);
        h.type(" --new", draw);
        EXPECT_EQ(app.flags_edit->second, "--old --new");
        close();
        EXPECT_EQ(app.flags_edit, std::nullopt);
        EXPECT_TRUE(app.actions.empty());
        // The typed text went into `flags_edit` alone, so the stored value is still the old one.
        EXPECT_EQ(app.settings.launch_flags["heron"], "--old");
        h.frame(draw);
    }
}

TEST_F(Dialogs, UnknownAppInTheEditor) {
    app.flags_edit.emplace("gone", "-x");
    settle();
    EXPECT_TRUE(text::shown(" launch options"));
    // The dialog doesn't check that the id exists; it hands it on unchanged.
    click("SAVE");
    ASSERT_EQ(app.actions.size(), 1u);
    EXPECT_EQ(std::get<action::SaveFlags>(app.actions[0]).id, "gone");
}

}  // namespace
}  // namespace ov
