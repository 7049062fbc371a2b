// Catalogs written to hurt: paths in ids and names, addresses that are not web pages,
// huge fields, many releases, deep nesting and broken UTF-8. The catalog reads or is
// refused with a message, the launcher starts with what it can show, every install
// runs to its end without writing outside the launcher's folders, and no page but a
// web page is ever opened.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "base/unicode.h"
#include "catalog/catalog.h"
#include "catalog/default_catalog.h"
#include "engine/actions.h"
#include "engine/frame_steps.h"
#include "engine/launcher_app.h"
#include "engine/list_model.h"
#include "platform/files.h"
#include "support/app_fixture.h"
#include "support/hostile_catalog.h"
#include "support/stand_in.h"
#include "support/temp_dir.h"

namespace ov {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using test::AppFixture;
using test::HostileApp;
using test::Refused;
using test::StandIns;
using test::TempDir;

// ---- Reading ------------------------------------------------------------------------

TEST(HostileCatalog, ReadsWhatIsWellFormed) {
    TempDir dir;
    const auto apps = test::hostile_apps(dir / "outside");
    const auto parsed = parse_catalog(test::catalog_text(apps));
    ASSERT_TRUE(parsed) << parsed.error();
    ASSERT_EQ(parsed->apps.size(), apps.size());
    for (std::size_t i = 0; i < apps.size(); ++i) {
        EXPECT_EQ(parsed->apps[i].id, apps[i].id);
        EXPECT_EQ(parsed->apps[i].name, apps[i].name);
    }
    const auto huge =
        std::find_if(parsed->apps.begin(), parsed->apps.end(), [](const AppEntry& a) { return a.id == "huge"; });
    EXPECT_GE(huge->tagline.size(), test::kHugeField);
    const auto many =
        std::find_if(parsed->apps.begin(), parsed->apps.end(), [](const AppEntry& a) { return a.id == "many"; });
    ASSERT_EQ(many->releases.size(), static_cast<std::size_t>(test::kManyReleases));
    EXPECT_EQ(many->latest(false)->version, "1.0.10000");

    // Letters where white space may stand, after a line-ending backslash.
    const auto accents = parse_catalog(
        "[[apps]]\nid = \"a\"\nname = \"\"\"Orvane \\\n   \xc3\x91"
        "and\xc3\xba\"\"\"\n");
    ASSERT_TRUE(accents) << accents.error();
    EXPECT_EQ(accents->apps[0].name,
              "Orvane \xc3\x91"
              "and\xc3\xba");
}

TEST(HostileCatalog, RefusesTooDeepOrBrokenTextWithAMessage) {
    for (const Refused& c : test::refused_catalogs()) {
        SCOPED_TRACE(c.what);
        const auto parsed = parse_catalog(c.text);
        ASSERT_FALSE(parsed);
        EXPECT_FALSE(parsed.error().empty());
    }
}

// ---- The launcher with a hostile catalog ---------------------------------------------

// What a folder tree holds: path -> file content ("/" for a folder).
std::map<fs::path, std::string> snapshot(const fs::path& root) {
    std::map<fs::path, std::string> files;
    for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator(); ++it) {
        if (it->is_directory() && !it->is_symlink()) {
            files[it->path()] = "/";
        } else {
            std::ifstream in(it->path(), std::ios::binary);
            files[it->path()] = std::string(std::istreambuf_iterator<char>(in), {});
        }
    }
    return files;
}

bool inside(const fs::path& path, const fs::path& folder) {
    const auto rel = path.lexically_normal().lexically_relative(folder.lexically_normal());
    return !rel.empty() && *rel.begin() != "..";
}

// The working folder for the life of the object, so that a relative path lands in the walk.
class ScopedCwd {
public:
    explicit ScopedCwd(const fs::path& dir) : old_(fs::current_path()) {
        fs::create_directories(dir);
        fs::current_path(dir);
    }
    ~ScopedCwd() { fs::current_path(old_); }
    ScopedCwd(const ScopedCwd&) = delete;
    ScopedCwd& operator=(const ScopedCwd&) = delete;

private:
    fs::path old_;
};

