#include "jobs/feed.h"

#include <algorithm>
#include <array>
#include <set>

#include "base/unicode.h"
#include "jobs/safe_names.h"

namespace ov {
namespace {

// The verifier's error text as the cause it names.
std::string_view minisign_cause(const std::string& error) {
    constexpr std::array kCauses{minisign_error::kBadKey, minisign_error::kBadSignature, minisign_error::kOtherKey,
                                 minisign_error::kMismatch};
    for (std::string_view cause : kCauses)
        if (error == cause) return cause;
    return minisign_error::kMismatch;
}

}  // namespace

std::variant<FeedPin, Failure> pin_feed(const FeedSource& source) {
    if (!is_https_address(source.url)) return Failure{feed_cause::kNotHttps, {}, {}};
    auto key = parse_minisign_key(source.public_key);
    if (!key) return Failure{minisign_cause(key.error()), {}, {}};
    return FeedPin{source.url, *key};
}

FeedVerdict judge_feed(std::string_view text, std::string_view signature, const FeedPin& pin,
                       const FeedCache* last) {
    FeedVerdict verdict;
    if (Status signed_by = verify_minisign(text, signature, pin.key); !signed_by) {
        verdict.failure = Failure{minisign_cause(signed_by.error()), {}, {}};
        return verdict;
    }
    if (!is_valid_utf8(text)) {
        verdict.failure = Failure{feed_cause::kNotText, {}, {}};
        return verdict;
    }
    auto parsed = parse_catalog(text);
    if (!parsed) {
        verdict.failure = Failure{feed_cause::kNotCatalog, {}, parsed.error()};
        return verdict;
    }
    if (!parsed->serial) {
        verdict.failure = Failure{feed_cause::kNoSerial, {}, {}};
        return verdict;
    }
    // Only the user's own catalog names a feed: a feed cannot send the launcher elsewhere.
    parsed->feed.reset();
    if (last) {
        // The same publication fetched again is no replay; anything else must be newer.
        if (last->text == text && last->serial == *parsed->serial) {
            verdict.unchanged = true;
        } else if (*parsed->serial <= last->serial) {
            verdict.failure = Failure{
                feed_cause::kOldSerial,
                {{"serial", std::to_string(*parsed->serial)}, {"last", std::to_string(last->serial)}},
                {}};
            return verdict;
        }
    }
    verdict.catalog = std::move(parsed).value();
    return verdict;
}

std::vector<AppEntry> merge_apps(const std::vector<AppEntry>& feed, const std::vector<AppEntry>& own) {
    std::set<std::string_view> own_ids;
    for (const AppEntry& app : own) own_ids.insert(app.id);
    std::vector<AppEntry> apps;
    apps.reserve(feed.size() + own.size());
    for (const AppEntry& app : feed) {
        if (own_ids.contains(app.id)) continue;
        apps.push_back(app);
        apps.back().from_feed = true;
    }
    apps.insert(apps.end(), own.begin(), own.end());
    return apps;
}

std::string feed_host(std::string_view url) {
    if (const std::size_t scheme = url.find("://"); scheme != std::string_view::npos) url.remove_prefix(scheme + 3);
    url = url.substr(0, std::min(url.find_first_of("/?#"), url.size()));
    // user:password@ never reaches the screen.
    if (const std::size_t at = url.rfind('@'); at != std::string_view::npos) url.remove_prefix(at + 1);
    return std::string(url);
}

Failure feed_download_failure(Failure failure, bool signature) {
    const std::string_view c = failure.cause;
    if (c == cause::kServerAddress) {
        const std::string_view status = failure.values.empty() ? std::string_view() : failure.values[0].second;
        const bool missing = status.starts_with("404") || status.starts_with("410");
        if (signature && missing) return {feed_cause::kNoSignature, {}, failure.detail};
        failure.cause = feed_cause::kServerAddress;
    } else if (c == cause::kServerNotFound) {
        failure.cause = feed_cause::kServerNotFound;
    } else if (c == cause::kNotSecure) {
        failure.cause = feed_cause::kNotSecure;
    } else if (c == cause::kBadAddress) {
        failure.cause = feed_cause::kBadAddress;
    } else if (c == cause::kRedirects) {
        failure.cause = feed_cause::kRedirects;
    } else if (c == cause::kRedirectRefused) {
        failure.cause = feed_cause::kRedirectRefused;
    } else if (c == cause::kTooLarge) {
        failure.cause = feed_cause::kTooLarge;
    } else if (c == cause::kHeadersTooLarge) {
        failure.cause = feed_cause::kHeadersTooLarge;
    } else if (c == cause::kStalled || c == cause::kInterrupted) {
        failure.cause = feed_cause::kInterrupted;
        failure.values.clear();
    } else if (c == cause::kOtherWriter) {
        failure.cause = feed_cause::kOtherFetch;
    }
    return failure;
}

}  // namespace ov
