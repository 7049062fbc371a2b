/*
 * Exercises the platform layer against a real POSIX system: real environment variables, files
 * below a temporary folder, and sh, sleep and flock as child processes. Calls that can fail return
 * a result that tests false and carries an error text, so tests assert the result before they
 * dereference it. Polls and locks add a second level: the call may succeed and still hold nothing,
 * because the child is running or the lock is taken. The process tests share the program's one
 * table of children, so a child left unreaped by one test can be seen by a later one.
 */
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <chrono>
#include <thread>

#include "platform/desktop.h"
#include "platform/environment.h"
#include "platform/files.h"
#include "platform/process.h"
#include "platform/text.h"
#include "support/temp_dir.h"

namespace ov::platform {
namespace {

using test::ScopedEnv;
using test::TempDir;

// The bytes c3 a9 are UTF-8 for é. A lone e9 opens a three-byte sequence that never continues, so
// env() must report the variable as unset rather than hand on broken text.
TEST(PlatformEnv, InvalidUtf8CountsAsUnset) {
    ScopedEnv good("SUITEOV_TEST_VAR", "caf\xc3\xa9");
    EXPECT_EQ(env("SUITEOV_TEST_VAR"), "café");
    ScopedEnv bad("SUITEOV_TEST_VAR", "caf\xe9");
    EXPECT_EQ(env("SUITEOV_TEST_VAR"), std::nullopt);
}

// The roaming folder is looked up in APPDATA, then XDG_CONFIG_HOME, then HOME plus .config, and
// last the temporary folder. The local folder is checked for LOCALAPPDATA before XDG_DATA_HOME.
TEST(PlatformFolders, WindowsVariablesWinThenXdgThenHome) {
    ScopedEnv home("HOME", "/home/ana");
    // Cleared so that a value from the tester's own session cannot replace the HOME fallback
    // expected below.
    ScopedEnv xdg_config("XDG_CONFIG_HOME", nullptr);
    ScopedEnv xdg_data("XDG_DATA_HOME", "/data");
    {
        ScopedEnv appdata("APPDATA", nullptr);
        ScopedEnv local("LOCALAPPDATA", nullptr);
        EXPECT_EQ(roaming_base(), "/home/ana/.config");
        EXPECT_EQ(local_base(), "/data");
    }
    {
        ScopedEnv appdata("APPDATA", "/roam");
        ScopedEnv local("LOCALAPPDATA", "/loc");
        EXPECT_EQ(roaming_base(), "/roam");
        EXPECT_EQ(local_base(), "/loc");
    }
    {
        // A relative XDG value is invalid by the XDG rules and is ignored.
        ScopedEnv appdata("APPDATA", nullptr);
        ScopedEnv relative("XDG_CONFIG_HOME", "relative/dir");
        EXPECT_EQ(roaming_base(), "/home/ana/.config");
    }
    {
        ScopedEnv appdata("APPDATA", nullptr);
        ScopedEnv no_home("HOME", nullptr);
        EXPECT_EQ(roaming_base(), temp_dir());
    }
}

// LANGUAGE is asked before LC_ALL, and LC_ALL before LANG. From a list such as en:es the first
// entry counts. The whole language code must match: est_EE begins with "es" but gives 0, not
// Spanish.
TEST(PlatformLanguage, FirstSetVariableDecides) {
    struct Case {
        const char* language;
        const char* lc_all;
        const char* lang;
        unsigned expected;
    };
    const Case cases[] = {
        {nullptr, nullptr, "es_MX.UTF-8", kPrimaryLanguageSpanish},
        {nullptr, "es_ES.UTF-8", "en_US.UTF-8", kPrimaryLanguageSpanish},
        {"en:es", "es_ES.UTF-8", nullptr, kPrimaryLanguageEnglish},
        {"es", nullptr, nullptr, kPrimaryLanguageSpanish},
        {"", nullptr, "es_AR", kPrimaryLanguageSpanish},  // empty counts as unset
        {nullptr, nullptr, "C", 0},
        {nullptr, nullptr, "est_EE", 0},
        {nullptr, nullptr, nullptr, 0},
    };
    // No row of the table sets this one, so a value inherited from the tester's session must not
    // decide a case.
    ScopedEnv messages("LC_MESSAGES", nullptr);
    for (const auto& c : cases) {
        ScopedEnv a("LANGUAGE", c.language), b("LC_ALL", c.lc_all), d("LANG", c.lang);
        EXPECT_EQ(ui_primary_language(), c.expected) << (c.lang ? c.lang : "-");
    }
}

// Every file the launcher keeps is saved this way: whole or not at all, and no
// temporary file is left either way. A folder in the target's place makes the
// rename fail (as root, a read-only folder would not).
TEST(PlatformFiles, ReplaceFileIsWholeOrNothing) {
    TempDir dir;
    const struct {
        const char* name;
        fs::path target;
        bool saved;
    } cases[] = {
        {"new file in new folders", dir / "a" / "b" / "font-atlas.cache", true},
        {"over an old file", dir / "old" / "settings.json", true},
        {"a folder in the way", dir / "blocked" / "installed.json", false},
    };
    // Only the second and third targets get their folders made here; for the first, replace_file
    // has to create a and b itself.
    ASSERT_TRUE(create_dirs(dir / "old"));
    ASSERT_TRUE(write_file(dir / "old" / "settings.json", "old"));
    // The folder is given content so that the failed save can be shown to have left it untouched.
    ASSERT_TRUE(create_dirs(dir / "blocked" / "installed.json" / "inside"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Status done = replace_file(c.target, "new");
        EXPECT_EQ(done.ok(), c.saved) << done.error();
        if (c.saved) EXPECT_EQ(*read_file(c.target), "new");
        else
            EXPECT_TRUE(path_exists(c.target / "inside"));
        // A temporary file left beside the target would make this count 2, after a failed save as
        // well as a good one.
        auto listed = list_dir(c.target.parent_path());
        ASSERT_TRUE(listed);
        EXPECT_EQ(listed->size(), 1u);  // the target alone
    }
}

TEST(PlatformFiles, WriteReadRenameListRemove) {
    TempDir dir;
    const auto a = dir / "a.txt";
    ASSERT_TRUE(write_file_synced(a, "hello"));
    EXPECT_EQ(*read_file(a), "hello");
    EXPECT_EQ(file_size_of(a), 5u);

    const auto b = dir / "b.txt";
    ASSERT_TRUE(write_file(b, "old"));
    // The target already exists, so this checks replacement and not just a move to a free name.
    ASSERT_TRUE(rename_over(a, b));
    EXPECT_FALSE(path_exists(a));
    EXPECT_EQ(*read_file(b), "hello");

    ASSERT_TRUE(create_dirs(dir / "x" / "y"));
    ASSERT_TRUE(write_file(dir / "x" / "y" / "tool", "#!/bin/sh\n"));
    ASSERT_TRUE(make_executable(dir / "x" / "y" / "tool"));
    auto listed = list_dir(dir / "x" / "y");
    ASSERT_TRUE(listed);
    ASSERT_EQ(listed->size(), 1u);
    EXPECT_TRUE((*listed)[0].is_executable);
    EXPECT_FALSE((*listed)[0].is_dir);

    ASSERT_TRUE(remove_tree(dir / "x"));
    EXPECT_FALSE(path_exists(dir / "x"));
}

// Reading a folder as a file is an error too. Unlike replace_file, write_file_synced does not
// create missing parent folders.
TEST(PlatformFiles, FailuresCarryATextAndLeaveNothing) {
    TempDir dir;
    auto missing = read_file(dir / "missing");
    ASSERT_FALSE(missing);
    EXPECT_FALSE(missing.error().empty());
    EXPECT_FALSE(read_file(dir.path()));
    EXPECT_FALSE(write_file_synced(dir / "no" / "such" / "file", "x"));
    EXPECT_FALSE(list_dir(dir / "missing"));
    EXPECT_EQ(file_size_of(dir / "missing"), std::nullopt);
}

TEST(PlatformProcess, PollReportsExitCodesWithoutWaiting) {
    auto ok = Child::start("sh", {"-c", "exit 0"});
    ASSERT_TRUE(ok) << ok.error();
    auto failing = Child::start("sh", {"-c", "exit 22"});
    ASSERT_TRUE(failing);
    auto slow = Child::start("sleep", {"30"});
    ASSERT_TRUE(slow);

    // A poll has three outcomes: an error, success with an empty value while the child runs, and
    // success with its exit status once it has ended.
    auto slow_status = slow->poll();
    ASSERT_TRUE(slow_status);
    EXPECT_FALSE(slow_status->has_value());  // still running: poll returned at once

    // Waits at most about 5 seconds (500 rounds of 10 ms), so a child that hangs fails the test
    // instead of blocking it. An error ends the wait at once.
    const auto wait_for = [](Child& child) {
        for (int i = 0; i < 500; ++i) {
            auto status = child.poll();
            if (!status || status->has_value()) return status;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return child.poll();
    };
    auto ok_status = wait_for(*ok);
    ASSERT_TRUE(ok_status && ok_status->has_value());
    EXPECT_TRUE((*ok_status)->success);
    EXPECT_EQ((*ok_status)->text, "exit code: 0");

    auto fail_status = wait_for(*failing);
    ASSERT_TRUE(fail_status && fail_status->has_value());
    EXPECT_FALSE((*fail_status)->success);
    EXPECT_EQ((*fail_status)->text, "exit code: 22");
    // Reaped exactly once: a second poll is an error, not a second exit.
    EXPECT_FALSE(failing->poll());

    const long pid = slow->pid();
    slow->terminate();
    // With WNOHANG, waitpid would give 0 for a child still running and the pid for one ended but
    // not reaped. Only -1 shows that terminate() both stopped and collected it.
    EXPECT_EQ(::waitpid(static_cast<pid_t>(pid), nullptr, WNOHANG), -1);  // already reaped
}

TEST(PlatformProcess, ArgumentsArriveUnchanged) {
    TempDir dir;
    const auto out = dir / "args";
    // After -c and the script, sh takes the next argument as $0, here the output file, and the
    // rest as "$@". printf repeats its format for each of them, so the empty argument shows up as
    // two bars in a row. $HOME stays literal because no shell expands it on the way.
    auto child = Child::start("sh", {"-c", "printf '%s|' \"$@\" > \"$0\"", out.string(), "a b", "", "\"q\"", "$HOME"});
    ASSERT_TRUE(child);
    auto status = child->wait();
    ASSERT_TRUE(status && status->success);
    EXPECT_EQ(*read_file(out), "a b||\"q\"|$HOME|");
}

TEST(PlatformProcess, OutputGoesToTheChosenFile) {
    TempDir dir;
    const auto out = dir / "out.txt";
    // The old text has 23 characters and the new output 7, so a file opened without being emptied
    // would keep a tail of the old text.
    ASSERT_TRUE(write_file(out, "old text that is longer").ok());
    auto child = Child::start("sh", {"-c", "echo listed"}, {.output = out});
    ASSERT_TRUE(child) << child.error();
    auto status = child->wait();
    ASSERT_TRUE(status && status->success);
    auto text = read_file(out);
    ASSERT_TRUE(text);
    EXPECT_EQ(*text, "listed\n");
    // A file that cannot be made fails the start.
    EXPECT_FALSE(Child::start("sh", {"-c", "true"}, {.output = dir / "missing" / "out.txt"}));
}

TEST(PlatformLocks, OneHolderAtATimeAndAChildKeepsItsHold) {
    TempDir dir;
    const auto file = dir / "download.lock";
    auto first = FileLock::try_lock(file);
    // The first check is that the attempt worked, the second that the lock was obtained. A lock
    // held elsewhere is a success with an empty value, not an error.
    ASSERT_TRUE(first && *first);
    // Even the same process is refused a second hold on the file.
    auto second = FileLock::try_lock(file);
    ASSERT_TRUE(second);
    EXPECT_FALSE(*second);  // held

    // A child handed the lock keeps it after the launcher lets go, until it ends.
    auto child = Child::start("sleep", {"600"}, {.output = std::nullopt, .hold = &**first});
    ASSERT_TRUE(child) << child.error();
    first->reset();
    auto while_child = FileLock::try_lock(file);
    ASSERT_TRUE(while_child);
    EXPECT_FALSE(*while_child);
    child->terminate();
    // One attempt is enough, with no loop: terminate() has already reaped the child, so its copy
    // of the lock is gone.
    auto after = FileLock::try_lock(file);
    ASSERT_TRUE(after);
    EXPECT_TRUE(*after);

    // A child not handed the lock does not keep it. Its copy of the descriptor lives
    // until its exec has closed it, which the kernel may finish after the spawn has
    // returned: the lock comes free within moments, where a kept one would stay held.
    auto other = Child::start("sleep", {"600"});
    ASSERT_TRUE(other);
    after->reset();
    bool free_again = false;
    // The child sleeps for 600 seconds and this loop gives up after about 5, so a lock it had
    // inherited would still be held at the end.
    for (int i = 0; i < 500 && !free_again; ++i) {
        auto again = FileLock::try_lock(file);
        ASSERT_TRUE(again);
        free_again = again->has_value();
        if (!free_again) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_TRUE(free_again);
    other->terminate();

    // FileLock does not create the lock file's folder; a missing one is an error, not a lock held
    // by another.
    EXPECT_FALSE(FileLock::try_lock(dir / "missing" / "x.lock"));
}

TEST(PlatformLocks, OneInstancePerLockFile) {
    TempDir dir;
    const auto file = dir / "data" / "launcher.lock";
    // The data folder does not exist yet: unlike FileLock, InstanceLock creates it.
    auto first = InstanceLock::try_acquire(file);
    ASSERT_TRUE(first && *first);
    // Another process (flock(1)) finds it held.
    EXPECT_FALSE(Child::start("flock", {"-n", file.string(), "true"})->wait()->success);
    auto second = InstanceLock::try_acquire(file);
    ASSERT_TRUE(second);
    EXPECT_FALSE(*second);
    first->reset();
    // flock -n fails at once when the lock is held, so success here proves that reset() released
    // it for other processes too.
    EXPECT_TRUE(Child::start("flock", {"-n", file.string(), "true"})->wait()->success);
}

TEST(PlatformFiles, FreeSpaceOfTheNearestExistingFolder) {
    TempDir dir;
    const auto here = free_space(dir.path());
    ASSERT_TRUE(here) << here.error();
    EXPECT_GT(*here, 0u);
    // Neither folder exists, so the answer comes from the nearest parent that does. An empty path
    // has no such parent and is an error.
    const auto below = free_space(dir / "not" / "yet");
    ASSERT_TRUE(below) << below.error();
    EXPECT_GT(*below, 0u);
    EXPECT_FALSE(free_space(""));
}

// The failed exec must come back as an error from the start itself, with the system's text, and
// not as a child that starts and then exits. The detached start has to report it as well.
TEST(PlatformProcess, MissingProgramIsAnError) {
    auto child = Child::start("suiteov-no-such-program", {});
    ASSERT_FALSE(child);
    EXPECT_NE(child.error().find("No such file"), std::string::npos) << child.error();
    auto detached = start_detached("suiteov-no-such-program", {});
    ASSERT_FALSE(detached);
    EXPECT_NE(detached.error().find("No such file"), std::string::npos);
}

TEST(PlatformProcess, DetachedProgramRunsAndLeavesNoZombie) {
    TempDir dir;
    const auto marker = dir / "ran";
    ASSERT_TRUE(start_detached("sh", {"-c", "echo yes > \"$0\"", marker.string()}));
    // Waits for content, not for the file: the shell creates it for the redirection before echo
    // writes, so a read on mere existence could find it empty.
    for (int i = 0; i < 500 && file_size_of(marker).value_or(0) == 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(*read_file(marker), "yes\n");
    // No child of ours is left to reap: the program was adopted by init.
    EXPECT_EQ(::waitpid(-1, nullptr, WNOHANG), -1);
}

// Text fed in slices must hash like the joined text: "a" then "bc" gives the digest of "abc".
// Finishing without any update gives the digest of no bytes.
TEST(PlatformHash, Sha256OfKnownTexts) {
    Sha256 empty;
    EXPECT_EQ(empty.finish(), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
    Sha256 sliced;
    sliced.update("a");
    sliced.update("bc");
    EXPECT_EQ(sliced.finish(), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
}

TEST(PlatformLoginItem, WritesAQuotedAutostartEntryAndRemovesIt) {
    TempDir dir;
    // Points the autostart folder into the temporary one, so the tester's real login items are not
    // touched.
    ScopedEnv config("XDG_CONFIG_HOME", dir.path().c_str());
    ASSERT_TRUE(set_login_item(true));
    const auto entry = dir / "autostart" / "suite-ov.desktop";
    auto text = read_file(entry);
    ASSERT_TRUE(text);
    // The quotes keep a program path with a space in one piece; unquoted, it would be split into a
    // program and an argument.
    const std::string exec = "Exec=\"" + executable_path()->string() + "\"\n";
    EXPECT_NE(text->find(exec), std::string::npos) << *text;
    EXPECT_NE(text->find("[Desktop Entry]\n"), std::string::npos);

    ASSERT_TRUE(set_login_item(false));
    EXPECT_FALSE(path_exists(entry));
    EXPECT_TRUE(set_login_item(false));  // nothing to remove is not an error
}

TEST(PlatformLoginItem, UnwritableFolderFails) {
    TempDir dir;
    // A plain file where the folder belongs makes the write fail for root too, which a read-only
    // folder would not.
    ASSERT_TRUE(write_file(dir / "autostart", "a file where the folder should be"));
    ScopedEnv config("XDG_CONFIG_HOME", dir.path().c_str());
    auto status = set_login_item(true);
    EXPECT_FALSE(status);
    EXPECT_FALSE(status.error().empty());
}

}  // namespace
}  // namespace ov::platform