class HostileLaunch : public ::testing::Test {
protected:
    HostileLaunch() {
        // curl writes a small script where it is told to, so that each installer runs, or
        // for a .zip the start of a zip archive, so that the archive tool lists it.
        tools.add("curl", 0,
                  "out=; prev=; for a in \"$@\"; do [ \"$prev\" = -o ] && out=$a; prev=$a; done\n"
                  "case \"$out\" in *.zip) printf 'PK\\003\\004' 2>/dev/null > \"$out\";;\n"
                  "*) printf '#!/bin/sh\\nexit 0\\n' 2>/dev/null > \"$out\";; esac");
        tools.add("bsdtar");
        tools.add("msiexec");
        tools.add("xdg-open", 0, "printf '%s\\n' \"$1\" >> '" + opened.string() + "'");
        fs::create_directories(fixture.root() / "outside");
        std::ofstream(fixture.root() / "outside" / "keep.txt") << "not the launcher's";
    }

    void write_catalog(std::string_view text) {
        fs::create_directories(fixture.roaming());
        std::ofstream(fixture.roaming() / "catalog.toml", std::ios::binary) << text;
    }

    // One frame without drawing: the clock moves 50 ms. While a child process runs, the
    // frame also waits a moment of real time, within an overall bound.
    void frame(LauncherApp& app) {
        if (!app.jobs.empty() && app.jobs.front().child) std::this_thread::sleep_for(2ms);
        fixture.time->advance(50ms);
        advance_frame(app);
        apply_actions(app);
        finish_frame(app);
    }

    bool run_jobs(LauncherApp& app) {
        const auto give_up = std::chrono::steady_clock::now() + 120s;
        while (!app.jobs.empty() && std::chrono::steady_clock::now() < give_up) frame(app);
        return app.jobs.empty();
    }

    // Waits a bounded while for every one of `urls` to reach the stand-in opener, which
    // runs detached; returns, sorted, every address it got.
    std::vector<std::string> opened_when_all_of(std::vector<std::string> urls) {
        std::sort(urls.begin(), urls.end());
        std::vector<std::string> lines;
        const auto give_up = std::chrono::steady_clock::now() + 10s;
        while (std::chrono::steady_clock::now() < give_up) {
            lines.clear();
            std::ifstream in(opened);
            for (std::string line; std::getline(in, line);) lines.push_back(line);
            std::sort(lines.begin(), lines.end());
            if (std::includes(lines.begin(), lines.end(), urls.begin(), urls.end())) break;
            std::this_thread::sleep_for(5ms);
        }
        return lines;
    }

    // Everything below the test's root that changed must lie in the launcher's folders.
    void expect_only_own_folders_changed(const std::map<fs::path, std::string>& before) {
        const fs::path own[] = {fixture.roaming(), fixture.local(), fixture.root() / "local" / "Programs"};
        const auto is_own = [&](const fs::path& p) {
            return std::any_of(std::begin(own), std::end(own), [&](const fs::path& f) { return inside(p, f); });
        };
        const auto after = snapshot(fixture.root());
        for (const auto& [path, content] : after) {
            if (is_own(path) || path == fixture.roaming().parent_path() || path == fixture.local().parent_path() ||
                path == own[2])
                continue;
            const auto was = before.find(path);
            EXPECT_TRUE(was != before.end() && was->second == content) << "written outside: " << path;
        }
        for (const auto& [path, content] : before) {
            if (!is_own(path)) {
                EXPECT_TRUE(after.count(path)) << "removed outside: " << path;
            }
        }
    }

    AppFixture fixture;
    TempDir tools_dir;
    StandIns tools{tools_dir.path()};
    fs::path opened = tools_dir / "opened";
    ScopedCwd cwd{fixture.root() / "cwd"};
};

