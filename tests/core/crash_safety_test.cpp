// A launcher killed while it saves its settings or the catalog feed it took never
// leaves a broken file: a child process saves two records in turn and is killed with
// SIGKILL at random moments.

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <random>
#include <string>
#include <thread>

#include "platform/files.h"
#include "store/feed_cache.h"
#include "store/settings.h"
#include "support/temp_dir.h"

namespace ov {
namespace {

using namespace std::chrono_literals;

// Far from the defaults, and long enough that a torn write would show.
Settings busy_settings() {
    Settings s;
    s.install_root = "/opt/suite apps";
    s.view = View::Table;
    s.theme = Theme::Dark;
    s.check_every = CheckEvery::Never;
    s.last_check = 1'794'787'200;
    for (int i = 0; i < 100; ++i) {
        const std::string id = "app-" + std::to_string(i);
        s.pinned.push_back(id);
        s.launches[id] = static_cast<std::uint32_t>(i);
        s.launch_flags[id] = "--name \"My File " + std::to_string(i) + "\"";
    }
    return s;
}

TEST(CrashSafety, SettingsFileIsAlwaysOneWholeRecordAfterAKill) {
    test::TempDir dir;
    const auto file = dir / "settings.json";
    const Settings a;
    const Settings b = busy_settings();
    ASSERT_TRUE(save_settings(file, a));

    // Kill moments spread over a few saves, whatever this machine's disk takes for one.
    const auto started = std::chrono::steady_clock::now();
    ASSERT_TRUE(save_settings(file, b));
    ASSERT_TRUE(save_settings(file, a));
    const auto two_saves =
        std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - started);

    const unsigned seed = std::random_device{}();
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 random(seed);
    std::uniform_int_distribution<long> moment(0, 2 * two_saves.count());

    for (int round = 0; round < 200; ++round) {
        std::fflush(nullptr);  // nothing buffered may be written twice
        const pid_t child = ::fork();
        ASSERT_NE(child, -1);
        if (child == 0) {
            // Saves until killed; the bound only guards against a parent that died.
            const auto give_up = std::chrono::steady_clock::now() + 30s;
            while (std::chrono::steady_clock::now() < give_up) {
                (void)save_settings(file, b);
                (void)save_settings(file, a);
            }
            ::_exit(0);
        }
        std::this_thread::sleep_for(std::chrono::microseconds(moment(random)));
        ASSERT_EQ(::kill(child, SIGKILL), 0);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "round " << round;

        const auto text = platform::read_file(file);
        ASSERT_TRUE(text.ok()) << "round " << round << ": " << text.error();
        const auto read = settings_from_json(*text);
        ASSERT_TRUE(read) << "round " << round << ": settings.json does not parse:\n" << text->substr(0, 300);
        ASSERT_TRUE(*read == a || *read == b) << "round " << round << ": settings.json is neither record";
    }
}

// Kills a child that saves `a` and `b` in turn, at moments spread over a few saves;
// after each kill `whole` must hold for the file's text.
template <class Save, class Whole>
void kill_while_saving(const std::filesystem::path& file, Save save_a, Save save_b, Whole whole) {
    save_a();
    const auto started = std::chrono::steady_clock::now();
    save_b();
    save_a();
    const auto two_saves =
        std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - started);

    const unsigned seed = std::random_device{}();
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 random(seed);
    std::uniform_int_distribution<long> moment(0, 2 * two_saves.count());
    for (int round = 0; round < 200; ++round) {
        std::fflush(nullptr);
        const pid_t child = ::fork();
        ASSERT_NE(child, -1);
        if (child == 0) {
            const auto give_up = std::chrono::steady_clock::now() + 30s;
            while (std::chrono::steady_clock::now() < give_up) {
                save_b();
                save_a();
            }
            ::_exit(0);
        }
        std::this_thread::sleep_for(std::chrono::microseconds(moment(random)));
        ASSERT_EQ(::kill(child, SIGKILL), 0);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "round " << round;
        const auto text = platform::read_file(file);
        ASSERT_TRUE(text.ok()) << "round " << round << ": " << text.error();
        ASSERT_TRUE(whole(*text)) << "round " << round << ": neither record:\n" << text->substr(0, 300);
    }
}

TEST(CrashSafety, FeedCacheIsTheOldFeedOrTheNewOneAfterAKill) {
    test::TempDir dir;
    const auto file = dir / "feed.json";
    FeedCache old_feed{"https://catalog.example.org/suite.toml", "serial = 1\n", "untrusted comment: a\n", 1, 1};
    FeedCache new_feed = old_feed;
    new_feed.serial = 2;
    new_feed.accepted_at = 2;
    // Large enough that a torn write would show.
    for (int i = 0; i < 2000; ++i)
        new_feed.text += "[[apps]]\nid = \"app-" + std::to_string(i) + "\"\nname = \"App\"\n";
    const auto save = [&](const FeedCache& cache) { return [&file, &cache] { (void)save_feed_cache(file, cache); }; };
    kill_while_saving(file, std::function<void()>(save(old_feed)), std::function<void()>(save(new_feed)),
                      [&](const std::string& text) {
                          const auto read = feed_cache_from_json(text);
                          return read && ((read->serial == 1 && read->text == old_feed.text) ||
                                          (read->serial == 2 && read->text == new_feed.text));
                      });
}

}  // namespace
}  // namespace ov
