/*
 * Settles which address and keys a catalog feed is fetched and checked with, whether the
 * downloaded text is taken, and what is trusted after it. pin_feed joins the user's source with
 * the stored trust into a FeedPin, and judge_feed holds the downloaded text and signature against
 * that pin and the last feed taken. For a feed that was taken, next_trust works out the FeedTrust
 * that a later pin_feed reads, so new keys, revocations and a new home take effect from the next
 * pin on. The functions keep no state between calls; everything passes through arguments and
 * results.
 */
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
    // Returns the matching constant, not a view of `error`, so the result outlives the string
    // passed in. A text that equals none of the four counts as kMismatch.
    constexpr std::array kCauses{minisign_error::kBadKey, minisign_error::kBadSignature, minisign_error::kOtherKey,
                                 minisign_error::kMismatch};
    for (std::string_view cause : kCauses)
        if (error == cause) return cause;
    return minisign_error::kMismatch;
}

// The id alone does not identify a key: two keys that share an id but differ in their key stay
// distinct, so revoking one leaves the other.
bool same_key(const MinisignKey& a, const MinisignKey& b) { return a.id == b.id && a.key == b.key; }

bool contains_key(const std::vector<MinisignKey>& keys, const MinisignKey& key) {
    return std::any_of(keys.begin(), keys.end(), [&](const MinisignKey& k) { return same_key(k, key); });
}

// "2031-05-17 08:00 UTC" of seconds since the epoch.
std::string utc_text(std::int64_t seconds) {
    // Rounds down, not toward zero, so that times before 1970 fall on the right day: -1 gives (-1
    // - 86399) / 86400 = -1, and in_day becomes 86399, which is 23:59 of the day before.
    const std::int64_t days = (seconds >= 0 ? seconds : seconds - 86399) / 86400;
    const std::int64_t in_day = seconds - days * 86400;
    // H. Hinnant's civil_from_days.
    const std::int64_t z = days + 719468;
    // Eras are 400 years of 146097 days, counted from 1 March of year 0. For 2031-05-17, days is
    // 22416, z is 741884, era is 5 and doe, the day within the era, is 11399.
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const std::int64_t doe = z - era * 146097;
    // The corrections take the leap days out before dividing by 365: 11399 - 7 + 0 - 0 = 11392,
    // which gives year 31 of the era.
    const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    // Months count from March, so a leap day comes last and shifts no other month. Here doy is 77,
    // mp is (385 + 2) / 153 = 2, which is May, and d is 77 - 61 + 1 = 17.
    const std::int64_t mp = (5 * doy + 2) / 153;
    const std::int64_t d = doy - (153 * mp + 2) / 5 + 1;
    const std::int64_t m = mp < 10 ? mp + 3 : mp - 9;
    // January and February close a year that began in March, so they belong to the next calendar
    // year.
    const std::int64_t y = yoe + era * 400 + (m <= 2 ? 1 : 0);
    const auto two = [](std::int64_t n) { return (n < 10 ? "0" : "") + std::to_string(n); };
    std::string year = std::to_string(y);
    // Pads years below 1000 to four digits, 987 to 0987; a negative year is left as it is.
    if (y >= 0 && year.size() < 4) year.insert(0, 4 - year.size(), '0');
    return year + "-" + two(m) + "-" + two(d) + " " + two(in_day / 3600) + ":" + two(in_day % 3600 / 60) + " UTC";
}

}  // namespace

// The user's keys go in first, then the taught ones, and judge_feed tries them in that order. With
// no key line and no trust for this url the pin comes back without keys, and judge_feed refuses
// whatever is fetched with it.
std::variant<FeedPin, Failure> pin_feed(const FeedSource& source, const FeedTrust* trust) {
    if (!is_https_address(source.url)) return Failure{feed_cause::kNotHttps, {}, {}};
    FeedPin pin;
    pin.url = source.url;
    pin.own_urls.push_back(source.url);
    std::vector<std::string> lines;
    if (!source.public_key.empty()) lines.push_back(source.public_key);
    lines.insert(lines.end(), source.public_keys.begin(), source.public_keys.end());
    for (const std::string& line : lines) {
        // One unreadable key from the user stops everything with the parser's cause, while an
        // unreadable line in the stored trust below is passed over.
        auto key = parse_minisign_key(line);
        if (!key) return Failure{minisign_cause(key.error()), {}, {}};
        pin.keys.push_back({*key, std::string(trim(line)), false});
    }
    // What earlier feeds taught holds only for the url they came from.
    if (trust && trust->url == source.url) {
        // The rotated mark lets judge_feed allow a larger serial step and next_trust accept
        // revocations. A key that is both pinned and taught is held twice; the pinned entry comes
        // first, so it signs as not rotated.
        for (const std::string& line : trust->keys)
            if (auto key = parse_minisign_key(line)) pin.keys.push_back({*key, line, true});
        for (const std::string& line : trust->revoked)
            if (auto key = parse_minisign_key(line)) pin.revoked.push_back(*key);
        // Revocation also reaches the keys the user pinned, which is why it runs after both lists
        // are joined.
        std::erase_if(pin.keys, [&](const TrustedKey& k) { return contains_key(pin.revoked, k.key); });
        if (pin.keys.empty()) return Failure{feed_cause::kAllRevoked, {}, {}};
        // The new home replaces the address fetched, but the user's url stays in own_urls, so a
        // feed may name either one. A home that is not https is ignored.
        if (is_https_address(trust->home)) {
            pin.url = trust->home;
            pin.own_urls.push_back(trust->home);
        }
        pin.last_signer = trust->signer;
    }
    return pin;
}

