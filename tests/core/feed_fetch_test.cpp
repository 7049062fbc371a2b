// The catalog feed end to end: real curl against an https server on 127.0.0.1 with a
// certificate of the test's own, feeds signed by the real minisign tool, the
// launcher's own data folders in a temporary folder.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "app/feed_check.h"
#include "app/launcher_app.h"
#include "catalog/minisign.h"
#include "jobs/feed.h"
#include "platform/platform.h"
#include "store/feed_cache.h"
#include "support/app_fixture.h"
#include "support/http_server.h"
#include "support/on_path.h"
#include "support/temp_dir.h"
#include "support/tls.h"

namespace ov {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using test::HttpServer;
using test::ScopedEnv;

// Bound on the real time a test waits for curl.
constexpr auto kPatience = 30s;

std::string read(const fs::path& file) {
    auto text = platform::read_file(file);
    return text ? std::move(text).value() : std::string("<missing>");
}

// The program's own output goes to a file beside `log`, not into the test's.
bool run(const std::string& program, const std::vector<std::string>& args, const fs::path& log) {
    auto child = platform::Child::start(program, args, {.output = log});
    if (!child) return false;
    auto status = child->wait();
    return status && status->success;
}

std::string feed_text(int serial, std::string_view heron_version) {
    return "serial = " + std::to_string(serial) + R"(

[[apps]]
id = "heron"
name = "Orvane Heron"
releases = [{ version = ")" + std::string(heron_version) + R"(" }]

[[apps]]
id = "finch"
name = "Feed Finch"
releases = [{ version = "5.0.0" }]
)";
}

class FeedRun : public ::testing::Test {
protected:
    void SetUp() override {
        if (!test::on_path("minisign")) GTEST_SKIP() << "minisign is not installed (scripts/setup.sh)";
        ASSERT_TRUE(tls) << "openssl could not make a certificate";
        ASSERT_TRUE(secure && secure->ok() && plain.ok());
        key = make_key("publisher");
        other_key = make_key("stranger");
        ASSERT_FALSE(key.empty());
        ASSERT_FALSE(other_key.empty());
    }

    // A key pair made by `minisign -G -W` (no password); the public key's base64 line.
    std::string make_key(const std::string& name) {
        const auto pub = keys / (name + ".pub");
        if (!run("minisign", {"-G", "-W", "-p", pub.string(), "-s", (keys / (name + ".sec")).string()},
                 keys / "minisign.log"))
            return {};
        const std::string text = read(pub);
        const std::size_t line = text.find('\n');
        return line == std::string::npos ? std::string() : text.substr(line + 1, text.find('\n', line + 1) - line - 1);
    }

    // The .minisig that `minisign -S` makes for the text with the named key.
    std::string sign(const std::string& text, const std::string& name = "publisher", bool legacy = false) {
        const auto file = keys / "publication.toml";
        const auto signature = keys / "publication.toml.minisig";
        EXPECT_TRUE(platform::write_file(file, text));
        std::vector<std::string> args{"-S", "-s", (keys / (name + ".sec")).string(), "-m", file.string(),
                                      "-x", signature.string()};
        if (legacy) args.insert(args.begin() + 1, "-l");
        EXPECT_TRUE(run("minisign", args, keys / "minisign.log"));
        return read(signature);
    }

    void publish(const std::string& text, const std::string& signature) {
        secure->put("/suite.toml", text);
        secure->put("/suite.toml.minisig", signature);
    }

