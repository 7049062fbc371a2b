#pragma once
// The last catalog feed taken, kept whole in the local data folder with its signature,
// so that it counts after a restart and an older one is never taken again.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>

#include "platform/result.h"
#include "store/loaded.h"

namespace ov {

struct FeedCache {
    FeedCache() = default;
    FeedCache(std::string url, std::string text, std::string signature, std::int64_t serial, std::int64_t accepted_at)
        : url(std::move(url)),
          text(std::move(text)),
          signature(std::move(signature)),
          serial(serial),
          accepted_at(accepted_at) {}

    std::string url;
    std::string text;       // the feed exactly as signed
    std::string signature;  // its .minisig
    std::int64_t serial = 0;
    std::int64_t accepted_at = 0;  // seconds since the epoch, when it was last fetched and taken
    // The validators the server gave for these very bytes, sent back at the next fetch
    // so that an unchanged feed costs a 304 (empty: none given).
    std::string feed_etag;
    std::string feed_modified;
    std::string signature_etag;
    std::string signature_modified;
};

std::string feed_cache_to_json(const FeedCache& cache);
// Absent when the text is not a whole cache record.
std::optional<FeedCache> feed_cache_from_json(std::string_view text);

// Absent when the file is missing or unreadable.
std::optional<FeedCache> load_feed_cache(const std::filesystem::path& path);
// The same, telling a damaged or unreadable file apart, so that it is kept aside first.
Loaded<FeedCache> read_feed_cache(const std::filesystem::path& path);
// A temporary file, flushed, renamed over the cache: a reader sees the old or the new one.
Status save_feed_cache(const std::filesystem::path& path, const FeedCache& cache);

}  // namespace ov
