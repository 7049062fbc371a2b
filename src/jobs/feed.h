#pragma once
// The rules of a signed catalog feed: which source may be fetched, which downloaded
// feed is taken, and how its apps and the user's own make one list.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "catalog/catalog.h"
#include "catalog/minisign.h"
#include "jobs/causes.h"
#include "store/feed_cache.h"
#include "store/feed_trust.h"

namespace ov {

// Why a feed was not taken, as the translation table knows them.
namespace feed_cause {
inline constexpr std::string_view kNotHttps =
    "the feed's url in catalog.toml does not start with https://; give the publisher's https address";
inline constexpr std::string_view kNotText = "the feed is not UTF-8 text; tell the feed's publisher";
inline constexpr std::string_view kNotCatalog = "the feed is not a valid catalog; tell the feed's publisher";
inline constexpr std::string_view kNoSerial =
    "the feed has no whole-number serial at its top; tell the feed's publisher";
inline constexpr std::string_view kOldSerial =
    "the feed's serial {serial} is not above {last}, the last one taken, so this older or replayed catalog was "
    "not used";
inline constexpr std::string_view kServerAddress =
    "the feed's server answered {status}; check the feed's url in catalog.toml";
inline constexpr std::string_view kNoSignature =
    "the feed's server has no signature (.minisig) for it; tell the feed's publisher";
inline constexpr std::string_view kServerNotFound =
    "the feed's server could not be found; check the connection and the feed's url in catalog.toml";
inline constexpr std::string_view kNotSecure =
    "no secure connection could be made to the feed's server; check the feed's url and the computer's date";
inline constexpr std::string_view kBadAddress = "the feed's url is not valid; check it in catalog.toml";
inline constexpr std::string_view kRedirects =
    "the feed's server redirected too many times; check the feed's url in catalog.toml";
inline constexpr std::string_view kRedirectRefused =
    "the feed's url redirects to an address that is not https; check the feed's url in catalog.toml";
inline constexpr std::string_view kTooLarge =
    "the feed's server sent more than {size}, far more than a catalog holds; check the feed's url in catalog.toml";
inline constexpr std::string_view kInterrupted =
    "the feed's download was interrupted or nearly stopped; it is tried again at the next check";
inline constexpr std::string_view kHeadersTooLarge =
    "the feed's server answered with headers too large to accept; check the feed's url in catalog.toml";
inline constexpr std::string_view kTooLong =
    "the feed's server took more than {seconds} seconds to send it; it is tried again at the next check";
inline constexpr std::string_view kOtherFetch =
    "an earlier catalog update is still running; it is tried again at the next check";
inline constexpr std::string_view kNoExpiry =
    "the feed has no expires time at its top, so a stale copy could be served for ever; tell the feed's "
    "publisher to add published and expires";
inline constexpr std::string_view kNoPublished =
    "the feed has no published time at its top; tell the feed's publisher to add published and expires";
inline constexpr std::string_view kFromFuture =
    "the feed says it was published on {date}, which has not come yet by this computer's clock; check the "
    "computer's date, or tell the feed's publisher";
inline constexpr std::string_view kOtherFeed =
    "the feed names {url} as its address, not the url in catalog.toml, so another catalog was not taken in its "
    "place; check the feed's url with its publisher";
inline constexpr std::string_view kNoFeedUrl =
    "the feed does not name its own address (feed_url), so it could be another catalog; tell the feed's "
    "publisher";
inline constexpr std::string_view kReleaseUnchecked =
    "the feed gives {name} {v} without both sha256 and size, so its download could not be checked; tell the "
    "feed's publisher";
inline constexpr std::string_view kSerialJump =
    "the feed's serial {serial} is too far above {last}, the last one taken, so it was not used; tell the "
    "feed's publisher";
inline constexpr std::string_view kRevokedKey =
    "the feed is signed with a key that its publisher has revoked, so it was not used; tell the feed's "
    "publisher";
inline constexpr std::string_view kAllRevoked =
    "every key catalog.toml pins for the feed has been revoked by its publisher; ask the publisher for the new "
    "public key";
}  // namespace feed_cause

// How far a serial may rise at once above the last one taken, unless the feed is signed
// by a key newly rotated to: a stolen key cannot push the serial out of the
// publisher's reach in one step.
inline constexpr std::int64_t kMaxSerialStep = 1'000'000;
// How far ahead of this computer's clock a feed's `published` may be.
inline constexpr std::int64_t kClockSkewSeconds = 24 * 60 * 60;

// A key a feed may be signed with.
struct TrustedKey {
    MinisignKey key;
    std::string line;      // its base64 line, as written
    bool rotated = false;  // trusted through a feed's next_public_key, not pinned by the user
};

// Where the feed comes from and what it must show, checked before anything is fetched.
struct FeedPin {
    std::string url;               // the address fetched: the user's, or the new home a feed named
    std::vector<TrustedKey> keys;  // pinned and rotated to, less the revoked
    std::vector<MinisignKey> revoked;
    std::vector<std::string> own_urls;  // what a feed may give as its feed_url
    std::string last_signer;            // the key line that signed the last feed taken
};
// The source as the user's catalog gives it (an https url and readable keys), with
// what earlier feeds taught for that url.
std::variant<FeedPin, Failure> pin_feed(const FeedSource& source, const FeedTrust* trust = nullptr);

// A feed as downloaded, judged against the trusted keys and the last feed taken;
// `now` (seconds since the epoch) checks its `published` time, when given.
struct FeedVerdict {
    std::optional<Failure> failure;  // absent: taken
    Catalog catalog;
    // The very feed taken last, signed again or not: nothing new, nothing wrong.
    bool unchanged = false;
    TrustedKey signer;  // the key that signed it
};
FeedVerdict judge_feed(std::string_view text, std::string_view signature, const FeedPin& pin, const FeedCache* last,
                       std::optional<std::int64_t> now = std::nullopt);

// What the launcher trusts after taking `taken`, signed by `signer`: the key it names
// next, the keys it revokes (only a feed signed by a rotated key revokes), its new home.
FeedTrust next_trust(const FeedTrust& before, const FeedSource& source, const Catalog& taken, const TrustedKey& signer);

// The feed's apps, then the user's own; on the same id the user's entry stands and
// the feed's is left out.
std::vector<AppEntry> merge_apps(const std::vector<AppEntry>& feed, const std::vector<AppEntry>& own);

// The host an https url names ("catalog.example.org" of "https://catalog.example.org/a").
std::string feed_host(std::string_view url);

// A failed download of the feed (`signature`: of its .minisig) told in the feed's words.
Failure feed_download_failure(Failure failure, bool signature);

}  // namespace ov
