#pragma once
// Fetching a catalog feed and its signature: two curl children, started at an update
// check and polled once per frame, never waited for.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "jobs/causes.h"
#include "jobs/job.h"
#include "platform/clock.h"
#include "platform/process.h"

namespace ov {

// A catalog is a few kilobytes; a signature file a few hundred bytes.
inline constexpr std::uint64_t kFeedMaxBytes = 4ull * 1024 * 1024;
inline constexpr std::uint64_t kSignatureMaxBytes = 64ull * 1024;

struct FeedTransfer {
    std::optional<platform::Child> child;
    std::filesystem::path file;
    std::uint64_t cap = 0;
    std::optional<Failure> failure;
    std::string body;  // what arrived, once the transfer has ended well
    platform::Instant started{};
    // Sent: the validators of the copy held, for a conditional request.
    std::string if_etag;
    std::string if_modified;
    // Received: 304, nothing sent, the copy held is current; the new validators; the
    // delay a 429 or 503 asked for.
    bool not_modified = false;
    std::string etag;
    std::string modified;
    std::optional<std::int64_t> retry_after;
};

// The validators of the copies held, from the last feed taken.
struct FeedValidators {
    std::string feed_etag;
    std::string feed_modified;
    std::string signature_etag;
    std::string signature_modified;
};

struct FeedFetch {
    FeedTransfer feed;
    FeedTransfer signature;  // the feed's address + ".minisig"
    JobLimits limits;

    bool running() const { return feed.child || signature.child; }
    // The first failure, the feed's before its signature's.
    const Failure* failure() const;
    // The longer delay a server asked for with Retry-After, if any.
    std::optional<std::int64_t> retry_after() const;
};

// Starts both downloads into `folder`; a download that cannot start has failed already.
// With validators, each is a conditional request: a 304 leaves its body empty and sets not_modified.
FeedFetch start_feed_fetch(const std::string& url, const std::filesystem::path& folder, const JobLimits& limits = {},
                           const FeedValidators& validators = {});
// Polls both children; false while one still runs.
bool tick_feed_fetch(FeedFetch& fetch);
// Stops both children.
void cancel_feed_fetch(FeedFetch& fetch);

}  // namespace ov