TEST_F(HostileLaunch, InstallsAndUninstallsStayInsideTheLaunchersFolders) {
#ifdef _WIN32
    GTEST_SKIP() << "the stand-in tools are shell scripts";
#endif
    const auto apps = test::hostile_apps(fixture.root() / "outside");
    write_catalog(test::catalog_text(apps));
    const bool had_abs = fs::exists("/abs");
    const auto before = snapshot(fixture.root());

    LauncherApp app = fixture.make();
    ASSERT_FALSE(app.catalog_error) << *app.catalog_error;
    ASSERT_EQ(app.apps().size(), apps.size());
    // Every app is listed: nothing is hidden and nothing is a community app.
    const auto listed = visible_groups(app).joined();
    for (const HostileApp& a : apps) EXPECT_NE(std::find(listed.begin(), listed.end(), a.id), listed.end()) << a.id;

    for (const HostileApp& a : apps) app.actions.push_back(action::Install{a.id, std::nullopt});
    frame(app);
    EXPECT_EQ(app.jobs.size(), apps.size());
    ASSERT_TRUE(run_jobs(app)) << "jobs still queued";

    const auto failures = std::count_if(app.toasts.begin(), app.toasts.end(),
                                        [](const Toast& t) { return t.text.starts_with("Install failed:"); });
    EXPECT_EQ(failures, std::count_if(apps.begin(), apps.end(), [](const HostileApp& a) { return !a.installs; }));
    for (const HostileApp& a : apps) {
        SCOPED_TRACE(a.id.substr(0, 80));
        EXPECT_EQ(app.installed_app(a.id) != nullptr, a.installs);
        if (a.installs) app.actions.push_back(action::Uninstall{a.id});
    }
    frame(app);
    ASSERT_TRUE(run_jobs(app)) << "uninstalls still queued";
    for (const HostileApp& a : apps) EXPECT_FALSE(app.installed_app(a.id)) << a.id.substr(0, 80);
    frame(app);

    expect_only_own_folders_changed(before);
    if (!had_abs) {
        EXPECT_FALSE(fs::exists("/abs"));
    }
}

TEST_F(HostileLaunch, OnlyWebPagesAreOpened) {
#ifdef _WIN32
    GTEST_SKIP() << "the stand-in opener is a shell script";
#endif
    const auto apps = test::hostile_apps(fixture.root() / "outside");
    write_catalog(test::catalog_text(apps));
    LauncherApp app = fixture.make();
    ASSERT_FALSE(app.catalog_error) << *app.catalog_error;

    std::vector<std::string> web;
    for (const AppEntry& entry : app.apps()) {
        app.actions.push_back(action::OpenUrl{entry.website});
        if (entry.website.starts_with("https://") || entry.website.starts_with("http://")) web.push_back(entry.website);
    }
    ASSERT_EQ(web.size(), 4u);
    apply_actions(app);

    std::sort(web.begin(), web.end());
    EXPECT_EQ(opened_when_all_of(web), web);
}

TEST_F(HostileLaunch, RefusedCatalogShowsTheDefaultApps) {
    const auto defaults = parse_catalog(default_catalog_text());
    ASSERT_TRUE(defaults);
    for (const Refused& c : test::refused_catalogs()) {
        SCOPED_TRACE(c.what);
        write_catalog(c.text);
        LauncherApp app = fixture.make();
        EXPECT_EQ(app.apps().size(), defaults->apps.size());
        // A file that is not UTF-8 may count as unreadable, which is not reported;
        // any other refusal is shown with the reader's message.
        EXPECT_TRUE(app.catalog_error || !is_valid_utf8(c.text));
        EXPECT_TRUE(!app.catalog_error || !app.catalog_error->empty());
        frame(app);
        // The broken file stays for the user to mend.
        EXPECT_EQ(*platform::read_file(fixture.roaming() / "catalog.toml"), c.text);
    }
}

}  // namespace
}  // namespace ov
