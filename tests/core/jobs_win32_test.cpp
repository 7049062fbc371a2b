// Install jobs on Windows (or Wine): the command lines curl.exe and tar.exe get, and
// what the launcher makes of their exit codes. Wine has neither tool, so stand-ins on
// PATH take their place and record their arguments.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "app/actions.h"
#include "app/job_queue.h"
#include "app/launcher_app.h"
#include "catalog/catalog.h"
#include "jobs/job.h"
#include "platform/platform.h"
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
        // Windows 10 and later keep curl.exe and tar.exe in the system folder, which
        // CreateProcessW searches before PATH: there the stand-ins would never run.
        const auto windows = platform::env("WINDIR");
        for (const char* tool : {"curl.exe", "tar.exe"})
            if (windows && platform::path_exists(path_from_utf8(*windows) / "System32" / tool))
                GTEST_SKIP() << "the system's own " << tool << " comes before the stand-in";

        auto catalog = parse_catalog(
            "[[apps]]\nid = 'tern'\nname = 'Orvane Tern'\n"
            "releases = [{ version = '1.2.0', size_mb = 1, download_url = '" + kUrl + "' }]\n");
        ASSERT_TRUE(catalog) << catalog.error();
        app.apps = std::move(catalog->apps);
        app.spanish = false;
    }

    // Frames until the queue is empty; a running child lives in real time, so those
    // frames also wait a moment. Bounded; ctest's timeout bounds it as well.
    bool run_idle() {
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
    EXPECT_EQ(tools.args_of("curl"),
              (std::vector<std::string>{"-q", "-g", "-L", "--max-redirs", "10", "--proto", "=https", "--proto-redir",
                                        "=https", "--connect-timeout", "30", "--speed-limit", "1024", "--speed-time",
                                        "30", "--max-filesize", std::to_string(257ull * 1024 * 1024), "-s", "-f",
                                        "-D", path_to_utf8(headers_file(file)), "-C", "-", "-o", path_to_utf8(file),
                                        kUrl}));
    // The archive is listed first (the stand-in lists nothing), then unpacked beside the
    // app's folder and moved into place.
    EXPECT_EQ(tools.args_of("tar"),
              (std::vector<std::string>{"-x", "--no-same-owner", "--no-same-permissions", "-f", path_to_utf8(file),
                                        "-C", path_to_utf8(staging)}));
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
        {6, "Install failed: the server could not be found; check the connection and the download address "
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

}  // namespace
}  // namespace ov
