// The Windows platform layer under real Windows (or Wine): processes started
// through CreateProcessW, files, error texts, the UI language and the login item's
// reg commands.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "i18n/translate.h"
#include "jobs/job.h"
#include "platform/clock.h"
#include "platform/desktop.h"
#include "platform/environment.h"
#include "platform/files.h"
#include "platform/font_files.h"
#include "platform/menu.h"
#include "platform/process.h"
#include "platform/text.h"
#include "platform/win32/command_line.h"
#include "platform/win32/elevate.h"
#include "platform/win32/proxy.h"
#include "support/temp_dir.h"

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
#include <knownfolders.h>
#include <objbase.h>
#include <shellapi.h>
#include <shlobj.h>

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
    const std::vector<std::string> args = {"plain",
                                           "two words",
                                           "",
                                           "\"quoted\"",
                                           "say \"hi\"",
                                           "trailing\\",
                                           "trailing space\\ ",
                                           "a\\\\b",
                                           "a\\\"b",
                                           "back\\\\\"",
                                           "tab\there",
                                           "caf\u00e9 \u65e5\u672c",
                                           "%PATH%",
                                           "^&|<>"};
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

// The tools are taken from the system folder by full path, never searched for.
TEST(Win32Folders, ToolsAreInTheSystemFolder) {
    wchar_t buffer[32768];
    const UINT n = GetSystemDirectoryW(buffer, 32768);
    ASSERT_GT(n, 0u);
    EXPECT_EQ(system_folder(), fs::path(std::wstring(buffer, n)));
    const std::pair<std::string, const char*> cases[] = {{tools().curl, "curl.exe"},
                                                         {tools().tar, "tar.exe"},
                                                         {tools().msiexec, "msiexec.exe"},
                                                         {tools().editor, "notepad.exe"}};
    for (const auto& [tool, name] : cases) EXPECT_EQ(path_from_utf8(tool), system_folder() / name);
}

// An antivirus scanner or a sync tool opens a file without letting others delete or
// rename over it (no FILE_SHARE_DELETE), then lets go: a save waits for it for about
// two seconds. Held for good, the save fails and leaves the old file and no
// temporary one.
TEST(Win32Files, ReplaceWaitsForAFileHeldForAMoment) {
    TempDir dir;
    const auto target = dir / "settings.json";
    ASSERT_TRUE(write_file(target, "old"));
    const auto hold = [&] {
        return CreateFileW(target.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    };
    const auto entries = [&] {
        auto listed = list_dir(dir.path());
        return listed ? listed->size() : 0u;
    };

    HANDLE held = hold();
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    // Without the wait this fails at once: the renaming is refused while the handle is open.
    std::thread scanner([held] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        CloseHandle(held);
    });
    const Status saved = replace_file(target, "new");
    scanner.join();
    EXPECT_TRUE(saved) << saved.error();
    EXPECT_EQ(*read_file(target), "new");
    EXPECT_EQ(entries(), 1u);

    held = hold();
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    const Status refused = replace_file(target, "newer");
    CloseHandle(held);
    EXPECT_FALSE(refused);
    EXPECT_EQ(*read_file(target), "new");
    EXPECT_EQ(entries(), 1u);
}

// The shell's known folder for `id`, asked here directly.
fs::path shell_folder(const KNOWNFOLDERID& id) {
    PWSTR path = nullptr;
    EXPECT_TRUE(SUCCEEDED(SHGetKnownFolderPath(id, KF_FLAG_DONT_VERIFY, nullptr, &path)));
    fs::path folder = path ? fs::path(path) : fs::path();
    CoTaskMemFree(path);
    return folder;
}

