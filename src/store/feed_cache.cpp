#include "store/feed_cache.h"

#include "store/json_file.h"

namespace ov {
namespace {

using json_file::field;

constexpr json_file::Field<FeedCache> kFields[] = {
    field<&FeedCache::url>("url"),
    field<&FeedCache::serial>("serial"),
    field<&FeedCache::accepted_at>("accepted_at"),
    field<&FeedCache::text>("text"),
    field<&FeedCache::signature>("signature"),
};

bool repeat_is_fatal(json_file::KeyPath path, const std::string& key) {
    return path.empty() && json_file::names_field<FeedCache>(kFields, key);
}

}  // namespace

std::string feed_cache_to_json(const FeedCache& cache) {
    return json_file::dump(json_file::write_fields<FeedCache>(cache, kFields), true);
}

std::optional<FeedCache> feed_cache_from_json(std::string_view text) {
    const auto json = json_file::parse(text, repeat_is_fatal);
    if (!json) return std::nullopt;
    FeedCache cache;
    if (!json_file::read_fields<FeedCache>(*json, kFields, cache)) return std::nullopt;
    for (const auto& f : kFields)
        if (!json->contains(f.key)) return std::nullopt;
    return cache;
}

std::optional<FeedCache> load_feed_cache(const std::filesystem::path& path) {
    const auto text = json_file::read_text(path);
    if (!text) return std::nullopt;
    return feed_cache_from_json(*text);
}

Status save_feed_cache(const std::filesystem::path& path, const FeedCache& cache) {
    return json_file::save_text(path, feed_cache_to_json(cache));
}

}  // namespace ov