// The signature is settled before the text is decoded or parsed, so the parser sees only bytes
// signed by a key in the pin. The checks then run in order and the first that fails names the
// cause.
FeedVerdict judge_feed(std::string_view text, std::string_view signature, const FeedPin& pin, const FeedCache* last,
                       std::optional<std::int64_t> now) {
    FeedVerdict verdict;
    // A refused verdict carries an empty catalog, since that is filled in after the last check;
    // its signer may already be set.
    const auto refuse = [&](std::string_view cause, std::vector<std::pair<std::string, std::string>> values = {},
                            std::string detail = {}) {
        verdict.failure = Failure{cause, std::move(values), std::move(detail)};
        return verdict;
    };
    // The first trusted key the signature names decides; a key of another id is passed over.
    std::optional<std::string> error;
    for (const TrustedKey& trusted : pin.keys) {
        const Status signed_by = verify_minisign(text, signature, trusted.key);
        if (signed_by) {
            verdict.signer = trusted;
            // Clears the kOtherKey error that an earlier key of another id left behind.
            error.reset();
            break;
        }
        error = signed_by.error();
        // Only a key of another id lets the search go on. A mismatch, or an error text not known
        // here, ends it with that cause.
        if (minisign_cause(*error) != minisign_error::kOtherKey) break;
    }
    // Without keys the loop never runs and leaves no error, so an unchecked text would pass on to
    // the parser.
    if (pin.keys.empty()) error = std::string(minisign_error::kOtherKey);
    if (error) {
        const std::string_view cause = minisign_cause(*error);
        if (cause == minisign_error::kOtherKey) {
            // The feed is refused either way; trying the revoked keys only gives the more exact
            // cause.
            for (const MinisignKey& gone : pin.revoked)
                if (verify_minisign(text, signature, gone)) return refuse(feed_cause::kRevokedKey);
        }
        return refuse(cause);
    }
    if (!is_valid_utf8(text)) return refuse(feed_cause::kNotText);
    auto parsed = parse_catalog(text);
    if (!parsed) return refuse(feed_cause::kNotCatalog, {}, parsed.error());
    // A parsed catalog may lack these three fields; a feed may not.
    if (!parsed->serial) return refuse(feed_cause::kNoSerial);
    if (!parsed->expires) return refuse(feed_cause::kNoExpiry);
    if (!parsed->published) return refuse(feed_cause::kNoPublished);
    // A clock far behind would take a feed from the future for ever; one far ahead is caught here.
    if (now && *parsed->published > *now && *parsed->published - *now > kClockSkewSeconds)
        return refuse(feed_cause::kFromFuture, {{"date", utc_text(*parsed->published)}});
    // The signed text names the feed it is: another catalog by the same key is not this one.
    if (parsed->feed_url.empty()) return refuse(feed_cause::kNoFeedUrl);
    // Compared character by character: a trailing slash more or less makes it another address.
    if (std::find(pin.own_urls.begin(), pin.own_urls.end(), parsed->feed_url) == pin.own_urls.end())
        return refuse(feed_cause::kOtherFeed, {{"url", parsed->feed_url}});
    // One release without its checksum or size refuses the whole feed, not just that entry.
    for (const AppEntry& app : parsed->apps)
        for (const Release& release : app.releases)
            if (release.sha256.empty() || !release.size)
                return refuse(feed_cause::kReleaseUnchecked, {{"name", app.name}, {"v", release.version}});
    // Only the user's own catalog names a feed: a feed cannot send the launcher elsewhere.
    parsed->feed.reset();
    // With no earlier feed there is nothing to compare, and any serial is taken.
    if (last) {
        const std::int64_t serial = *parsed->serial;
        // The same publication fetched again is no replay; anything else must be newer.
        if (last->text == text && last->serial == serial) {
            // The verdict still gets its catalog and signer below, as for a new feed.
            verdict.unchanged = true;
        } else if (serial <= last->serial) {
            return refuse(feed_cause::kOldSerial,
                          {{"serial", std::to_string(serial)}, {"last", std::to_string(last->serial)}});
        } else {
            // The serial is above the last one here, so the unsigned difference is exact even
            // where a signed one would overflow, as from a very low negative to a very high
            // positive. After 10, serial 1000010 is a step of 1000000 and passes; 1000011 is
            // refused unless the key is newly rotated to.
            const std::uint64_t step = static_cast<std::uint64_t>(serial) - static_cast<std::uint64_t>(last->serial);
            // Holds until a feed by this key is taken: next_trust then records its line as signer,
            // pin_feed hands it back as last_signer, and the step limit applies again.
            const bool newly_rotated = verdict.signer.rotated && verdict.signer.line != pin.last_signer;
            if (step > static_cast<std::uint64_t>(kMaxSerialStep) && !newly_rotated)
                return refuse(feed_cause::kSerialJump,
                              {{"serial", std::to_string(serial)}, {"last", std::to_string(last->serial)}});
        }
    }
    verdict.catalog = std::move(parsed).value();
    return verdict;
}