    // The user's catalog: the feed, an app of the user's own and an override of a feed app.
    void write_catalog(const std::string& url, const std::string& public_key) {
        fs::create_directories(fx.roaming());
        ASSERT_TRUE(platform::write_file(fx.roaming() / "catalog.toml", "[feed]\nurl = \"" + url +
                                                                           "\"\npublic_key = \"" + public_key + R"("

[[apps]]
id = "finch"
name = "My Finch"

[[apps]]
id = "mine"
name = "Mine"
)"));
    }

    LauncherApp launcher() {
        LauncherApp app = fx.make();
        InstalledApp heron;
        heron.version = "1.0.0";
        app.installed.apps["heron"] = heron;
        return app;
    }

    // An update check, with frames until the feed has arrived or failed.
    bool check(LauncherApp& app) {
        app.toasts.clear();
        app.check_now();
        const auto deadline = std::chrono::steady_clock::now() + kPatience;
        while (app.feed.fetch && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(20ms);
            advance_feed_check(app);
        }
        return !app.feed.fetch;
    }

    static std::vector<std::string> shown(const LauncherApp& app) {
        std::vector<std::string> ids;
        for (const AppEntry& entry : app.apps) ids.push_back(entry.id + ":" + entry.name);
        return ids;
    }
    static std::vector<std::string> toasts(const LauncherApp& app) {
        std::vector<std::string> texts;
        for (const Toast& toast : app.toasts) texts.push_back(toast.text);
        return texts;
    }

    test::AppFixture fx;
    test::TempDir keys;
    std::optional<test::TlsFiles> tls = test::make_self_signed(keys.path());
    std::unique_ptr<HttpServer> secure = tls ? std::make_unique<HttpServer>(*tls) : nullptr;
    HttpServer plain;
    ScopedEnv trust{"CURL_CA_BUNDLE", tls ? tls->cert.c_str() : nullptr};
    std::string key;
    std::string other_key;
};

TEST_F(FeedRun, ASignedFeedJoinsTheUsersAppsAndTheUserWinsOnTheSameId) {
    write_catalog(secure->url("/suite.toml"), key);
    const std::string text = feed_text(1, "2.0.0");
    publish(text, sign(text));
    LauncherApp app = launcher();
    // No feed taken yet: the user's catalog alone.
    EXPECT_EQ(shown(app), (std::vector<std::string>{"finch:My Finch", "mine:Mine"}));

    ASSERT_TRUE(check(app));
    EXPECT_EQ(shown(app), (std::vector<std::string>{"heron:Orvane Heron", "finch:My Finch", "mine:Mine"}));
    EXPECT_EQ(toasts(app), (std::vector<std::string>{"Orvane Heron 2.0.0 is available"}));
    const auto cache = load_feed_cache(fx.local() / "feed.json");
    ASSERT_TRUE(cache);
    EXPECT_EQ(cache->serial, 1);
    EXPECT_EQ(cache->text, text);
    EXPECT_EQ(cache->accepted_at, fx.time->wall);
    // Nothing of the fetch is left behind but its lock.
    EXPECT_FALSE(fs::exists(fx.local() / "feed" / "catalog.toml"));
    EXPECT_FALSE(fs::exists(fx.local() / "feed" / "catalog.toml.minisig"));

    // The same publication at the next check: nothing to say, the feed confirmed.
    fx.time->advance(3600s);
    ASSERT_TRUE(check(app));
    EXPECT_TRUE(toasts(app).empty()) << toasts(app).front();
    EXPECT_EQ(load_feed_cache(fx.local() / "feed.json")->accepted_at, fx.time->wall);

    // A newer publication in the legacy signature form; a restart without a network
    // shows it from the cache.
    const std::string newer = feed_text(2, "3.0.0");
    publish(newer, sign(newer, "publisher", true));
    ASSERT_TRUE(check(app));
    EXPECT_EQ(toasts(app), (std::vector<std::string>{"Orvane Heron 3.0.0 is available"}));
    secure->remove("/suite.toml");
    LauncherApp restarted = launcher();
    EXPECT_EQ(shown(restarted), (std::vector<std::string>{"heron:Orvane Heron", "finch:My Finch", "mine:Mine"}));
    ASSERT_TRUE(restarted.feed.cache);
    EXPECT_EQ(restarted.feed.cache->serial, 2);
    EXPECT_EQ(restarted.find_app("heron")->releases[0].version, "3.0.0");

    // Another pinned key: the cache it does not sign is not shown.
    write_catalog(secure->url("/suite.toml"), other_key);
    LauncherApp repinned = launcher();
    EXPECT_EQ(shown(repinned), (std::vector<std::string>{"finch:My Finch", "mine:Mine"}));
}

TEST_F(FeedRun, EveryBadFeedIsRefusedWithOneToastAndTheCacheKept) {
    write_catalog(secure->url("/suite.toml"), key);
    const std::string old_text = feed_text(1, "2.0.0");
    const std::string old_signature = sign(old_text);
    const std::string text = feed_text(2, "3.0.0");
    const std::string signature = sign(text);
    publish(text, signature);
    LauncherApp app = launcher();
    ASSERT_TRUE(check(app));
    ASSERT_TRUE(app.feed.cache);
    const std::string cache_file = read(fx.local() / "feed.json");
    const std::vector<std::string> before = shown(app);

    const std::string newer = feed_text(3, "4.0.0");
    const std::string big(10 * 1024 * 1024, 'x');
    const struct {
        const char* name;
        std::function<void()> arrange;
        std::string_view cause;
    } cases[] = {
        {"a bad signature",
         [&] { publish(newer, "untrusted comment: x\nnot base64\ntrusted comment: y\nAAAA\n"); },
         minisign_error::kBadSignature},
        {"a signature by another key", [&] { publish(newer, sign(newer, "stranger")); }, minisign_error::kOtherKey},
        {"a tampered file", [&] { publish(feed_text(3, "6.6.6"), sign(newer)); }, minisign_error::kMismatch},
        {"a replayed older serial", [&] { publish(old_text, old_signature); }, feed_cause::kOldSerial},
        {"a missing .minisig",
         [&] {
             publish(newer, "");
             secure->remove("/suite.toml.minisig");
         },
         feed_cause::kNoSignature},
        {"a plain-http feed url",
         [&] {
             plain.put("/suite.toml", newer);
             plain.put("/suite.toml.minisig", sign(newer));
             write_catalog(plain.url("/suite.toml"), key);
         },
         feed_cause::kNotHttps},
        {"a redirect to http",
         [&] {
             plain.put("/suite.toml", newer);
             plain.put("/suite.toml.minisig", sign(newer));
             secure->redirect("/suite.toml", plain.url("/suite.toml"));
             secure->redirect("/suite.toml.minisig", plain.url("/suite.toml.minisig"));
         },
         feed_cause::kRedirectRefused},
        {"a 10 MB response", [&] { publish(big, sign(big)); }, feed_cause::kTooLarge},
        {"a response without end", [&] { secure->endless("/suite.toml"); }, feed_cause::kTooLarge},
        {"a feed that is not a catalog",
         [&] {
             const std::string broken = "serial = 3\n[[apps]]\nname = \"No id\"\n";
             publish(broken, sign(broken));
         },
         feed_cause::kNotCatalog},
        {"the feed's server answers 500",
         [&] {
             secure->remove("/suite.toml");
             secure->set_missing_status(500);
         },
         cause::kServerLater},
        // Just fast enough for curl's stall rule, never done: the total limit ends it.
        {"a feed dripped without end",
         [&] {
             app.feed.limits.fetch_total_seconds = 2;
             app.feed.limits.low_speed_bytes = 1;
             secure->drip("/suite.toml");
         },
         feed_cause::kTooLong},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        write_catalog(secure->url("/suite.toml"), key);
        secure->set_missing_status(404);
        secure->remove("/suite.toml");
        secure->remove("/suite.toml.minisig");
        c.arrange();
        const std::size_t plain_before = plain.requests().size();
        ASSERT_TRUE(check(app));
        const auto said = toasts(app);
        ASSERT_EQ(said.size(), 1u);
        EXPECT_TRUE(said[0].starts_with("Couldn't update the catalog: ")) << said[0];
        // The cause's text up to its first placeholder.
        const std::string_view words = c.cause.substr(0, c.cause.find('{'));
        EXPECT_NE(said[0].find(words), std::string::npos) << said[0];
        EXPECT_EQ(read(fx.local() / "feed.json"), cache_file);
        EXPECT_EQ(shown(app), before);
        EXPECT_EQ(app.find_app("heron")->releases[0].version, "3.0.0");
        // An https feed never reaches the plain server.
        EXPECT_EQ(plain.requests().size(), plain_before);
    }
    // In Spanish too.
    app.feed.limits = {};
    secure->remove("/suite.toml");
    app.spanish = true;
    publish(old_text, old_signature);
    ASSERT_TRUE(check(app));
    ASSERT_EQ(toasts(app).size(), 1u);
    EXPECT_TRUE(toasts(app)[0].starts_with("No se pudo actualizar el catálogo: el serial 1 de la fuente"))
        << toasts(app)[0];
}

TEST_F(FeedRun, ANewerFeedSignedWithTheMinisignToolIsShownAtTheNextCheck) {
    write_catalog(secure->url("/suite.toml"), key);
    LauncherApp app = launcher();
    app.settings.auto_update = true;
    publish(feed_text(4, "2.0.0"), sign(feed_text(4, "2.0.0")));
    ASSERT_TRUE(check(app));
    // Automatic updates run on the merged list as on the user's own.
    ASSERT_EQ(app.jobs.size(), 1u);
    EXPECT_EQ(app.jobs[0].app_id, "heron");
    EXPECT_EQ(app.jobs[0].version, "2.0.0");
}

}  // namespace
}  // namespace ov
