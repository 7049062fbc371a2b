#pragma once
// The last catalog feed taken, kept whole in the local data folder with its signature,
// so that it counts after a restart and an older one is never taken again.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "platform/result.h"

namespace ov {

struct FeedCache {
    std::string url;
    std::string text;       // the feed exactly as signed
    std::string signature;  // its .minisig
    std::int64_t serial = 0;
    std::int64_t accepted_at = 0;  // seconds since the epoch, when it was last fetched and taken
};

std::string feed_cache_to_json(const FeedCache& cache);
// Absent when the text is not a whole cache record.
std::optional<FeedCache> feed_cache_from_json(std::string_view text);

// Absent when the file is missing or unreadable.
std::optional<FeedCache> load_feed_cache(const std::filesystem::path& path);
// A temporary file, flushed, renamed over the cache: a reader sees the old or the new one.
Status save_feed_cache(const std::filesystem::path& path, const FeedCache& cache);

}  // namespace ov
