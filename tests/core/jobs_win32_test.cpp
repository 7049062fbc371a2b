// Install jobs on Windows (or Wine): the command lines curl.exe and tar.exe get, and
// what the launcher makes of their exit codes. Wine has neither tool, so stand-ins
// take their place in the jobs and record their arguments.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "catalog/catalog.h"
#include "engine/actions.h"
#include "engine/job_queue.h"
#include "engine/launcher_app.h"
#include "jobs/job.h"
#include "platform/environment.h"
#include "platform/files.h"
#include "platform/process.h"
#include "platform/text.h"
#include "store/paths.h"
#include "support/app_fixture.h"
#include "support/stand_in.h"

namespace ov {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using platform::path_from_utf8;
using platform::path_to_utf8;

constexpr auto kFrame = 50ms;
const std::string kUrl = "https://downloads.example/v1/tern-1.2.0.zip?sig=abc";

class Win32Jobs : public ::testing::Test {
protected:
    void SetUp() override {
        auto catalog = parse_catalog(
            "[[apps]]\nid = 'tern'\nname = 'Orvane Tern'\n"
            "releases = [{ version = '1.2.0', size_mb = 1, download_url = '" +
            kUrl + "' }]\n");
        ASSERT_TRUE(catalog) << catalog.error();
        app.set_apps(std::move(catalog->apps));
        app.spanish = false;
    }

    // Frames until the queue is empty; a running child lives in real time, so those
    // frames also wait a moment. Bounded; ctest's timeout bounds it as well.
    bool run_idle(bool stand_ins = true) {
        if (stand_ins)
            for (Job& job : app.jobs) job.tools = tools.tools();
        const auto give_up = std::chrono::steady_clock::now() + 60s;
        while (!app.jobs.empty()) {
            if (std::chrono::steady_clock::now() > give_up) return false;
            if (app.jobs.front().child) std::this_thread::sleep_for(2ms);
            fixture.time->advance(kFrame);
            run_job_queue(app, std::chrono::duration<float>(kFrame).count());
        }
        return true;
    }

    fs::path download() const { return app.paths.downloads() / "tern-tern-1.2.0.zip"; }
    std::string last_toast() const { return app.toasts.empty() ? "<none>" : app.toasts.back().text; }

