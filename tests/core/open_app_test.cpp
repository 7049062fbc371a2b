/*
 * Opens apps for real and checks what was started, with which arguments, and what the person is
 * told. The programs are small shell scripts that record their arguments in a file, which the test
 * then waits for, since the started program runs on its own. A test sets up a temporary root, puts
 * a catalog and perhaps an installed record in the app, calls open_app, and reads the toasts, the
 * launch counts and the record. Where a program must not run, the proof is a record that doesn't
 * exist.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "engine/list_model.h"
#include "jobs/feed.h"
#include "platform/files.h"
#include "support/app_fixture.h"

namespace ov {
namespace {

using test::AppFixture;
using test::apps_from;

// A script that writes its arguments, one per line, to `out`.
void write_recorder(const std::filesystem::path& file, const std::filesystem::path& out) {
    ASSERT_TRUE(platform::create_dirs(file.parent_path()));
    // The record appears by a rename once it is complete, so wait_for can take its existence as
    // the sign that it may be read.
    ASSERT_TRUE(platform::write_file(file, "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"" +
                                               out.string() + ".part\"\nmv \"" + out.string() + ".part\" \"" +
                                               out.string() + "\"\n"));
    ASSERT_TRUE(platform::make_executable(file));
}

std::string wait_for(const std::filesystem::path& file) {
    // Gives the program up to 500 times 10 ms, five seconds. The text returned on failure differs
    // from an empty string, because an empty record is a valid result: the program ran without
    // arguments.
    for (int i = 0; i < 500 && !platform::path_exists(file); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return platform::read_file(file).ok() ? *platform::read_file(file) : std::string("<never written>");
}

// The order of the members matters: the paths are built from the fixture's root, and PATH from
// bin. The scripts' folder comes first in PATH so that "tool" is found there; the system folders
// stay because the scripts call mv.
struct OpenFixture {
    AppFixture f;
    LauncherApp app = f.make();
    std::filesystem::path bin = f.root() / "bin";
    std::filesystem::path out = f.root() / "args.txt";
    test::ScopedEnv path{"PATH", (bin.string() + ":/usr/bin:/bin").c_str()};

    OpenFixture() { app.installed.apps.clear(); }
    void catalog(std::string_view toml) { app.set_apps(apps_from(toml)); }
    std::string last_toast() const { return app.toasts.empty() ? "" : app.toasts.back().text; }
};

TEST(OpenApp, ProgramArgumentsProfileAndLaunchOptions) {
    OpenFixture o;
    write_recorder(o.bin / "tool", o.out);
    o.catalog(R"([[apps]]
id = "heron"
name = "Heron"
program = "tool"
program_args = ['%USERPROFILE%\Desktop\h.vbs', "plain"]
)");
    // Launch options are split like a command line, so the quotes keep "My File" together. They
    // follow the catalog's own arguments, and %USERPROFILE% stays as typed in them, while the same
    // text in program_args is replaced by the profile folder.
    o.app.settings.launch_flags["heron"] = "--name \"My File\" %USERPROFILE%";
    o.app.open_app("heron");
    EXPECT_EQ(o.last_toast(), "Heron was opened");
    const std::string profile = (o.f.root() / "profile").string();
    EXPECT_EQ(wait_for(o.out), profile + "\\Desktop\\h.vbs\nplain\n--name\nMy File\n%USERPROFILE%\n");
    // An opened app is counted, and the settings are marked as changed so that the count gets
    // saved.
    EXPECT_EQ(o.app.settings.launches.at("heron"), 1u);
    EXPECT_TRUE(o.app.settings_dirty);
}

TEST(OpenApp, MissingProfileVariableExpandsToNothing) {
    OpenFixture o;
    // Removes the variable for this test: "%USERPROFILE%/x" then becomes "/x", not the unexpanded
    // text.
    test::ScopedEnv no_profile("USERPROFILE", nullptr);
    write_recorder(o.bin / "tool", o.out);
    o.catalog("[[apps]]\nid = \"a\"\nname = \"A\"\nprogram = \"tool\"\nprogram_args = ['%USERPROFILE%/x']\n");
    o.app.open_app("a");
    EXPECT_EQ(wait_for(o.out), "/x\n");
}

TEST(OpenApp, FindsTheAppsOwnProgramInItsFolder) {
    OpenFixture o;
    const auto dir = o.f.root() / "Programs" / "Zipped";
    // The setup program lies nearer the top of the folder than the app's own, so taking the first
    // program found would start the wrong one. The catalog names no program here, which leaves the
    // search of the installed folder to find it.
    write_recorder(dir / "Setup.exe", o.f.root() / "wrong");
    write_recorder(dir / "bin" / "App.exe", o.out);
    o.catalog("[[apps]]\nid = \"z\"\nname = \"Zipped\"\n");
    o.app.installed.apps["z"] = {"1.0", 1, dir.string(), "zip", "", false};
    o.app.open_app("z");
    EXPECT_EQ(o.last_toast(), "Zipped was opened");
    EXPECT_EQ(wait_for(o.out), "");
    // Checked after the right program has written its record, and the two would write to different
    // files.
    EXPECT_FALSE(platform::path_exists(o.f.root() / "wrong"));
}

// A user named José Núñez: the folder's name goes beyond ASCII and holds a space.
TEST(OpenApp, FindsTheProgramBelowAnAccentedFolderWithASpace) {
    OpenFixture o;
    const auto dir = o.f.root() / platform::path_from_utf8("Jos\u00e9 N\u00fa\u00f1ez") / "Programs" / "Tern";
    write_recorder(dir / "bin" / "tern", o.out);
    o.catalog("[[apps]]\nid = \"t\"\nname = \"Tern\"\n");
    // Installed folders are kept as UTF-8 text, so the path is converted on the way in, and the
    // search has to convert it back to find the program.
    o.app.installed.apps["t"] = {"1.0", 1, platform::path_to_utf8(dir), "zip", "", false};
    o.app.settings.launch_flags["t"] = "\"caf\u00e9 au lait\"";
    o.app.open_app("t");
    EXPECT_EQ(o.last_toast(), "Tern was opened");
    EXPECT_EQ(wait_for(o.out), "caf\u00e9 au lait\n");
}

TEST(OpenApp, RefusalsEndInOneToastAndStillCount) {
    struct Case {
        const char* name;
        std::string toml;
        std::optional<std::string> flags;
        bool uninstaller_only;
        std::string toast;
        bool spanish = false;
    };
    // The Windows cases name programs that don't exist on Linux and expect a message about the
    // system, whatever the case of ".EXE" or ".BAT". A missing program without such an ending gets
    // the system's own error text instead.
    const Case cases[] = {
        {"unclosed quote", "program = \"tool\"\n", "x \"y", false,
         "App wasn't opened: a quote in its launch options isn't closed."},
        {"example app", "", std::nullopt, false, "App is an example app: there is nothing to open yet."},
        {"only an uninstaller", "", std::nullopt, true, "App is an example app: there is nothing to open yet."},
        // Programs only Windows starts are named as such, not reported as a file error.
        {"missing Windows program", "program = 'C:\\Tools\\missing.EXE'\n", std::nullopt, false,
         "App is not available for Linux"},
        {"Windows program in Spanish", "program = 'C:\\Tools\\missing.EXE'\n", std::nullopt, false,
         "App no está disponible para Linux", true},
        {"Windows tool by name", "program = 'suiteov-no-such-host.exe'\nprogram_args = ['%USERPROFILE%\\a.vbs']\n",
         std::nullopt, false, "App is not available for Linux"},
        {"Windows script", "program = 'suiteov-no-such-setup.BAT'\n", std::nullopt, false,
         "App is not available for Linux"},
        {"start fails", "program = \"suiteov-no-such-tool\"\n", std::nullopt, false,
         "App couldn't be opened: No such file or directory"},
    };
    for (const Case& c : cases) {
        OpenFixture o;
        o.catalog("[[apps]]\nid = \"a\"\nname = \"App\"\n" + c.toml);
        if (c.flags) o.app.settings.launch_flags["a"] = *c.flags;
        o.app.spanish = c.spanish;
        // The folder then holds nothing but an uninstaller, which must not be started as the app;
        // the result is the same toast as for an app with no program at all.
        if (c.uninstaller_only) {
            const auto dir = o.f.root() / "Programs" / "App";
            write_recorder(dir / "unins000.exe", o.out);
            o.app.installed.apps["a"] = {"1.0", 1, dir.string(), "zip", "", false};
        }
        o.app.open_app("a");
        ASSERT_EQ(o.app.toasts.size(), 1u) << c.name;
        EXPECT_EQ(o.app.toasts[0].text, c.toast) << c.name;
        // The attempt is counted even though nothing was started, which matters to the sort by
        // use.
        EXPECT_EQ(o.app.settings.launches.at("a"), 1u) << c.name;
    }
}

// A signed feed's app opens only a program inside the folder it was installed into:
// one named elsewhere, or an app listed without its own install, opens nothing.
TEST(OpenApp, FeedAppsOpenOnlyWhatTheyInstalled) {
    struct Case {
        const char* name;
        std::string program;
        bool installed;
        std::string toast;
    };
    const std::string outside =
        "Tern wasn't opened: the feed names a program outside the app's install folder; "
        "tell the feed's publisher.";
    // The order of the checks shows in the first two cases: the same program gives a hint to
    // install while there is no install, and a refusal once there is one. "bin/away" is inside the
    // folder by name and outside it by its target.
    const Case cases[] = {
        {"shell, not installed", "/bin/sh", false, "Tern isn't installed yet; install it, then open it."},
        {"shell, installed", "/bin/sh", true, outside},
        {"climbs out", "../outside/tool", true, outside},
        {"link out of the folder", "bin/away", true, outside},
        {"the folder itself", ".", true, outside},
        {"own program", "bin/tern", true, "Tern was opened"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OpenFixture o;
        const auto dir = o.f.root() / "Programs" / "Tern";
        // Two wrong starts would create this file: the tool outside the folder records into it,
        // and a shell given the arguments below would run the echo into it.
        const auto ran = o.f.root() / "ran.txt";
        write_recorder(dir / "bin" / "tern", o.out);
        write_recorder(o.f.root() / "Programs" / "outside" / "tool", ran);
        std::filesystem::create_symlink(o.f.root() / "Programs" / "outside" / "tool", dir / "bin" / "away");
        // The list goes through merge_apps, unlike in catalog(), and the feed's rule applies to
        // apps that come in this way. The catalog at the end of this test skips that step and may
        // name a program by its full path.
        o.app.set_apps(merge_apps(apps_from("[[apps]]\nid = \"tern\"\nname = \"Tern\"\nprogram = '" + c.program +
                                            "'\nprogram_args = ['-c', 'echo > " + ran.string() + "']\n"),
                                  {}));
        if (c.installed) o.app.installed.apps["tern"] = {"1.0", 1, dir.string(), "zip", "", false};
        // Without an install the status is Available even though /bin/sh exists on the machine.
        // For the person's own catalog below, an existing program is enough for UpToDate.
        EXPECT_EQ(status(o.app, o.app.apps()[0]), c.installed ? AppStatus::UpToDate : AppStatus::Available);
        o.app.open_app("tern");
        ASSERT_EQ(o.app.toasts.size(), 1u);
        EXPECT_EQ(o.app.toasts[0].text, c.toast);
        if (c.toast == "Tern was opened") {
            // The shell text arrives as two plain arguments, because the program is started
            // directly and no shell reads them.
            EXPECT_EQ(wait_for(o.out), "-c\necho > " + ran.string() + "\n");
        }
        EXPECT_FALSE(platform::path_exists(ran));
    }
    // The user's own catalog keeps naming any program it likes.
    OpenFixture o;
    write_recorder(o.bin / "tool", o.out);
    o.catalog("[[apps]]\nid = \"a\"\nname = \"A\"\nprogram = '" + (o.bin / "tool").string() + "'\n");
    EXPECT_EQ(status(o.app, o.app.apps()[0]), AppStatus::UpToDate);
    o.app.open_app("a");
    EXPECT_EQ(o.last_toast(), "A was opened");
}

TEST(OpenApp, UnknownIdDoesNothing) {
    OpenFixture o;
    // Cleared first, so that a true value at the end could come only from the action.
    o.app.settings_dirty = false;
    // Goes through the action queue instead of calling open_app, so an id that is gone by the time
    // the action is applied is covered: no toast, no count and nothing to save.
    o.app.actions.push_back(action::Open{"ghost"});
    apply_actions(o.app);
    EXPECT_TRUE(o.app.toasts.empty());
    EXPECT_FALSE(o.app.settings.launches.contains("ghost"));
    EXPECT_FALSE(o.app.settings_dirty);
}

}  // namespace
}  // namespace ov