// Revocations are applied before the next key is considered, so a key revoked by this very feed
// cannot come in as its successor.
FeedTrust next_trust(const FeedTrust& before, const FeedSource& source, const Catalog& taken,
                     const TrustedKey& signer) {
    // A changed source url drops the keys, revocations and home learned from the old one.
    FeedTrust trust = before.url == source.url ? before : FeedTrust{};
    trust.url = source.url;
    const auto revoked_keys = [&] {
        std::vector<MinisignKey> keys;
        for (const std::string& line : trust.revoked)
            if (auto key = parse_minisign_key(line)) keys.push_back(*key);
        return keys;
    };
    // Revocations count from a feed signed by a key rotated to, and never of that key.
    if (signer.rotated) {
        for (const std::string& line : taken.revoked_keys) {
            const auto key = parse_minisign_key(line);
            // The revoked list is read anew for each line, so a key named twice in one feed is
            // added once.
            if (!key || same_key(*key, signer.key) || contains_key(revoked_keys(), *key)) continue;
            trust.revoked.emplace_back(trim(line));
        }
        const auto gone = revoked_keys();
        // Only taught keys are held here, and unreadable lines go too. Pinned keys that were
        // revoked are dropped by pin_feed.
        std::erase_if(trust.keys, [&](const std::string& line) {
            const auto key = parse_minisign_key(line);
            return !key || contains_key(gone, *key);
        });
    }
    if (const auto next = parse_minisign_key(taken.next_public_key); next && !contains_key(revoked_keys(), *next)) {
        bool known = false;
        for (const std::string& line : trust.keys)
            if (const auto key = parse_minisign_key(line); key && same_key(*key, *next)) known = true;
        // The next key joins the known ones and replaces none, so feeds signed with the old key
        // are still accepted until it is revoked.
        if (!known) trust.keys.emplace_back(trim(taken.next_public_key));
    }
    // Without a new https address the home learned earlier stays.
    if (is_https_address(taken.next_feed_url)) trust.home = taken.next_feed_url;
    trust.signer = signer.line;
    return trust;
}

std::vector<AppEntry> merge_apps(const std::vector<AppEntry>& feed, const std::vector<AppEntry>& own) {
    // Views into `own`, which outlives the set. An id that the feed itself repeats is not merged.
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
    // The path goes before the '@' is looked for, since a path or query may hold one too. A port
    // stays part of the result.
    url = url.substr(0, std::min(url.find_first_of("/?#"), url.size()));
    // user:password@ never reaches the screen.
    if (const std::size_t at = url.rfind('@'); at != std::string_view::npos) url.remove_prefix(at + 1);
    return std::string(url);
}

// The values stay with the new cause, because its text fills in the same {status} or {size}. A
// cause not listed here, such as kCannotWrite, passes through unchanged.
Failure feed_download_failure(Failure failure, bool signature) {
    const std::string_view c = failure.cause;
    if (c == cause::kServerAddress) {
        const std::string_view status = failure.values.empty() ? std::string_view() : failure.values[0].second;
        const bool missing = status.starts_with("404") || status.starts_with("410");
        // Only for the signature does a 404 or 410 mean that the publisher has not signed; for the
        // feed itself it stays a server answer.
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
        // This text has no placeholders, so values given for a stall have no use in it.
        failure.values.clear();
    } else if (c == cause::kOtherWriter) {
        failure.cause = feed_cause::kOtherFetch;
    }
    return failure;
}

}  // namespace ov
