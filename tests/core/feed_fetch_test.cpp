// The catalog feed end to end: real curl against an https server on 127.0.0.1 with a
// certificate of the test's own, feeds signed by the real minisign tool, the
// launcher's own data folders in a temporary folder.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "catalog/minisign.h"
#include "engine/actions.h"
#include "engine/feed_check.h"
#include "engine/frame_steps.h"
#include "engine/launcher_app.h"
#include "jobs/feed.h"
#include "platform/files.h"
#include "platform/process.h"
#include "store/feed_cache.h"
#include "store/feed_trust.h"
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

constexpr std::string_view kDigest = "0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef";

// A TOML offset date-time of seconds since the epoch.
std::string toml_time(std::int64_t seconds) {
    const std::time_t t = static_cast<std::time_t>(seconds);
    std::tm parts{};
    gmtime_r(&t, &parts);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &parts);
    return text;
}

std::string release(std::string_view version) {
    return "{ version = \"" + std::string(version) + "\", sha256 = \"" + std::string(kDigest) + "\", size = 10 }";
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
        std::vector<std::string> args{
            "-S", "-s", (keys / (name + ".sec")).string(), "-m", file.string(), "-x", signature.string()};
        if (legacy) args.insert(args.begin() + 1, "-l");
        EXPECT_TRUE(run("minisign", args, keys / "minisign.log"));
        return read(signature);
    }

    // A publication: its serial, the signed header (published an hour ago, expiring in
    // a week, for the feed's own url unless told otherwise), `extra` top-level lines and two apps.
    std::string feed_text(int serial, std::string_view heron_version, std::string_view extra = "",
                          std::optional<std::string> url = std::nullopt) {
        const std::int64_t at = fx.time->wall;
        return "serial = " + std::to_string(serial) + "\npublished = " + toml_time(at - 3600) +
               "\nexpires = " + toml_time(at + 7 * 86400) + "\nfeed_url = \"" +
               url.value_or(secure->url("/suite.toml")) + "\"\n" + std::string(extra) + R"(
[[apps]]
id = "heron"
name = "Orvane Heron"
releases = [)" +
               release(heron_version) + R"(]

[[apps]]
id = "finch"
name = "Feed Finch"
releases = [)" +
               release("5.0.0") + R"(]
)";
    }

    void publish(const std::string& text, const std::string& signature) {
        secure->put("/suite.toml", text);
        secure->put("/suite.toml.minisig", signature);
    }

    // The user's catalog: the feed, an app of the user's own and an override of a feed app.
    void write_catalog(const std::string& url, const std::string& public_key) {
        fs::create_directories(fx.roaming());
        ASSERT_TRUE(platform::write_file(fx.roaming() / "catalog.toml",
                                         "[feed]\nurl = \"" + url + "\"\npublic_key = \"" + public_key + R"("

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
        for (const AppEntry& entry : app.apps()) ids.push_back(entry.id + ":" + entry.name);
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
        bool same_feed = true;  // false: the user's catalog names another feed, so the cache is not in use
    } cases[] = {
        {"a bad signature", [&] { publish(newer, "untrusted comment: x\nnot base64\ntrusted comment: y\nAAAA\n"); },
         minisign_error::kBadSignature},
        {"a signature by another key", [&] { publish(newer, sign(newer, "stranger")); }, minisign_error::kOtherKey},
        {"a tampered file", [&] { publish(feed_text(3, "6.6.6"), sign(newer)); }, minisign_error::kMismatch},
        {"a replayed older serial", [&] { publish(old_text, old_signature); }, feed_cause::kOldSerial},
        {"a release without sha256 or size",
         [&] {
             std::string bare = newer;
             bare.replace(bare.find(release("4.0.0")), release("4.0.0").size(), "{ version = \"4.0.0\" }");
             publish(bare, sign(bare));
         },
         feed_cause::kReleaseUnchecked},
        {"a feed for another url",
         [&] {
             const std::string other = feed_text(3, "4.0.0", "", "https://elsewhere.example.org/suite.toml");
             publish(other, sign(other));
         },
         feed_cause::kOtherFeed},
        {"a feed without expires",
         [&] {
             std::string endless = newer;
             const std::size_t at = endless.find("expires = ");
             endless.erase(at, endless.find('\n', at) + 1 - at);
             publish(endless, sign(endless));
         },
         feed_cause::kNoExpiry},
        {"a serial far above the last",
         [&] {
             const std::string far = feed_text(5'000'000, "4.0.0");
             publish(far, sign(far));
         },
         feed_cause::kSerialJump},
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
         feed_cause::kNotHttps, false},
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
        if (c.same_feed) {
            EXPECT_EQ(shown(app), before);
            EXPECT_EQ(app.find_app("heron")->releases[0].version, "3.0.0");
        }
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
    // A feed's release is downloaded to exactly its size.
    EXPECT_TRUE(app.jobs[0].exact_size);
    EXPECT_EQ(app.jobs[0].declared, 10u);
    EXPECT_EQ(jobs::download_cap(app.jobs[0]), 10u);
}

// Frames of the launcher with the clock moved by `step` each, until `done` or `frames` ran.
void frames(
    LauncherApp& app, test::FakeTime& time, std::chrono::milliseconds step, int count,
    const std::function<bool()>& done = [] { return false; }) {
    for (int i = 0; i < count && !done(); ++i) {
        time.advance(step);
        advance_frame(app);
    }
}

TEST_F(FeedRun, AFrozenFeedPastItsExpiresIsShownButPausesInstallsAndUpdates) {
    write_catalog(secure->url("/suite.toml"), key);
    const std::string text = feed_text(1, "2.0.0");
    publish(text, sign(text));
    LauncherApp app = launcher();
    ASSERT_TRUE(check(app));
    ASSERT_FALSE(feed_out_of_date(app));
    ASSERT_EQ(app.update_list(), std::vector<std::string>{"heron"});
    ASSERT_TRUE(app.feed.published);
    EXPECT_EQ(*app.feed.published, fx.time->wall - 3600);

    // Eight days on, the same publication is all anyone serves: it is out of date.
    fx.time->advance(8 * 24h);
    ASSERT_TRUE(check(app));
    EXPECT_TRUE(toasts(app).empty());
    EXPECT_TRUE(feed_out_of_date(app));
    EXPECT_EQ(shown(app), (std::vector<std::string>{"heron:Orvane Heron", "finch:My Finch", "mine:Mine"}));
    EXPECT_TRUE(app.update_list().empty());
    app.queue("heron", JobKind::Update, std::nullopt);
    EXPECT_TRUE(app.jobs.empty());
    // A restart keeps it paused.
    LauncherApp restarted = launcher();
    EXPECT_TRUE(feed_out_of_date(restarted));

    // The publisher renews it: updates go on.
    const std::string renewed = feed_text(2, "2.0.0");
    publish(renewed, sign(renewed));
    ASSERT_TRUE(check(app));
    EXPECT_FALSE(feed_out_of_date(app));
    EXPECT_EQ(app.update_list(), std::vector<std::string>{"heron"});
}

TEST_F(FeedRun, ARotationToANewKeyIsFollowedAndTheRevokedKeyThenRefused) {
    const std::string rotated = make_key("rotated");
    ASSERT_FALSE(rotated.empty());
    write_catalog(secure->url("/suite.toml"), key);
    LauncherApp app = launcher();
    // The publisher's key names the next one.
    const std::string naming = feed_text(1, "2.0.0", "next_public_key = \"" + rotated + "\"\n");
    publish(naming, sign(naming));
    ASSERT_TRUE(check(app));
    ASSERT_TRUE(toasts(app).size() == 1 && !toasts(app)[0].starts_with("Couldn't")) << toasts(app)[0];
    auto trust = read_feed_trust(fx.local() / "feed_trust.json");
    ASSERT_EQ(trust.state, FileState::Whole);
    EXPECT_EQ(trust.value.keys, std::vector<std::string>{rotated});

    // Signed by the new key, revoking the old one: taken, though the user pins only the old key.
    const std::string revoking = feed_text(2, "3.0.0", "revoked_keys = [\"" + key + "\"]\n");
    publish(revoking, sign(revoking, "rotated"));
    ASSERT_TRUE(check(app));
    EXPECT_EQ(toasts(app), (std::vector<std::string>{"Orvane Heron 3.0.0 is available"}));
    trust = read_feed_trust(fx.local() / "feed_trust.json");
    EXPECT_EQ(trust.value.revoked, std::vector<std::string>{key});

    // The old key, stolen, signs a newer feed: refused as revoked, the feed in use kept.
    const std::string stolen = feed_text(3, "6.6.6");
    publish(stolen, sign(stolen));
    ASSERT_TRUE(check(app));
    ASSERT_EQ(toasts(app).size(), 1u);
    EXPECT_NE(toasts(app)[0].find(feed_cause::kRevokedKey.substr(0, 40)), std::string::npos) << toasts(app)[0];
    EXPECT_EQ(app.find_app("heron")->releases[0].version, "3.0.0");
    // After a restart too.
    LauncherApp restarted = launcher();
    EXPECT_EQ(restarted.find_app("heron")->releases[0].version, "3.0.0");
    ASSERT_TRUE(check(restarted));
    EXPECT_EQ(restarted.find_app("heron")->releases[0].version, "3.0.0");

    // A trust file that does not read is kept aside, never written over.
    ASSERT_TRUE(platform::write_file(fx.local() / "feed_trust.json", "{\"url\": "));
    LauncherApp damaged = launcher();
    bool kept = false;
    for (const auto& entry : fs::directory_iterator(fx.local()))
        kept |= entry.path().filename().string().starts_with("feed_trust.json.unreadable-") ||
                entry.path().filename().string().starts_with("feed_trust.unreadable-");
    EXPECT_TRUE(kept);
}

TEST_F(FeedRun, TheSecondCheckIsConditionalAndA304ChangesOnlyTheCheckTime) {
    secure->validators(true);
    write_catalog(secure->url("/suite.toml"), key);
    const std::string text = feed_text(1, "2.0.0");
    publish(text, sign(text));
    LauncherApp app = launcher();
    ASSERT_TRUE(check(app));
    const std::string cache_file = read(fx.local() / "feed.json");
    const auto cache = load_feed_cache(fx.local() / "feed.json");
    ASSERT_TRUE(cache);
    EXPECT_EQ(cache->feed_etag, HttpServer::etag_of(text));
    EXPECT_FALSE(cache->signature_etag.empty());
    EXPECT_EQ(cache->feed_modified, "Tue, 01 Dec 2026 10:00:00 GMT");

    fx.time->advance(3600s);
    const std::size_t before = secure->requests().size();
    ASSERT_TRUE(check(app));
    const auto seen = secure->requests();
    ASSERT_EQ(seen.size(), before + 2);
    for (std::size_t i = before; i < seen.size(); ++i) {
        EXPECT_FALSE(seen[i].if_none_match.empty()) << seen[i].path;
        EXPECT_EQ(seen[i].if_modified_since, "Tue, 01 Dec 2026 10:00:00 GMT");
        EXPECT_EQ(seen[i].status, 304) << seen[i].path;
    }
    // Nothing said, nothing written; the check's time moved on.
    EXPECT_TRUE(toasts(app).empty());
    EXPECT_EQ(read(fx.local() / "feed.json"), cache_file);
    EXPECT_EQ(app.settings.last_check, fx.time->wall);
    EXPECT_EQ(shown(app), (std::vector<std::string>{"heron:Orvane Heron", "finch:My Finch", "mine:Mine"}));

    // A new publication comes whole, with its new validator.
    const std::string newer = feed_text(2, "3.0.0");
    publish(newer, sign(newer));
    ASSERT_TRUE(check(app));
    EXPECT_EQ(toasts(app), (std::vector<std::string>{"Orvane Heron 3.0.0 is available"}));
    EXPECT_EQ(load_feed_cache(fx.local() / "feed.json")->feed_etag, HttpServer::etag_of(newer));
}

TEST_F(FeedRun, A503WithRetryAfterIsHonouredAndFailuresBackOff) {
    write_catalog(secure->url("/suite.toml"), key);
    LauncherApp app = launcher();
    app.random = [] { return 0.5; };  // the middle of every jitter: exact delays
    app.settings.check_every = CheckEvery::Hour;
    secure->set_missing_status(503);
    secure->set_retry_after(1800);
    ASSERT_TRUE(check(app));
    ASSERT_EQ(toasts(app).size(), 1u);
    const std::int64_t failed_at = fx.time->wall;
    ASSERT_TRUE(app.feed.next_check_at);
    EXPECT_EQ(*app.feed.next_check_at, failed_at + 1800);

    // No request before the server's time, one right after it.
    std::size_t asked = secure->requests().size();
    frames(app, *fx.time, 10s, 179);
    EXPECT_EQ(secure->requests().size(), asked);
    EXPECT_FALSE(app.feed.fetch);
    frames(app, *fx.time, 10s, 2);
    EXPECT_TRUE(app.feed.fetch);
    const auto deadline = std::chrono::steady_clock::now() + kPatience;
    while (app.feed.fetch && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(20ms);
        advance_feed_check(app);
    }
    ASSERT_FALSE(app.feed.fetch);
    EXPECT_GT(secure->requests().size(), asked);

    // Without Retry-After the tries back off: 2 minutes after the second failure, then 4 …
    secure->set_retry_after(std::nullopt);
    EXPECT_EQ(app.feed.failures, 2);
    EXPECT_EQ(*app.feed.next_check_at, fx.time->wall + 1800);  // the second answer still asked for 1800
    secure->set_missing_status(500);
    ASSERT_TRUE(check(app));
    EXPECT_EQ(app.feed.failures, 3);
    EXPECT_EQ(*app.feed.next_check_at, fx.time->wall + 240);
    ASSERT_TRUE(check(app));
    EXPECT_EQ(*app.feed.next_check_at, fx.time->wall + 480);
    for (int i = 0; i < 4; ++i) ASSERT_TRUE(check(app));
    EXPECT_EQ(*app.feed.next_check_at, fx.time->wall + 3600);  // never longer than the interval

    // A success brings back the plain schedule.
    secure->set_missing_status(404);
    const std::string text = feed_text(1, "2.0.0");
    publish(text, sign(text));
    ASSERT_TRUE(check(app));
    EXPECT_EQ(app.feed.failures, 0);
    EXPECT_EQ(*app.feed.next_check_at, fx.time->wall + 3600);
}

TEST_F(FeedRun, AnOverdueCheckAtStartWaitsARandomDelayAndScheduledChecksAreJittered) {
    write_catalog(secure->url("/suite.toml"), key);
    const std::string text = feed_text(1, "2.0.0");
    publish(text, sign(text));
    for (const double r : {0.0, 0.25, 0.999}) {
        SCOPED_TRACE(r);
        LauncherApp app = launcher();
        app.random = [r] { return r; };
        app.settings.check_every = CheckEvery::Hour;
        app.settings.last_check = fx.time->wall - 5 * 3600;  // off for hours: overdue at start
        const std::size_t asked = secure->requests().size();
        advance_frame(app);
        const auto delay = static_cast<std::int64_t>(r * (kStartSpreadSeconds + 1));
        EXPECT_LE(delay, kStartSpreadSeconds);
        if (delay > 0) {
            // Nothing before the delay; the check at it.
            ASSERT_TRUE(app.feed.next_check_at);
            EXPECT_EQ(*app.feed.next_check_at - fx.time->wall, delay);
            frames(app, *fx.time, 1s, static_cast<int>(delay) - 1);
            EXPECT_FALSE(app.feed.fetch);
            EXPECT_EQ(secure->requests().size(), asked);
        }
        frames(app, *fx.time, 1s, 2, [&] { return app.feed.fetch.has_value(); });
        ASSERT_TRUE(app.feed.fetch);
        const auto deadline = std::chrono::steady_clock::now() + kPatience;
        while (app.feed.fetch && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(20ms);
            advance_feed_check(app);
        }
        // The next one falls within ±10 % of the hour.
        const std::int64_t next = *app.feed.next_check_at - fx.time->wall;
        EXPECT_EQ(next, std::llround(3600 * (0.9 + 0.2 * r)));
        EXPECT_GE(next, 3240);
        EXPECT_LE(next, 3960);
        fx.time->advance(std::chrono::seconds(next - 1));
        advance_frame(app);
        EXPECT_FALSE(app.feed.fetch);
        fx.time->advance(1s);
        advance_frame(app);
        EXPECT_TRUE(app.feed.fetch);
        cancel_feed_fetch(*app.feed.fetch);
        app.feed.fetch.reset();
    }
    // "Check for updates" by hand stays immediate.
    LauncherApp app = launcher();
    app.random = [] { return 0.999; };
    app.settings.last_check = fx.time->wall - 5 * 3600;
    app.actions.push_back(action::CheckNow{});
    apply_actions(app);
    EXPECT_TRUE(app.feed.fetch);
}

}  // namespace
}  // namespace ov
