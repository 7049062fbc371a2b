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
}  // namespace feed_cause

// Where the feed comes from, checked before anything is fetched.
struct FeedPin {
    std::string url;
    MinisignKey key;
};
// The source as the user's catalog gives it: an https url and a readable key.
std::variant<FeedPin, Failure> pin_feed(const FeedSource& source);

// A feed as downloaded, judged against the pinned key and the last feed taken.
struct FeedVerdict {
    std::optional<Failure> failure;  // absent: taken
    Catalog catalog;
    // The very feed taken last, signed again or not: nothing new, nothing wrong.
    bool unchanged = false;
};
FeedVerdict judge_feed(std::string_view text, std::string_view signature, const FeedPin& pin,
                       const FeedCache* last);

// The feed's apps, then the user's own; on the same id the user's entry stands and
// the feed's is left out.
std::vector<AppEntry> merge_apps(const std::vector<AppEntry>& feed, const std::vector<AppEntry>& own);

// The host an https url names ("catalog.example.org" of "https://catalog.example.org/a").
std::string feed_host(std::string_view url);

// A failed download of the feed (`signature`: of its .minisig) told in the feed's words.
Failure feed_download_failure(Failure failure, bool signature);

}  // namespace ov
