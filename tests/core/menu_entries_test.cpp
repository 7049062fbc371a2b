// Application-menu entries of unpacked apps: checked by desktop-file-validate and
// started by GLib's own launcher (gio launch), which must hand the program exactly the
// arguments it was given, in its folder; refused when they would run anything else.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/files.h"
#include "platform/menu.h"
#include "platform/process.h"
#include "support/on_path.h"
#include "support/temp_dir.h"

namespace ov {
namespace {

namespace fs = std::filesystem;
using platform::MenuEntry;

// A file that can't be opened gives an empty string, so a missing file shows up as a failed
// comparison in the caller.
std::string read_text(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// A program that writes its arguments, one per line, and its working folder.
void write_recorder(const fs::path& program, const fs::path& record) {
    fs::create_directories(program.parent_path());
    // The script writes to a ".part" file and renames it when done, so whoever waits for the
    // record never reads half of it. The stream is a temporary that closes at the end of the
    // statement; Linux refuses to run a program that is still open for writing.
    std::ofstream(program) << "#!/bin/sh\n"
                           << "{ pwd; for a in \"$@\"; do printf '%s\\n' \"$a\"; done; } > '" << record.string()
                           << ".part'\nmv '" << record.string() << ".part' '" << record.string() << "'\n";
    ASSERT_TRUE(platform::make_executable(program));
}

// True only if the program started, could be waited for and reported success. The output is read
// after the wait, when the file is complete, and even if the program failed, so its message can go
// into the test's failure text.
bool run(const std::string& program, const std::vector<std::string>& args, std::string* output = nullptr,
         const fs::path& out_file = {}) {
    platform::ChildOptions options;
    if (!out_file.empty()) options.output = out_file;
    auto child = platform::Child::start(program, args, options);
    if (!child) return false;
    auto status = child->wait();
    if (output && !out_file.empty()) *output = read_text(out_file);
    return status && status->success;
}

class MenuEntries : public ::testing::Test {
protected:
    // Declared before the variable below, whose value is a path inside this folder. Pointing
    // XDG_DATA_HOME there keeps the entries and icons away from the real menu of whoever runs the
    // tests.
    test::TempDir tmp;
    test::ScopedEnv data{"XDG_DATA_HOME", tmp / "data"};
};

// An argument passes through several layers of quoting, so the proof is what the started program
// receives. "%u" and "%f" must arrive as text instead of being taken as field codes, "$HOME" must
// not be expanded, and the empty argument must survive as an argument of its own.
TEST_F(MenuEntries, QuotedByTheDesktopEntryRulesAndStartedAsWritten) {
    struct Case {
        const char* what;
        std::string folder;   // below the temporary folder
        std::string program;  // below the folder
        std::vector<std::string> args;
        std::string name;
    };
    const Case cases[] = {
        {"plain", "Apps/Orvane Tern", "bin/tern", {}, "Orvane Tern"},
        {"everything the rules reserve",
         "Apps/It's \"quoted\" $HOME `x` a\\b;c&d|e<f>g~h*i?j#k(l)m=n",
         "bin/run me",
         {"--flag", "two words", "quote\"d", "back\\slash", "100%", "%u", "$HOME", "`id`", "semi;colon", "", "ünï ✓",
          "'single'", "a=b", "~"},
         "Tern \\ \"Pro\"; =[x] ünï"},
        {"a name over lines", "Apps/Lines", "tern", {"x"}, "Two\nlines\tand\rreturns"},
        // GLib looks for the program before it undoes "%%".
        {"a percent in the path", "Apps/100% Tern", "bin/50%25 \"x\" $y", {"a%b", "%f"}, "Tern"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path folder = tmp / c.folder;
        const fs::path record = tmp / "record.txt";
        // The cases share one record path, so its existence may only mean that the present case
        // has run.
        fs::remove(record);
        write_recorder(folder / c.program, record);
        // The id stays "tern" in each case, so later cases also write over an existing entry and
        // icon.
        MenuEntry entry{"tern", c.name, "Notes; and \"more\"", folder, folder / c.program, c.args, "\x89PNG fake"};
        ASSERT_TRUE(platform::add_menu_entry(entry));
        const fs::path file = tmp / "data" / "applications" / "suiteov-tern.desktop";
        ASSERT_EQ(platform::menu_entry_path("tern"), file);
        const std::string text = read_text(file);
        // The name with line breaks must not bring a raw carriage return into the file, where a
        // line is one key.
        EXPECT_EQ(text.find('\r'), std::string::npos);
        const fs::path icon = tmp / "data" / "icons" / "hicolor" / "256x256" / "apps" / "suiteov-tern.png";
        EXPECT_EQ(read_text(icon), "\x89PNG fake");
        EXPECT_NE(text.find("\nIcon=" + icon.string() + "\n"), std::string::npos) << text;

        // Both tools are optional: on a machine without them these checks are skipped and the ones
        // on the file's text still run.
        if (test::on_path("desktop-file-validate")) {
            std::string said;
            EXPECT_TRUE(run("desktop-file-validate", {file.string()}, &said, tmp / "validate.txt")) << said << text;
        }
        if (test::on_path("gio")) {
            ASSERT_TRUE(run("gio", {"launch", file.string()})) << text;
            // The launcher can return before the program has finished, so this waits for the
            // record, up to 600 times 100 ms, which is one minute.
            for (int i = 0; i < 600 && !fs::exists(record); ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
            // The recorder prints its working folder first and then one argument per line, so an
            // empty argument is expected as an empty line.
            std::string expected = folder.string() + "\n";
            for (const std::string& arg : c.args) expected += arg + "\n";
            EXPECT_EQ(read_text(record), expected) << text;
        }
    }
}

// What counts is where the program really is, not how its path is written. The path with ".." and
// both links begin with the app's folder as text, yet lead out of it.
TEST_F(MenuEntries, NeverPointOutsideTheAppsFolder) {
    const fs::path folder = tmp / "apps" / "Tern";
    write_recorder(folder / "bin" / "tern", tmp / "record.txt");
    // A real, executable program outside the folder, so the cases that reach it are refused for
    // its place and not because nothing is there.
    write_recorder(tmp / "apps" / "Other" / "other", tmp / "record.txt");
    fs::create_symlink("/bin/sh", folder / "bin" / "shell");
    fs::create_directory_symlink(tmp / "apps" / "Other", folder / "other");
    struct Case {
        const char* what;
        fs::path program;
        std::vector<std::string> args;
    };
    const Case cases[] = {
        {"a system program", "/bin/sh", {}},
        {"up and out", folder / ".." / "Other" / "other", {}},
        {"a link to a system program", folder / "bin" / "shell", {}},
        {"through a linked folder", folder / "other" / "other", {}},
        {"the folder itself", folder, {}},
        {"a relative path", "bin/tern", {}},
        {"an argument over two lines", folder / "bin" / "tern", {"a\nb"}},
        {"a missing program", folder / "bin" / "gone", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_FALSE(platform::add_menu_entry({"tern", "Tern", "", folder, c.program, c.args, ""}));
        // A refusal must leave no entry behind. The cases share one id, so a file written by any
        // of them would be noticed here.
        EXPECT_FALSE(fs::exists(platform::menu_entry_path("tern")));
    }
}

TEST_F(MenuEntries, RemovedWithTheirIconAndNamedOnlyFromSafeCharacters) {
    const fs::path folder = tmp / "apps" / "Tern";
    write_recorder(folder / "tern", tmp / "record.txt");
    const fs::path applications = tmp / "data" / "applications";
    struct Case {
        std::string id;
        std::string file;
    };
    // A cleaned id is followed by a hash of itself: ids that clean alike never share a file.
    const auto cleaned = [](const std::string& id) {
        // Cuts the 17 characters of a hyphen, eight hash digits and ".desktop" off the end and
        // puts the ending back: "suiteov-a_b-12345678.desktop" becomes "suiteov-a_b.desktop". It
        // must not be used for ids that needed no cleaning, as their names carry no hash.
        const std::string name = platform::menu_entry_path(id).filename().string();
        return name.substr(0, name.size() - std::string_view("-12345678.desktop").size()) + ".desktop";
    };
    // Each character outside letters, digits, "-" and "_" turns into one "_": the six of "../../"
    // give six underscores. An empty id becomes "_" and counts as cleaned.
    for (const Case& c : {Case{"tern", "suiteov-tern.desktop"}, Case{"../../x y", "suiteov-______x_y.desktop"},
                          Case{"", "suiteov-_.desktop"}, Case{"Tern_2-b", "suiteov-Tern_2-b.desktop"},
                          Case{"a.b", "suiteov-a_b.desktop"}, Case{"a_b", "suiteov-a_b.desktop"}}) {
        SCOPED_TRACE(c.id);
        const bool clean = c.id == "tern" || c.id == "Tern_2-b" || c.id == "a_b";
        EXPECT_EQ(clean ? platform::menu_entry_path(c.id).filename().string() : cleaned(c.id), c.file);
        const std::string name = platform::menu_entry_path(c.id).filename().string();
        // Without a slash in it, the name stays a single file in the applications folder, whatever
        // the id contains.
        EXPECT_EQ(name.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789-_."),
                  std::string::npos);
        ASSERT_TRUE(platform::add_menu_entry({c.id, "Tern", "", folder, folder / "tern", {}, "png"}));
        EXPECT_TRUE(fs::exists(applications / name));
        platform::remove_menu_entry(c.id, folder);
        EXPECT_FALSE(fs::exists(applications / name));
        platform::remove_menu_entry(c.id, folder);  // nothing left: nothing to do
    }
    // Checks the folders as a whole after the loop, so a leftover under an unexpected name, or an
    // icon without its entry, is found too.
    EXPECT_TRUE(fs::is_empty(applications));
    EXPECT_TRUE(fs::is_empty(tmp / "data" / "icons" / "hicolor" / "256x256" / "apps"));
    // The first pair is a cleaned id against one that already had that form; the second is two ids
    // that both clean to "a_b" and differ in their hash alone.
    EXPECT_NE(platform::menu_entry_path("a.b"), platform::menu_entry_path("a_b"));
    EXPECT_NE(platform::menu_entry_path("a.b"), platform::menu_entry_path("a:b"));
}

}  // namespace
}  // namespace ov