// The variables first; where one is missing, the shell's known folder, and the Start
// menu follows the roaming folder only when APPDATA points away from the shell's.
TEST(Win32Folders, BasesFollowTheVariablesThenTheShellsKnownFolders) {
    TempDir dir;
    const auto roaming = dir / "Roaming \u00e9";
    test::ScopedEnv appdata("APPDATA", roaming);
    test::ScopedEnv local("LOCALAPPDATA", nullptr);
    EXPECT_EQ(roaming_base(), roaming);
    const fs::path shell_local = shell_folder(FOLDERID_LocalAppData);
    EXPECT_FALSE(shell_local.empty());
    EXPECT_EQ(local_base(), shell_local);
    EXPECT_EQ(menu_entry_path("tern"), roaming / "Microsoft" / "Windows" / "Start Menu" / "Programs" / "Suite OV");
    {
        test::ScopedEnv no_appdata("APPDATA", nullptr);
        EXPECT_EQ(roaming_base(), shell_folder(FOLDERID_RoamingAppData));
        EXPECT_EQ(menu_entry_path("tern"), shell_folder(FOLDERID_Programs) / "Suite OV");
    }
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
    // Saved as every file is: nothing but the icon is left beside it.
    EXPECT_EQ(std::distance(fs::directory_iterator(icon.parent_path()), fs::directory_iterator()), 1);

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
    EXPECT_FALSE(fs::exists(menu));     // the launcher's empty folder goes too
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
        auto reg = Child::start(
            "reg", {"export", "HKCU\\Software\\Microsoft\\Windows\\CurrentVersion\\Run", path_to_utf8(exported), "/y"});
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

// The job starts msiexec by the full path it is given: here a stand-in's.
TEST(Win32Installer, MsiexecGetsItsCommandLine) {
    TempDir dir;
    auto self = executable_path();
    ASSERT_TRUE(self);
    const fs::path bin = dir / "bin";
    const fs::path record = dir / "stand-in-log" / "msiexec.args";
    ASSERT_TRUE(create_dirs(record.parent_path()));
    ASSERT_TRUE(create_dirs(bin));
    fs::copy_file(self->parent_path() / "stand_in.exe", bin / "msiexec.exe");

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
    job.tools = tools_in(bin);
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

// msiexec parses its own command line: a property is NAME="value" with a quote in the
// value doubled; the whole argument in quotes would not be a property to it.
TEST(Win32Installer, PropertiesAreWrittenAsMsiexecDocumentsThem) {
    const struct {
        std::wstring value;
        std::wstring written;
    } cases[] = {
        {L"C:\\Users\\Jos\u00e9 N\u00fa\u00f1ez\\AppData\\Local\\Programs\\Tern",
         L"INSTALLFOLDER=\"C:\\Users\\Jos\u00e9 N\u00fa\u00f1ez\\AppData\\Local\\Programs\\Tern\""},
        {L"C:\\Apps", L"INSTALLFOLDER=\"C:\\Apps\""},
        {L"say \"hi\"", L"INSTALLFOLDER=\"say \"\"hi\"\"\""},
        {L"", L"INSTALLFOLDER=\"\""},
    };
    for (const auto& c : cases) EXPECT_EQ(win32::msi_property(L"INSTALLFOLDER", c.value), c.written);
    EXPECT_EQ(win32::join_arguments({L"/i", L"C:\\a b\\t.msi", L"/passive"}), L"/i \"C:\\a b\\t.msi\" /passive");
    EXPECT_EQ(win32::join_arguments({L"", L"x"}), L"\"\" x");
}

// The administrator prompt cannot be shown under Wine; what can be run is the start
// through the shell that the prompt goes by: the handle is kept, so the child is
// waited for and its exit code read, and the parameters arrive as given.
TEST(Win32Elevation, AStartThroughTheShellKeepsTheProcessHandle) {
    EXPECT_TRUE(win32::needs_elevation(740));  // ERROR_ELEVATION_REQUIRED
    EXPECT_FALSE(win32::needs_elevation(ERROR_ACCESS_DENIED));
    EXPECT_FALSE(win32::needs_elevation(ERROR_FILE_NOT_FOUND));
    TempDir dir;
    const auto out = dir.path() / path_from_utf8("Jos\u00e9 N\u00fa\u00f1ez.bin");
    const std::wstring program = path_from_utf8(child_program()).native();
    const struct {
        const wchar_t* verb;
        std::wstring parameters;
        DWORD code;
    } cases[] = {
        {L"open", L"exit 7", 7},
        {L"runas", L"exit 3", 3},  // Wine runs everything with full rights and shows no prompt
        {L"open", win32::join_arguments({L"args", out.native(), L"caf\u00e9 au lait"}), 0},
    };
    for (const auto& c : cases) {
        auto started = win32::start_through_shell(program, c.parameters, c.verb);
        ASSERT_TRUE(started) << started.error();
        const HANDLE process = static_cast<HANDLE>(*started);
        ASSERT_EQ(WaitForSingleObject(process, 60000), WAIT_OBJECT_0);
        DWORD code = 99;
        EXPECT_TRUE(GetExitCodeProcess(process, &code));
        EXPECT_EQ(code, c.code);
        CloseHandle(process);
    }
    EXPECT_EQ(*read_file(out), std::string("caf\u00e9 au lait") + '\0');
    auto missing = win32::start_through_shell((dir.path() / "missing.exe").native(), L"", L"open");
    EXPECT_FALSE(missing);
}

// The proxy lists of the Internet settings, as curl's --proxy takes one entry.
TEST(Win32Proxy, TheEntryForTheAddressAndTheBypassList) {
    const struct {
        std::wstring list;
        std::wstring scheme;
        std::optional<std::wstring> proxy;
    } cases[] = {
        {L"proxy.example:3128", L"https", L"proxy.example:3128"},
        {L"http=plain.example:80;https=secure.example:8443", L"https", L"secure.example:8443"},
        {L"HTTP=plain.example:80 https=secure.example:8443", L"http", L"plain.example:80"},
        {L"ftp=files.example:21", L"https", std::nullopt},
        {L"", L"https", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(win32::proxy_for_scheme(c.list, c.scheme), c.proxy);
    const struct {
        std::wstring host;
        bool bypassed;
    } hosts[] = {{L"intranet", true},
                 {L"build.CORP.example", true},
                 {L"10.1.2.3", true},
                 {L"downloads.example", false},
                 {L"corp.example.net", false}};
    for (const auto& h : hosts) EXPECT_EQ(win32::bypasses(L"<local>;*.corp.example; 10.*", h.host), h.bypassed);
    EXPECT_EQ(win32::first_proxy(L"pac-one.example:8080; pac-two.example:8080"), L"pac-one.example:8080");
    EXPECT_EQ(win32::first_proxy(L""), std::nullopt);
}

// Wine has no proxy in its Internet settings: curl gets only the revocation option,
// and nothing more when the environment names a proxy for curl itself.
TEST(Win32Proxy, CurlGetsTheRevocationOptionAndNoProxyWithoutSettings) {
    const std::vector<std::string> plain = {"--ssl-revoke-best-effort"};
    {
        test::ScopedEnv http("http_proxy", nullptr);
        test::ScopedEnv https("https_proxy", nullptr);
        test::ScopedEnv all("ALL_PROXY", nullptr);
        EXPECT_EQ(curl_system_arguments("https://downloads.example/tern.zip"), plain);
    }
    test::ScopedEnv https("https_proxy", "http://mine.example:3128");
    EXPECT_EQ(curl_system_arguments("https://downloads.example/tern.zip"), plain);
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
