// The rules of the catalog feed without a network: minisign signatures (from the
// minisign tool, and made here with libsodium), which feed is taken, the merged list
// and the cache file. These run in the Windows suite too.

#include "jobs/feed.h"

#include <sodium.h>

#include <gtest/gtest.h>

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "catalog/minisign.h"
#include "store/feed_cache.h"
#include "store/feed_trust.h"
#include "support/app_fixture.h"
#include "support/temp_dir.h"

namespace ov {
namespace {

// Made by `minisign -G -W` and `minisign -S` (and -l, -t) over kToolData.
constexpr std::string_view kToolKey = "RWSKfKzNFu9k7pkTyoXRCip91kAUdjDqd+Ti4C5IR3Jk+ybcAdw73cAM";
constexpr std::string_view kToolData = "serial = 1\n";
constexpr std::string_view kToolPrehashed =
    "untrusted comment: signature from minisign secret key\n"
    "RUSKfKzNFu9k7lFNFC48irg/Tu+Opu/bas/PnaPsZ8LLbEoSAiQQvqLi5IyikCG93NEVBlzgA4WG0ybLHK2o+XQL06gnbXjBGAY=\n"
    "trusted comment: timestamp:1797224845\tfile:c.toml\thashed\n"
    "wp6/s1g0i7gkH35RJCFzcFTX8yJCYlHh0cRCn+lmxVfgQf1/7s2a+WW7VPbI10xOyt1K1s8Se7lqfENaikV7DQ==\n";
constexpr std::string_view kToolLegacy =
    "untrusted comment: signature from minisign secret key\n"
    "RWSKfKzNFu9k7pIx3n6pTuVyyIfAIV5J+k9Q7p3aN51sNavpTp3ueq9L2hP+X1BeeGMrUSo+PHqspcZU6hhfYktCKgp0NVjK3gw=\n"
    "trusted comment: timestamp:1797224845\tfile:c.toml\n"
    "Y0eiC1tn5oSFtv0oOOwoQTalaVFOU05UJjgxgZueFyjpcRgpZZm31apQTHK1Xqh5n4vOvWnVRe9CaP71PjFrBQ==\n";
constexpr std::string_view kToolCommented =
    "untrusted comment: signature from minisign secret key\n"
    "RUSKfKzNFu9k7lFNFC48irg/Tu+Opu/bas/PnaPsZ8LLbEoSAiQQvqLi5IyikCG93NEVBlzgA4WG0ybLHK2o+XQL06gnbXjBGAY=\n"
    "trusted comment: hello\n"
    "lqKmoxhEdPTvTH1oPeVsbdaAE0k2r3fDsBesi1UBLDINRRLJ10UQ902H+MAKfjQo4RYUa7+ZGDdWJ2IsvFAHBQ==\n";

std::string replaced(std::string_view text, std::string_view from, std::string_view to) {
    std::string out(text);
    const std::size_t at = out.find(from);
    if (at != std::string::npos) out.replace(at, from.size(), to);
    return out;
}

std::string crlf(std::string_view text) {
    std::string out;
    for (char c : text) {
        if (c == '\n') out += '\r';
        out += c;
    }
    return out;
}

std::string base64(const unsigned char* bytes, std::size_t size) {
    std::string out(sodium_base64_encoded_len(size, sodium_base64_VARIANT_ORIGINAL), '\0');
    sodium_bin2base64(out.data(), out.size(), bytes, size, sodium_base64_VARIANT_ORIGINAL);
    out.resize(out.size() - 1);  // the terminating zero
    return out;
}

// A key pair and signatures in minisign's format, made with libsodium.
struct Signer {
    std::array<unsigned char, 8> id{};
    std::array<unsigned char, crypto_sign_PUBLICKEYBYTES> pk{};
    std::array<unsigned char, crypto_sign_SECRETKEYBYTES> sk{};

    explicit Signer(unsigned char id_byte) {
        EXPECT_GE(sodium_init(), 0);
        crypto_sign_keypair(pk.data(), sk.data());
        id.fill(id_byte);
    }