    test::AppFixture fixture;
    // A user name beyond ASCII reaches every path on the tools' command lines.
    test::ScopedEnv local{"LOCALAPPDATA", fixture.root() / path_from_utf8("Jos\u00e9") / "AppData" / "Local"};
    LauncherApp app = fixture.make();
    test::TempDir tools_dir;
    test::StandIns tools{tools_dir.path()};
};

TEST_F(Win32Jobs, ZipIsDownloadedByCurlAndUnpackedByTar) {
    tools.add("curl");
    tools.add("tar");
    // The stand-in curl writes nothing; what it continues starts as a zip does.
    ASSERT_TRUE(platform::create_dirs(download().parent_path()));
    ASSERT_TRUE(platform::write_file(download(), std::string("PK\x03\x04", 4)));
    app.actions.push_back(action::Install{"tern", std::nullopt});
    apply_actions(app);
    ASSERT_TRUE(run_idle());

    const fs::path file = download();
    const fs::path folder = Paths::default_install_root() / "Orvane Tern";
    const fs::path staging = Paths::default_install_root() / "Orvane Tern.suiteov-staging";
    EXPECT_EQ(tools.args_of("curl"), (std::vector<std::string>{"-q",
                                                               "--ssl-revoke-best-effort",
                                                               "-g",
                                                               "-L",
                                                               "--max-redirs",
                                                               "10",
                                                               "--proto",
                                                               "=https",
                                                               "--proto-redir",
                                                               "=https",
                                                               "--connect-timeout",
                                                               "30",
                                                               "--speed-limit",
                                                               "1024",
                                                               "--speed-time",
                                                               "30",
                                                               "--max-filesize",
                                                               std::to_string(257ull * 1024 * 1024),
                                                               "-s",
                                                               "-f",
                                                               "-D",
                                                               path_to_utf8(headers_file(file)),
                                                               "-C",
                                                               "-",
                                                               "-o",
                                                               path_to_utf8(file),
                                                               kUrl}));
    // The archive is listed first (the stand-in lists nothing), then unpacked beside the
    // app's folder and moved into place.
    EXPECT_EQ(tools.args_of("tar"), (std::vector<std::string>{"-x", "--no-same-owner", "--no-same-permissions", "-f",
                                                              path_to_utf8(file), "-C", path_to_utf8(staging)}));
    EXPECT_FALSE(platform::path_exists(staging));
    EXPECT_FALSE(platform::path_exists(file));  // deleted once installed
    EXPECT_EQ(last_toast(), "installed: Orvane Tern 1.2.0");
    const InstalledApp* record = app.installed_app("tern");
    ASSERT_TRUE(record);
    EXPECT_EQ(record->kind, "zip");
    EXPECT_EQ(record->path, path_to_utf8(folder));
    EXPECT_TRUE(platform::path_exists(folder));
}

TEST_F(Win32Jobs, FailedDownloadRecordsNothing) {
    tools.add("tar");
    // curl's exit codes: 22 for an error status of the web server (-f; the stand-in writes
    // no headers, so the status is unknown), 6 for a host it cannot resolve.
    const struct {
        int code;
        std::string toast;
    } cases[] = {
        {22, "Install failed: the download failed; try again later (exit code: 22)"},
        {6,
         "Install failed: the server could not be found; check the connection and the download address "
         "(exit code: 6)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        // Under Wine the handle a curl held is let go a moment after the process is seen
        // to end; a person's next try comes seconds later.
        const auto lock = writer_lock_file(download());
        for (auto until = std::chrono::steady_clock::now() + 10s; std::chrono::steady_clock::now() < until;) {
            const auto held = platform::FileLock::try_lock(lock);
            if (held && *held) break;
            std::this_thread::sleep_for(20ms);
        }
        tools.add("curl", c.code);
        app.actions.push_back(action::Install{"tern", std::nullopt});
        apply_actions(app);
        ASSERT_TRUE(run_idle());
        EXPECT_EQ(last_toast(), c.toast);
        EXPECT_FALSE(app.installed_app("tern"));
        EXPECT_FALSE(tools.args_of("tar"));
        EXPECT_TRUE(platform::path_exists(download()));  // kept for the next try
    }
}

// The Windows Installer package is kept and recorded by its path, which lies below the
// user's accented folder, for uninstalling later; msiexec gets the install folder as a
// property.
TEST_F(Win32Jobs, AnMsiPackageIsRecordedByItsPathBelowAnAccentedFolder) {
    tools.add("msiexec");
    platform::Sha256 digest;
    digest.update("msi package");
    app.set_apps(test::apps_from(
        "[[apps]]\nid = 'heron'\nname = 'Orvane Heron'\n"
        "releases = [{ version = '2.0.0', size_mb = 1, download_url = 'https://downloads.example/heron-2.0.0.msi', "
        "sha256 = '" +
        digest.finish() + "' }]\n"));
    const fs::path file = app.paths.downloads() / "heron-heron-2.0.0.msi";
    ASSERT_TRUE(platform::create_dirs(file.parent_path()));
    ASSERT_TRUE(platform::write_file(file, "msi package"));  // kept and whole: no curl
    app.actions.push_back(action::Install{"heron", std::nullopt});
    apply_actions(app);
    ASSERT_TRUE(run_idle());

    EXPECT_EQ(last_toast(), "installed: Orvane Heron 2.0.0");
    const fs::path folder = Paths::default_install_root() / "Orvane Heron";
    EXPECT_EQ(tools.args_of("msiexec"), (std::vector<std::string>{"/i", path_to_utf8(file), "/passive",
                                                                  "INSTALLFOLDER=" + path_to_utf8(folder)}));
    const InstalledApp* record = app.installed_app("heron");
    ASSERT_TRUE(record);
    EXPECT_EQ(record->kind, "msi");
    EXPECT_EQ(path_from_utf8(record->package), file);
    EXPECT_NE(record->package.find("Jos\u00e9"), std::string::npos);
    EXPECT_TRUE(platform::path_exists(path_from_utf8(record->package)));
}

// A curl.exe in the current folder or beside the launcher never runs in place of the
// system's: the tools are started by full path from the system folder. Wine's has no
// curl.exe, as Windows 10 before version 1803 had none, and the failure says so.
TEST_F(Win32Jobs, ToolsComeFromTheSystemFolderOnly) {
    auto self = platform::executable_path();
    ASSERT_TRUE(self);
    const fs::path was = fs::current_path();
    const fs::path current = tools_dir.path() / "current";
    fs::create_directories(current);
    fs::current_path(current);
    const fs::path planted[] = {current / "curl.exe", self->parent_path() / "curl.exe"};
    struct Cleanup {
        const fs::path (&files)[2];
        const fs::path& was;
        ~Cleanup() {
            std::error_code ec;
            fs::current_path(was, ec);
            for (const auto& file : files) fs::remove(file, ec);
        }
    } cleanup{planted, was};
    for (const auto& file : planted)
        fs::copy_file(self->parent_path() / "stand_in.exe", file, fs::copy_options::overwrite_existing);
    const fs::path system = platform::system_folder();
    EXPECT_EQ(path_from_utf8(platform::tools().curl), system / "curl.exe");
    EXPECT_EQ(path_from_utf8(platform::tools().tar), system / "tar.exe");
    EXPECT_EQ(path_from_utf8(platform::tools().msiexec), system / "msiexec.exe");
    EXPECT_EQ(path_from_utf8(platform::tools().editor), system / "notepad.exe");

    app.actions.push_back(action::Install{"tern", std::nullopt});
    apply_actions(app);
    ASSERT_TRUE(run_idle(false));
    // The stand-in writes its record beside its own folder, so a run would leave one.
    for (const auto& file : planted)
        EXPECT_FALSE(platform::path_exists(file.parent_path().parent_path() / "stand-in-log" / "curl.args"));
    if (platform::path_exists(system / "curl.exe")) GTEST_SKIP() << "this Windows has its own curl.exe";
    EXPECT_EQ(last_toast(), "Install failed: Windows has no curl.exe in " + path_to_utf8(system) +
                                "; it comes with Windows 10 version 1803 and later: update Windows, then try again");
}

}  // namespace
}  // namespace ov
