// The Windows platform layer under real Windows (or Wine): processes started
// through CreateProcessW, files, error texts, the UI language and the login item's
// reg commands.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "i18n/translate.h"
#include "jobs/job.h"
#include "platform/platform.h"
#include "support/temp_dir.h"

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
#include <shellapi.h>

namespace ov::platform {
namespace {

using test::TempDir;

// tests/win32/test_child.cpp, built beside this program.
std::string child_program() {
    auto self = executable_path();
    return self ? path_to_utf8(self->parent_path() / "test_child.exe") : "test_child.exe";
}

// Polls until the child ends, without a bound on the child: ctest's timeout is the bound.
ExitStatus poll_until_done(Child& child) {
    for (;;) {
        auto status = child.poll();
        if (!status) return {false, status.error()};
        if (*status) return **status;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

// Records of the child's "args" mode: each argument ended by a NUL.
std::vector<std::string> split_records(const std::string& bytes) {
    std::vector<std::string> args;
    size_t start = 0;
    for (size_t end; (end = bytes.find('\0', start)) != std::string::npos; start = end + 1)
        args.push_back(bytes.substr(start, end - start));
    return args;
}

TEST(Win32Process, ArgumentsArriveUnchanged) {
    TempDir dir;
    const std::string out = path_to_utf8(dir / "args.bin");
    const std::vector<std::string> args = {
        "plain", "two words", "", "\"quoted\"", "say \"hi\"", "trailing\\", "trailing space\\ ",
        "a\\\\b", "a\\\"b", "back\\\\\"", "tab\there", "caf\u00e9 \u65e5\u672c", "%PATH%", "^&|<>"};
    std::vector<std::string> full = {"args", out};
    full.insert(full.end(), args.begin(), args.end());
    auto child = Child::start(child_program(), full);
    ASSERT_TRUE(child) << child.error();
    auto status = child->wait();
    ASSERT_TRUE(status) << status.error();
    ASSERT_TRUE(status->success) << status->text;
    auto bytes = read_file(path_from_utf8(out));
    ASSERT_TRUE(bytes) << bytes.error();
    EXPECT_EQ(split_records(*bytes), args);
}

TEST(Win32Process, OutputGoesToTheChosenFile) {
    TempDir dir;
    const fs::path out = dir / "out.txt";
    auto child = Child::start("cmd", {"/c", "echo listed"}, {.output = out});
    ASSERT_TRUE(child) << child.error();
    auto status = child->wait();
    ASSERT_TRUE(status && status->success);
    auto text = read_file(out);
    ASSERT_TRUE(text);
    EXPECT_EQ(*text, "listed\r\n");
}

TEST(Win32Locks, OneHolderAtATimeAndAChildKeepsItsHold) {
    TempDir dir;
    const fs::path file = dir / "download.lock";
    auto first = FileLock::try_lock(file);
    ASSERT_TRUE(first && *first);
    auto second = FileLock::try_lock(file);
    ASSERT_TRUE(second);
    EXPECT_FALSE(*second);
    auto child = Child::start(child_program(), {"wait"}, {.output = std::nullopt, .hold = &**first});
    ASSERT_TRUE(child) << child.error();
    first->reset();
    auto while_child = FileLock::try_lock(file);
    ASSERT_TRUE(while_child);
    EXPECT_FALSE(*while_child);
    child->terminate();
    auto after = FileLock::try_lock(file);
    ASSERT_TRUE(after);
    EXPECT_TRUE(*after);
}

TEST(Win32Locks, OneInstancePerDataFolder) {
    TempDir dir;
    auto first = InstanceLock::try_acquire(dir / "launcher.lock");
    ASSERT_TRUE(first && *first);
    auto second = InstanceLock::try_acquire(dir / "launcher.lock");
    ASSERT_TRUE(second);
    EXPECT_FALSE(*second);
    auto elsewhere = InstanceLock::try_acquire(dir / "other" / "launcher.lock");
    ASSERT_TRUE(elsewhere);
    EXPECT_TRUE(*elsewhere);
    first->reset();
    auto again = InstanceLock::try_acquire(dir / "launcher.lock");
    ASSERT_TRUE(again);
    EXPECT_TRUE(*again);
}

TEST(Win32Files, FreeSpaceOfTheNearestExistingFolder) {
    TempDir dir;
    const auto here = free_space(dir.path());
    ASSERT_TRUE(here) << here.error();
    EXPECT_GT(*here, 0u);
    const auto below = free_space(dir / "not" / "yet");
    ASSERT_TRUE(below) << below.error();
    EXPECT_GT(*below, 0u);
}

TEST(Win32Process, PollReportsExitCodes) {
    const struct {
        const char* code;
        bool success;
        const char* text;
    } cases[] = {
        {"0", true, "exit code: 0"},
        {"22", false, "exit code: 22"},
        {"3221225477", false, "exit code: 0xc0000005"},  // NTSTATUS: access violation
    };
    for (const auto& c : cases) {
        auto child = Child::start(child_program(), {"exit", c.code});
        ASSERT_TRUE(child) << child.error();
        const ExitStatus status = poll_until_done(*child);
        EXPECT_EQ(status.success, c.success) << c.code;
        EXPECT_EQ(status.text, c.text);
        // Reaped: asking again is an error, not a second status.
        EXPECT_FALSE(child->poll());
    }
}

TEST(Win32Process, TerminateStopsARunningChild) {
    auto child = Child::start(child_program(), {"wait"});
    ASSERT_TRUE(child) << child.error();
    EXPECT_GT(child->pid(), 0);
    auto running = child->poll();
    ASSERT_TRUE(running) << running.error();
    EXPECT_FALSE(*running);
    child->terminate();
    EXPECT_FALSE(child->poll());
    child->terminate();  // twice is harmless
}

TEST(Win32Process, MissingProgramGivesTheSystemsText) {
    auto child = Child::start("suiteov-no-such-program", {});
    ASSERT_FALSE(child);
    const std::string& text = child.error();
    EXPECT_FALSE(text.empty());
    EXPECT_NE(text.back(), '\n');
    EXPECT_NE(text.back(), ' ');
    EXPECT_NE(text.rfind("error ", 0), 0u) << text;  // a message, not the bare number
    EXPECT_FALSE(Child::start("bad\"name", {}));
}

TEST(Win32Files, RenameOverReplacesAndListingKeepsUnicodeNames) {
    TempDir dir;
    const auto target = dir / "settings.json";
    const auto fresh = dir / "settings.json.tmp";
    ASSERT_TRUE(write_file(target, "old"));
    ASSERT_TRUE(write_file_synced(fresh, "new"));
    ASSERT_TRUE(rename_over(fresh, target));
    EXPECT_EQ(*read_file(target), "new");
    EXPECT_FALSE(path_exists(fresh));
    EXPECT_FALSE(rename_over(dir / "missing", target));

    const auto name = path_from_utf8("caf\u00e9 \u65e5\u672c.txt");
    ASSERT_TRUE(write_file(dir.path() / name, "x"));
    ASSERT_TRUE(create_dirs(dir / "sub"));
    auto entries = list_dir(dir.path());
    ASSERT_TRUE(entries) << entries.error();
    std::vector<std::string> names;
    for (const auto& e : *entries) {
        names.push_back(path_to_utf8(e.path.filename()) + (e.is_dir ? "/" : ""));
        EXPECT_FALSE(e.is_executable);
    }
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"caf\u00e9 \u65e5\u672c.txt", "settings.json", "sub/"}));
    EXPECT_FALSE(list_dir(dir / "missing"));
}

TEST(Win32Folders, BasesFollowTheVariables) {
    TempDir dir;
    const auto roaming = dir / "Roaming \u00e9";
    test::ScopedEnv appdata("APPDATA", roaming);
    test::ScopedEnv local("LOCALAPPDATA", nullptr);
    EXPECT_EQ(roaming_base(), roaming);
    EXPECT_EQ(local_base(), temp_dir());
    EXPECT_NE(path_to_utf8(temp_dir()).back(), '\\');
    auto self = executable_path();
    ASSERT_TRUE(self) << self.error();
    EXPECT_EQ(self->filename(), "suiteov_tests.exe");
}

// Wine takes a program's UI language from the Unix locale it started with; a child
// started from Windows keeps its parent's, whatever the Windows environment says. So
// ctest starts this test once per locale of the table (tests/CMakeLists.txt).
// `text` as the UTF-16 bytes a shortcut file stores its strings in.
std::string utf16_bytes(const std::wstring& text) {
    std::string bytes;
    for (const wchar_t c : text) {
        bytes += char(c & 0xff);
        bytes += char((c >> 8) & 0xff);
    }
    return bytes;
}

TEST(Win32MenuEntries, StartMenuShortcutsAreNamedAfterTheAppAndRemovedWithIt) {
    TempDir dir;
    test::ScopedEnv appdata("APPDATA", dir / "roaming");
    test::ScopedEnv local("LOCALAPPDATA", dir / "local");
    const fs::path menu = dir / "roaming" / "Microsoft" / "Windows" / "Start Menu" / "Programs" / "Suite OV";
    ASSERT_EQ(menu_entry_path("tern"), menu);
    const fs::path folder = dir / "apps" / "Orvane Tern";
    const fs::path program = folder / "bin" / "tern.exe";
    fs::create_directories(program.parent_path());
    fs::copy_file(path_from_utf8(child_program()), program);
    const fs::path icon = dir / "local" / "SuiteOV" / "menu-icons" / "suiteov-tern.ico";

    MenuEntry entry{"tern", "Orvane: Tern?", "Notes", folder, program, {"two words", "quote\"d"}, "\x89PNG"};
    ASSERT_TRUE(add_menu_entry(entry));
    const fs::path shortcut = menu / "Orvane_ Tern_.lnk";
    auto bytes = read_file(shortcut);
    ASSERT_TRUE(bytes) << bytes.error();
    EXPECT_NE(bytes->find(utf16_bytes(L"\"two words\" \"quote\\\"d\"")), std::string::npos);
    EXPECT_NE(bytes->find(utf16_bytes(folder.wstring())), std::string::npos);
    auto ico = read_file(icon);
    ASSERT_TRUE(ico) << ico.error();
    EXPECT_EQ(ico->substr(0, 4), std::string("\0\0\1\0", 4));
    EXPECT_EQ(ico->substr(22), "\x89PNG");

    // A new name replaces the old shortcut; the program's folder tells them apart.
    entry.name = "Tern";
    ASSERT_TRUE(add_menu_entry(entry));
    EXPECT_FALSE(fs::exists(shortcut));
    EXPECT_TRUE(fs::exists(menu / "Tern.lnk"));

    // Never a program outside the app's folder.
    for (const fs::path& outside : {path_from_utf8(child_program()), folder / ".." / "tern.exe", folder}) {
        MenuEntry bad = entry;
        bad.name = "Elsewhere";
        bad.program = outside;
        EXPECT_FALSE(add_menu_entry(bad)) << path_to_utf8(outside);
        EXPECT_FALSE(fs::exists(menu / "Elsewhere.lnk"));
    }

    remove_menu_entry("tern", folder);
    EXPECT_FALSE(fs::exists(menu / "Tern.lnk"));
    EXPECT_FALSE(fs::exists(icon));
    EXPECT_FALSE(fs::exists(menu));  // the launcher's empty folder goes too
    remove_menu_entry("tern", folder);  // nothing left: nothing to do
}

TEST(Win32Fonts, TheSystemsFacesFirstThenThoseShippedBesideTheProgram) {
    // The build puts the shipped faces beside this program as beside the launcher.
    const auto self = executable_path();
    ASSERT_TRUE(self.ok());
    const fs::path shipped = self->parent_path() / "fonts";
    TempDir windows;
    test::ScopedEnv windir("WINDIR", windows.path());
    fs::create_directories(windows / "Fonts");
    struct Case {
        const char* system_file;  // in the system's font folder, or nothing
        fs::path regular, bold, mono, symbols;
    };
    const Case cases[] = {
        {"", shipped / "Inter-Regular.otf", shipped / "Inter-SemiBold.otf", shipped / "DejaVuSansMono.ttf",
         shipped / "DejaVuSans.ttf"},
        {"segoeui.ttf", windows / "Fonts" / "segoeui.ttf", shipped / "Inter-SemiBold.otf",
         shipped / "DejaVuSansMono.ttf", shipped / "DejaVuSans.ttf"},
        {"consola.ttf", windows / "Fonts" / "segoeui.ttf", shipped / "Inter-SemiBold.otf",
         windows / "Fonts" / "consola.ttf", shipped / "DejaVuSans.ttf"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.system_file);
        if (*c.system_file) {
            ASSERT_TRUE(write_file(windows / "Fonts" / c.system_file, "face"));
        }
        const FontFiles files = find_fonts();
        EXPECT_EQ(files.regular, c.regular);
        EXPECT_EQ(files.bold, c.bold);
        EXPECT_EQ(files.mono, c.mono);
        EXPECT_EQ(files.symbols, c.symbols);
    }
}

TEST(Win32Language, AutoFollowsTheLocaleWineStartedWith) {
    const struct {
        const char* locale;
        unsigned primary;
    } cases[] = {
        {"es_ES.UTF-8", kPrimaryLanguageSpanish},
        {"en_US.UTF-8", kPrimaryLanguageEnglish},
        {"de_DE.UTF-8", 0x07},  // German: neither of the launcher's languages
    };
    const auto locale = env("LC_ALL");
    const auto c =
        std::find_if(std::begin(cases), std::end(cases), [&](const auto& row) { return locale == row.locale; });
    if (c == std::end(cases)) GTEST_SKIP() << "ctest runs this under each locale of its table";
    EXPECT_EQ(ui_primary_language(), c->primary);
    EXPECT_EQ(resolve(Language::Auto), c->primary == kPrimaryLanguageSpanish);
}

// The real reg.exe (Wine has one): the Run value is written as a quoted command
// line and removed again. `reg export` writes the key as UTF-16 text.
TEST(Win32LoginItem, RegAddsAndDeletesTheRunValue) {
    TempDir dir;
    const auto exported = dir / "run.reg";
    const auto export_run = [&] {
        auto reg = Child::start("reg", {"export", "HKCU\\Software\\Microsoft\\Windows\\CurrentVersion\\Run",
                                        path_to_utf8(exported), "/y"});
        if (!reg || !reg->wait()) return std::string("<reg failed>");
        auto bytes = read_file(exported);
        if (!bytes) return std::string("<no export>");
        std::string ascii;  // the program's path here is ASCII: dropping the high bytes is enough
        for (const char c : *bytes)
            if (c != '\0') ascii += c;
        return ascii;
    };
    auto self = executable_path();
    ASSERT_TRUE(self);
    std::string escaped;  // .reg files escape quotes and backslashes
    for (const char c : "\"" + path_to_utf8(*self) + "\"") {
        if (c == '"' || c == '\\') escaped += '\\';
        escaped += c;
    }

    ASSERT_TRUE(set_login_item(true));
    EXPECT_NE(export_run().find("\"SuiteOV\"=\"" + escaped + "\""), std::string::npos) << export_run();
    ASSERT_TRUE(set_login_item(false));
    EXPECT_EQ(export_run().find("SuiteOV"), std::string::npos);
    EXPECT_TRUE(set_login_item(false));  // removing what is not there is no failure
}

// msiexec lives in the system folder, which CreateProcessW searches before PATH; the
// program's own folder comes first of all, so the stand-in goes there for this test.
TEST(Win32Installer, MsiexecGetsItsCommandLine) {
    TempDir dir;
    auto self = executable_path();
    ASSERT_TRUE(self);
    const fs::path here = self->parent_path();
    const fs::path stand_in = here / "msiexec.exe";
    const fs::path record = here.parent_path() / "stand-in-log" / "msiexec.args";
    ASSERT_TRUE(create_dirs(record.parent_path()));
    fs::copy_file(here / "stand_in.exe", stand_in, fs::copy_options::overwrite_existing);
    struct Cleanup {
        fs::path stand_in, record;
        ~Cleanup() {
            std::error_code ec;
            fs::remove(stand_in, ec);
            fs::remove_all(record.parent_path(), ec);
        }
    } cleanup{stand_in, record};

    const fs::path downloads = dir / "downloads";
    const fs::path target = dir.path() / path_from_utf8("Apps \u00e9") / "Tern";
    const fs::path file = downloads / "tern-tern-1.2.0.msi";
    ASSERT_TRUE(create_dirs(downloads));
    ASSERT_TRUE(write_file(file, "msi package"));
    Instant now = Instant{} + std::chrono::hours(1);
    // With its checksum the kept package is used as it is, without curl.
    Sha256 digest;
    digest.update("msi package");
    Job job = Job::make("tern", JobKind::Install, "1.2.0", 1, "https://downloads.example/tern-1.2.0.msi", target,
                        digest.finish(), now);
    jobs::start(job, downloads, now);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (job.outcome.running() && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        now += std::chrono::milliseconds(50);
        jobs::tick(job, 0.05f, now);
    }
    EXPECT_EQ(job.outcome.state, JobOutcome::State::Succeeded) << job.outcome.text();
    auto args = read_file(record);
    ASSERT_TRUE(args) << args.error();
    EXPECT_EQ(*args, "/i\n" + path_to_utf8(file) + "\n/passive\nINSTALLFOLDER=" + path_to_utf8(target) + "\n");
}

// A click on the balloon reaches the launcher once and wakes its loop.
TEST(Win32Session, ABalloonClickIsReportedOnceAndWakesTheLoop) {
    constexpr wchar_t kClass[] = L"SuiteOV.Session";
    std::atomic<int> wakes{0};
    {
        DesktopSession session([&wakes] { ++wakes; }, "00000000000000b1");
        session.notify("Orvane Heron installed", "Open");
        // A message-only window where Wine runs without a display.
        HWND window = FindWindowW(kClass, L"SuiteOV-00000000000000b1");
        if (!window) window = FindWindowExW(HWND_MESSAGE, nullptr, kClass, L"SuiteOV-00000000000000b1");
        ASSERT_NE(window, nullptr);
        EXPECT_FALSE(session.take_notification_click());
        SendMessageW(window, WM_APP + 2, 1, NIN_BALLOONUSERCLICK);
        EXPECT_EQ(wakes.load(), 1);
        EXPECT_TRUE(session.take_notification_click());
        EXPECT_FALSE(session.take_notification_click());
        SendMessageW(window, WM_APP + 2, 1, WM_MOUSEMOVE);  // passing over the icon is no click
        EXPECT_FALSE(session.take_notification_click());
        // Explorer started again: the icon is added anew, and nothing else happens.
        SendMessageW(window, RegisterWindowMessageW(L"TaskbarCreated"), 0, 0);
        EXPECT_FALSE(session.take_notification_click());
        session.window_shown();
    }
    // The session's window goes with it.
    EXPECT_EQ(FindWindowW(kClass, L"SuiteOV-00000000000000b1"), nullptr);
    EXPECT_EQ(FindWindowExW(HWND_MESSAGE, nullptr, kClass, L"SuiteOV-00000000000000b1"), nullptr);
}

// A second start of the same data folder's launcher reaches it, once per start;
// another folder's launcher is not reached.
TEST(Win32Session, ASecondStartAsksTheRunningLauncherToComeForward) {
    std::atomic<int> wakes{0};
    DesktopSession session([&wakes] { ++wakes; }, "00000000000000c2");
    EXPECT_FALSE(session.take_activation());
    ASSERT_TRUE(activate_running_launcher("00000000000000c2"));
    EXPECT_TRUE(session.take_activation());
    EXPECT_FALSE(session.take_activation());
    EXPECT_GE(wakes.load(), 1);
    EXPECT_FALSE(activate_running_launcher("00000000000000d3"));
    EXPECT_FALSE(session.take_activation());
}

}  // namespace
}  // namespace ov::platform