    std::string public_line() const {
        std::vector<unsigned char> bytes{'E', 'd'};
        bytes.insert(bytes.end(), id.begin(), id.end());
        bytes.insert(bytes.end(), pk.begin(), pk.end());
        return base64(bytes.data(), bytes.size());
    }

    std::string sign(std::string_view data, bool prehash = true, std::string comment = "timestamp:1\tfile:feed.toml",
                     std::optional<std::array<unsigned char, 8>> claimed_id = std::nullopt) const {
        std::vector<unsigned char> message(data.begin(), data.end());
        if (prehash) {
            message.assign(crypto_generichash_BYTES_MAX, 0);
            crypto_generichash(message.data(), message.size(), reinterpret_cast<const unsigned char*>(data.data()),
                               data.size(), nullptr, 0);
        }
        std::array<unsigned char, crypto_sign_BYTES> sig{};
        crypto_sign_detached(sig.data(), nullptr, message.data(), message.size(), sk.data());
        std::vector<unsigned char> first{'E', static_cast<unsigned char>(prehash ? 'D' : 'd')};
        const auto& shown_id = claimed_id ? *claimed_id : id;
        first.insert(first.end(), shown_id.begin(), shown_id.end());
        first.insert(first.end(), sig.begin(), sig.end());
        std::vector<unsigned char> global_message(sig.begin(), sig.end());
        global_message.insert(global_message.end(), comment.begin(), comment.end());
        std::array<unsigned char, crypto_sign_BYTES> global{};
        crypto_sign_detached(global.data(), nullptr, global_message.data(), global_message.size(), sk.data());
        return "untrusted comment: signature from minisign secret key\n" + base64(first.data(), first.size()) +
               "\ntrusted comment: " + comment + "\n" + base64(global.data(), global.size()) + "\n";
    }
};

MinisignKey key_of(std::string_view text) {
    auto key = parse_minisign_key(text);
    EXPECT_TRUE(key) << text;
    return key ? *key : MinisignKey{};
}

// The error of a verification, empty when it passed.
std::string verified(std::string_view data, std::string_view signature, const MinisignKey& key) {
    const Status status = verify_minisign(data, signature, key);
    return status ? std::string() : status.error();
}

TEST(Minisign, SignaturesOfTheMinisignTool) {
    const MinisignKey key = key_of(kToolKey);
    const std::string mismatch(minisign_error::kMismatch);
    const struct {
        const char* name;
        std::string data;
        std::string signature;
        std::string error;  // empty: valid
    } cases[] = {
        {"prehashed", std::string(kToolData), std::string(kToolPrehashed), ""},
        {"legacy", std::string(kToolData), std::string(kToolLegacy), ""},
        {"own trusted comment", std::string(kToolData), std::string(kToolCommented), ""},
        {"windows line ends in the signature", std::string(kToolData), crlf(kToolPrehashed), ""},
        {"other data", "serial = 2\n", std::string(kToolPrehashed), mismatch},
        {"other data, legacy", "serial = 2\n", std::string(kToolLegacy), mismatch},
        {"a byte added", "serial = 1\n\n", std::string(kToolPrehashed), mismatch},
        {"trusted comment changed", std::string(kToolData), replaced(kToolPrehashed, "hashed", "hashes"), mismatch},
        {"trusted comment of another signature", std::string(kToolData),
         replaced(kToolCommented, "trusted comment: hello",
                  "trusted comment: timestamp:1797224845\tfile:c.toml\thashed"),
         mismatch},
        {"prehashed marked legacy", std::string(kToolData), replaced(kToolPrehashed, "RUSK", "RWSK"), mismatch},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(verified(c.data, c.signature, key), c.error);
    }
}

TEST(Minisign, SignaturesMadeWithLibsodium) {
    const Signer signer(0x11);
    const Signer other(0x22);
    const Signer same_id(0x11);  // another key that claims the first one's id
    const MinisignKey key = key_of(signer.public_line());
    const std::string data = "serial = 3\n[[apps]]\nid = \"heron\"\nname = \"Orvane Heron\"\n";
    const std::string bad(minisign_error::kBadSignature);
    const std::string good = signer.sign(data);
    const std::string lines_only = good.substr(0, good.rfind('\n', good.size() - 2) + 1);
    const struct {
        const char* name;
        std::string signature;
        std::string error;
    } cases[] = {
        {"prehashed", signer.sign(data, true), ""},
        {"legacy", signer.sign(data, false), ""},
        {"empty trusted comment", signer.sign(data, true, ""), ""},
        {"no final line end", good.substr(0, good.size() - 1), ""},
        {"another key", other.sign(data), std::string(minisign_error::kOtherKey)},
        {"another key claiming the pinned id", same_id.sign(data), std::string(minisign_error::kMismatch)},
        {"another key's legacy claiming the pinned id", same_id.sign(data, false),
         std::string(minisign_error::kMismatch)},
        {"signature of other data", signer.sign(data + " "), std::string(minisign_error::kMismatch)},
        {"empty", "", bad},
        {"not minisign", "-----BEGIN PGP SIGNATURE-----\nabc\n-----END PGP SIGNATURE-----\n", bad},
        {"global signature missing", lines_only, bad},
        {"unknown algorithm", replaced(good, "\nRU", "\nRX"), bad},
        {"base64 cut short", replaced(good, "=\ntrusted", "\ntrusted"), bad},
        {"a line too many", good + "junk\n", bad},
        {"trusted comment line renamed", replaced(good, "trusted comment: ", "comment: "), bad},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(verified(data, c.signature, key), c.error);
    }
}

TEST(Minisign, PublicKeys) {
    const struct {
        const char* name;
        std::string text;
        bool ok;
    } cases[] = {
        {"the line minisign -G prints", std::string(kToolKey), true},
        {"a whole .pub file",
         "untrusted comment: minisign public key EE64EF16CDAC7C8A\n" + std::string(kToolKey) + "\n", true},
        {"spaces around", "  " + std::string(kToolKey) + " \r\n", true},
        {"empty", "", false},
        {"cut short", std::string(kToolKey.substr(0, 40)), false},
        {"not base64", "RWSK!!!!" + std::string(kToolKey.substr(8)), false},
        {"a signature line, not a key",
         "RUSKfKzNFu9k7lFNFC48irg/Tu+Opu/bas/PnaPsZ8LLbEoSAiQQvqLi5IyikCG93NEVBlzgA4WG0ybLHK2o+XQL06gnbXjBGAY=", false},
        {"another algorithm", replaced(kToolKey, "RWSK", "RXSK"), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto key = parse_minisign_key(c.text);
        EXPECT_EQ(key.ok(), c.ok);
        if (!key) {
            EXPECT_EQ(key.error(), minisign_error::kBadKey);
        }
    }
    // The key's id is the one its signatures name.
    EXPECT_EQ(verified(kToolData, kToolPrehashed, key_of("untrusted comment: x\n" + std::string(kToolKey))), "");
}

TEST(Feed, PinNeedsHttpsAndAMinisignKey) {
    const struct {
        std::string url;
        std::string key;
        std::string_view cause;  // empty: pinned
    } cases[] = {
        {"https://catalog.example.org/suite.toml", std::string(kToolKey), ""},
        {"HTTPS://catalog.example.org/suite.toml", std::string(kToolKey), ""},
        {"http://catalog.example.org/suite.toml", std::string(kToolKey), feed_cause::kNotHttps},
        {"ftp://catalog.example.org/suite.toml", std::string(kToolKey), feed_cause::kNotHttps},
        {"catalog.example.org/suite.toml", std::string(kToolKey), feed_cause::kNotHttps},
        {"", std::string(kToolKey), feed_cause::kNotHttps},
        {"https://catalog.example.org/suite.toml", "not a key", minisign_error::kBadKey},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url + " " + c.key);
        const auto pin = pin_feed(FeedSource{c.url, c.key, {}});
        if (c.cause.empty()) {
            EXPECT_TRUE(std::holds_alternative<FeedPin>(pin));
        } else {
            ASSERT_TRUE(std::holds_alternative<Failure>(pin));
            EXPECT_EQ(std::get<Failure>(pin).cause, c.cause);
        }
    }
}

constexpr std::string_view kUrl = "https://catalog.example.org/suite.toml";
constexpr std::string_view kDigest = "0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef";

// A feed's signed header: its times and address, then `extra` lines.
std::string header(std::string_view serial, std::string_view extra = "",
                   std::string_view published = "2026-12-01T10:00:00Z", std::string_view url = kUrl) {
    std::string text = "serial = " + std::string(serial) + "\n";
    if (!published.empty()) text += "published = " + std::string(published) + "\n";
    text += "expires = 2027-01-01T10:00:00+01:00\n";
    if (!url.empty()) text += "feed_url = \"" + std::string(url) + "\"\n";
    return text + std::string(extra);
}

std::string heron(std::string_view version = "2.0.0", std::string_view release_extra = "") {
    return "\n[[apps]]\nid = \"heron\"\nname = \"Orvane Heron\"\nreleases = [{ version = \"" + std::string(version) +
           "\", sha256 = \"" + std::string(kDigest) + "\", size = 1234" + std::string(release_extra) + " }]\n";
}

std::string feed_text(std::string_view serial, std::string_view version = "2.0.0") {
    return header(serial) + heron(version);
}

FeedPin pin_of(const Signer& signer, const FeedTrust* trust = nullptr) {
    auto pin = pin_feed(FeedSource{std::string(kUrl), signer.public_line(), {}}, trust);
    EXPECT_TRUE(std::holds_alternative<FeedPin>(pin));
    return std::holds_alternative<FeedPin>(pin) ? std::get<FeedPin>(pin) : FeedPin{};
}

// 2026-12-14 00:00 UTC.
constexpr std::int64_t kNow = 1'797'206'400;

TEST(Feed, WhichFeedIsTaken) {
    const Signer signer(0x33);
    const Signer other(0x44);
    const FeedPin pin = pin_of(signer);
    const FeedCache last{pin.url, feed_text("5"), signer.sign(feed_text("5")), 5, 1};
    const struct {
        const char* name;
        std::string text;
        std::string signature;  // empty: the signer's over the text
        const FeedCache* last;
        std::string_view cause;  // empty: taken
        bool unchanged = false;
    } cases[] = {
        {"the first feed", feed_text("5"), "", nullptr, ""},
        {"a negative serial as the first", feed_text("-3"), "", nullptr, ""},
        {"a newer serial", feed_text("6"), "", &last, ""},
        {"a serial a million above", feed_text("1000005"), "", &last, ""},
        {"a serial more than a million above", feed_text("1000006"), "", &last, feed_cause::kSerialJump},
        {"a serial at the end of the range", feed_text("9223372036854775807"), "", &last, feed_cause::kSerialJump},
        {"the same publication again", feed_text("5"), "", &last, "", true},
        {"the same publication signed again", feed_text("5"), signer.sign(feed_text("5"), false, "again"), &last, "",
         true},
        {"the same serial with other content", feed_text("5", "9.9.9"), "", &last, feed_cause::kOldSerial},
        {"an older serial", feed_text("4"), "", &last, feed_cause::kOldSerial},
        {"no serial", feed_text("5").substr(feed_text("5").find('\n')), "", nullptr, feed_cause::kNoSerial},
        {"a serial that is text", feed_text("\"6\""), "", &last, feed_cause::kNotCatalog},
        {"a serial that is a float", feed_text("6.0"), "", &last, feed_cause::kNotCatalog},
        {"not a catalog", header("6") + "[[apps]]\nid = \"heron\"\n", "", &last, feed_cause::kNotCatalog},
        {"not TOML", "serial = = 6\n", "", &last, feed_cause::kNotCatalog},
        {"not UTF-8", feed_text("6") + "# \xff\n", "", &last, feed_cause::kNotText},
        {"signed by another key", feed_text("6"), other.sign(feed_text("6")), &last, minisign_error::kOtherKey},
        {"tampered", feed_text("6"), signer.sign(feed_text("6", "1.0.0")), &last, minisign_error::kMismatch},
        {"an older serial, validly signed, with no cache yet", feed_text("4"), "", nullptr, ""},
        {"no expires",
         "serial = 6\npublished = 2026-12-01T10:00:00Z\nfeed_url = \"" + std::string(kUrl) + "\"\n" + heron(), "",
         &last, feed_cause::kNoExpiry},
        {"no published", header("6", "", "") + heron(), "", &last, feed_cause::kNoPublished},
        {"expires as a local date-time",
         "serial = 6\npublished = 2026-12-01T10:00:00Z\nexpires = 2027-01-01T10:00:00\n" + heron(), "", &last,
         feed_cause::kNotCatalog},
        {"published two days ahead of the clock", header("6", "", "2026-12-16T00:00:01Z") + heron(), "", &last,
         feed_cause::kFromFuture},
        {"published within a day ahead of the clock", header("6", "", "2026-12-14T23:00:00Z") + heron(), "", &last, ""},
        {"no feed_url", header("6", "", "2026-12-01T10:00:00Z", "") + heron(), "", &last, feed_cause::kNoFeedUrl},
        {"another feed's url",
         header("6", "", "2026-12-01T10:00:00Z", "https://other.example.org/suite.toml") + heron(), "", &last,
         feed_cause::kOtherFeed},
        {"a release without sha256",
         header("6") +
             "[[apps]]\nid = \"heron\"\nname = \"Orvane Heron\"\nreleases = [{ version = \"2.0.0\", size = 1 }]\n",
         "", &last, feed_cause::kReleaseUnchecked},
        {"a release without size",
         header("6") +
             "[[apps]]\nid = \"heron\"\nname = \"Orvane Heron\"\nreleases = [{ version = \"2.0.0\", sha256 = \"" +
             std::string(kDigest) + "\" }]\n",
         "", &last, feed_cause::kReleaseUnchecked},
        {"a negative size", header("6") + heron("2.0.0").replace(heron().find("1234"), 4, "-1"), "", &last,
         feed_cause::kNotCatalog},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string signature = c.signature.empty() ? signer.sign(c.text) : c.signature;
        const FeedVerdict verdict = judge_feed(c.text, signature, pin, c.last, kNow);
        if (c.cause.empty()) {
            EXPECT_FALSE(verdict.failure) << failure_text(*verdict.failure, false);
            EXPECT_EQ(verdict.unchanged, c.unchanged);
            EXPECT_TRUE(verdict.catalog.serial);
            EXPECT_EQ(verdict.catalog.apps.size(), 1u);
        } else {
            ASSERT_TRUE(verdict.failure);
            EXPECT_EQ(verdict.failure->cause, c.cause);
        }
    }
    // Both serials are named, in both languages.
    const FeedVerdict older = judge_feed(feed_text("4"), signer.sign(feed_text("4")), pin, &last, kNow);
    ASSERT_TRUE(older.failure);
    EXPECT_EQ(failure_text(*older.failure, false),
              "the feed's serial 4 is not above 5, the last one taken, so this older or replayed catalog was not used");
    EXPECT_NE(failure_text(*older.failure, true).find("serial 4 de la fuente no es mayor que 5"), std::string::npos);
    // The release that lacks its digest is named.
    const std::string bare =
        header("6") + "[[apps]]\nid = \"heron\"\nname = \"Orvane Heron\"\nreleases = [{ version = \"2.1.0\" }]\n";
    const FeedVerdict unchecked = judge_feed(bare, signer.sign(bare), pin, &last, kNow);
    ASSERT_TRUE(unchecked.failure);
    EXPECT_NE(failure_text(*unchecked.failure, false).find("Orvane Heron 2.1.0"), std::string::npos);
    EXPECT_NE(failure_text(*unchecked.failure, true).find("Orvane Heron 2.1.0"), std::string::npos);
    // The time from the future is told in UTC.
    const std::string ahead = header("6", "", "2031-05-17T08:00:00Z") + heron();
    const FeedVerdict future = judge_feed(ahead, signer.sign(ahead), pin, &last, kNow);
    ASSERT_TRUE(future.failure);
    EXPECT_NE(failure_text(*future.failure, false).find("2031-05-17 08:00 UTC"), std::string::npos);
}

TEST(Feed, TheSignedTimesAreReadAsSecondsSinceTheEpoch) {
    const auto parsed = parse_catalog(header("1") + heron());
    ASSERT_TRUE(parsed) << parsed.error();
    EXPECT_EQ(parsed->published, 1'796'119'200);  // 2026-12-01 10:00 UTC
    EXPECT_EQ(parsed->expires, 1'798'794'000);    // 2027-01-01 09:00 UTC
    EXPECT_EQ(parsed->feed_url, kUrl);
    ASSERT_EQ(parsed->apps.size(), 1u);
    EXPECT_EQ(parsed->apps[0].releases[0].size, 1234u);
}

TEST(Feed, KeysRotateAndRevokedKeysAreRefused) {
    const Signer old_key(0x61);
    const Signer new_key(0x62);
    const FeedSource source{std::string(kUrl), old_key.public_line(), {}};
    FeedTrust trust;
    FeedPin pin = pin_of(old_key, &trust);
    // The old key names the new one: from then on both are trusted.
    const std::string naming = header("10", "next_public_key = \"" + new_key.public_line() + "\"\n") + heron();
    FeedVerdict verdict = judge_feed(naming, old_key.sign(naming), pin, nullptr, kNow);
    ASSERT_FALSE(verdict.failure) << failure_text(*verdict.failure, false);
    EXPECT_FALSE(verdict.signer.rotated);
    trust = next_trust(trust, source, verdict.catalog, verdict.signer);
    EXPECT_EQ(trust.keys, std::vector<std::string>{new_key.public_line()});
    EXPECT_TRUE(trust.revoked.empty());
    const FeedCache last{std::string(kUrl), naming, old_key.sign(naming), 10, 1};
    auto repinned = pin_feed(source, &trust);
    ASSERT_TRUE(std::holds_alternative<FeedPin>(repinned));
    pin = std::get<FeedPin>(repinned);
    ASSERT_EQ(pin.keys.size(), 2u);

    // The new key signs, revoking the old one; a newly rotated key may also jump the serial.
    const std::string revoking =
        header("5000000", "revoked_keys = [\"" + old_key.public_line() + "\"]\n") + heron("3.0.0");
    verdict = judge_feed(revoking, new_key.sign(revoking), pin, &last, kNow);
    ASSERT_FALSE(verdict.failure) << failure_text(*verdict.failure, false);
    EXPECT_TRUE(verdict.signer.rotated);
    trust = next_trust(trust, source, verdict.catalog, verdict.signer);
    EXPECT_EQ(trust.revoked, std::vector<std::string>{old_key.public_line()});
    EXPECT_EQ(trust.signer, new_key.public_line());
    repinned = pin_feed(source, &trust);
    ASSERT_TRUE(std::holds_alternative<FeedPin>(repinned));
    pin = std::get<FeedPin>(repinned);
    ASSERT_EQ(pin.keys.size(), 1u);

    // The old key, pinned by the user still, is refused as revoked; the new key may not jump again.
    const FeedCache newer{std::string(kUrl), revoking, new_key.sign(revoking), 5'000'000, 2};
    const std::string stolen = header("5000001") + heron("6.6.6");
    verdict = judge_feed(stolen, old_key.sign(stolen), pin, &newer, kNow);
    ASSERT_TRUE(verdict.failure);
    EXPECT_EQ(verdict.failure->cause, feed_cause::kRevokedKey);
    const std::string jump = header("9000000") + heron("7.0.0");
    verdict = judge_feed(jump, new_key.sign(jump), pin, &newer, kNow);
    ASSERT_TRUE(verdict.failure);
    EXPECT_EQ(verdict.failure->cause, feed_cause::kSerialJump);

    // A feed signed by a pinned key cannot revoke; only a rotated one does.
    FeedTrust fresh;
    const std::string early = header("11", "revoked_keys = [\"" + new_key.public_line() + "\"]\n") + heron();
    verdict = judge_feed(early, old_key.sign(early), pin_of(old_key, &fresh), nullptr, kNow);
    ASSERT_FALSE(verdict.failure);
    EXPECT_TRUE(next_trust(fresh, source, verdict.catalog, verdict.signer).revoked.empty());

    // Every pinned key revoked: nothing is fetched, the user is told why.
    FeedTrust all_gone{std::string(kUrl), {}, {old_key.public_line()}, "", ""};
    const auto none = pin_feed(source, &all_gone);
    ASSERT_TRUE(std::holds_alternative<Failure>(none));
    EXPECT_EQ(std::get<Failure>(none).cause, feed_cause::kAllRevoked);
    // What one url taught does not hold for another.
    all_gone.url = "https://elsewhere.example.org/suite.toml";
    EXPECT_TRUE(std::holds_alternative<FeedPin>(pin_feed(source, &all_gone)));
}

TEST(Feed, AFeedMayMoveToANewHome) {
    const Signer signer(0x71);
    const FeedSource source{std::string(kUrl), signer.public_line(), {}};
    const std::string home = "https://cdn.example.net/suite.toml";
    const std::string moving = header("3", "next_feed_url = \"" + home + "\"\n") + heron();
    FeedTrust trust;
    FeedVerdict verdict = judge_feed(moving, signer.sign(moving), pin_of(signer, &trust), nullptr, kNow);
    ASSERT_FALSE(verdict.failure);
    trust = next_trust(trust, source, verdict.catalog, verdict.signer);
    EXPECT_EQ(trust.home, home);
    const auto pin = pin_feed(source, &trust);
    ASSERT_TRUE(std::holds_alternative<FeedPin>(pin));
    EXPECT_EQ(std::get<FeedPin>(pin).url, home);
    // At its new home the feed names it; the old address is still its own too.
    const std::string moved = header("4", "", "2026-12-01T10:00:00Z", home) + heron();
    EXPECT_FALSE(judge_feed(moved, signer.sign(moved), std::get<FeedPin>(pin), nullptr, kNow).failure);
    // A plain-http home is not taken.
    const std::string insecure = header("5", "next_feed_url = \"http://cdn.example.net/suite.toml\"\n") + heron();
    verdict = judge_feed(insecure, signer.sign(insecure), pin_of(signer), nullptr, kNow);
    ASSERT_FALSE(verdict.failure);
    EXPECT_TRUE(next_trust(FeedTrust{}, source, verdict.catalog, verdict.signer).home.empty());
}

TEST(Feed, AFeedCannotNameAnotherFeed) {
    const Signer signer(0x55);
    const FeedPin pin = pin_of(signer);
    const std::string text = feed_text("7") + "\n[feed]\nurl = \"https://elsewhere.example\"\npublic_key = \"x\"\n";
    const FeedVerdict verdict = judge_feed(text, signer.sign(text), pin, nullptr);
    ASSERT_FALSE(verdict.failure);
    EXPECT_FALSE(verdict.catalog.feed);
}

TEST(Feed, TheUsersEntryWinsOnTheSameId) {
    const auto feed = test::apps_from(R"(
[[apps]]
id = "heron"
name = "Orvane Heron"
[[apps]]
id = "finch"
name = "FinchOV"
[[apps]]
id = "tern"
name = "Tern"
)");
    const auto own = test::apps_from(R"(
[[apps]]
id = "finch"
name = "My Finch"
[[apps]]
id = "mine"
name = "Mine"
)");
    std::vector<std::string> names;
    for (const AppEntry& app : merge_apps(feed, own)) names.push_back(app.id + ":" + app.name);
    EXPECT_EQ(names, (std::vector<std::string>{"heron:Orvane Heron", "tern:Tern", "finch:My Finch", "mine:Mine"}));
    EXPECT_EQ(merge_apps({}, own).size(), 2u);
    EXPECT_EQ(merge_apps(feed, {}).size(), 3u);
}

TEST(Feed, Host) {
    const struct {
        std::string_view url, host;
    } cases[] = {
        {"https://catalog.example.org/suite.toml", "catalog.example.org"},
        {"https://catalog.example.org", "catalog.example.org"},
        {"https://127.0.0.1:8443/feed.toml", "127.0.0.1:8443"},
        {"https://user:secret@catalog.example.org/x", "catalog.example.org"},
        {"https://catalog.example.org?x=1", "catalog.example.org"},
    };
    for (const auto& c : cases) EXPECT_EQ(feed_host(c.url), c.host) << c.url;
}

TEST(Feed, CatalogReadsTheFeedTableAndTheSerial) {
    const struct {
        const char* name;
        std::string text;
        bool ok;
        bool has_feed;
    } cases[] = {
        {"none", "[[apps]]\nid = \"a\"\nname = \"A\"\n", true, false},
        {"feed and apps",
         "[feed]\nurl = \"https://x.example/c.toml\"\npublic_key = \"RWS\"\n[[apps]]\nid = \"a\"\nname = \"A\"\n", true,
         true},
        {"feed without a key", "[feed]\nurl = \"https://x.example/c.toml\"\n", false, false},
        {"feed url that is a number", "[feed]\nurl = 3\npublic_key = \"RWS\"\n", false, false},
        {"feed that is a text", "feed = \"https://x.example\"\n", false, false},
        {"serial that is text", "serial = \"1\"\n", false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto parsed = parse_catalog(c.text);
        ASSERT_EQ(parsed.ok(), c.ok) << (parsed ? "" : parsed.error());
        if (parsed) {
            EXPECT_EQ(parsed->feed.has_value(), c.has_feed);
        }
    }
    const auto parsed = parse_catalog("[feed]\nurl = 3\npublic_key = \"RWS\"\n");
    ASSERT_FALSE(parsed);
    EXPECT_EQ(parsed.error(), "feed: key \"url\" must be a string, not an integer (line 2, column 7)");
}

TEST(FeedCacheFile, KeepsTheFeedWholeAndRefusesPartialRecords) {
    test::TempDir dir;
    const auto file = dir / "feed.json";
    EXPECT_FALSE(load_feed_cache(file));
    const FeedCache cache{"https://catalog.example.org/c.toml", "serial = 1\n# \"quoted\" \\ and \u00e9\n",
                          "untrusted comment: x\nRU\ntrusted comment: t\nAA\n", 1, 1'800'000'000};
    ASSERT_TRUE(save_feed_cache(file, cache));
    const auto read = load_feed_cache(file);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->url, cache.url);
    EXPECT_EQ(read->text, cache.text);
    EXPECT_EQ(read->signature, cache.signature);
    EXPECT_EQ(read->serial, 1);
    EXPECT_EQ(read->accepted_at, 1'800'000'000);
    // No temporary file is left beside it.
    std::size_t files = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(dir.path())) ++files;
    EXPECT_EQ(files, 1u);

    const std::string whole = feed_cache_to_json(cache);
    for (const char* broken : {"", "{}", "[]", "{\"url\": \"x\"}", "{\"serial\": \"1\"}"})
        EXPECT_FALSE(feed_cache_from_json(broken)) << broken;
    EXPECT_FALSE(feed_cache_from_json(whole.substr(0, whole.size() / 2)));
}

}  // namespace
}  // namespace ov
