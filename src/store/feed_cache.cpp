/*
 * Turns the cached feed into JSON text and back through one field table, so that writer, reader
 * and repeat check agree on the keys. Both ways of loading end in feed_cache_from_json, which
 * gives a whole record or nothing.
 */
#include "store/feed_cache.h"

#include "base/unicode.h"
#include "store/json_file.h"

namespace ov {
namespace {

using json_file::field;

// The first kRequired entries are the mandatory ones, so their place counts: a new optional field
// goes at the end.
constexpr json_file::Field<FeedCache> kFields[] = {
    field<&FeedCache::url>("url"),
    field<&FeedCache::serial>("serial"),
    field<&FeedCache::accepted_at>("accepted_at"),
    field<&FeedCache::text>("text"),
    field<&FeedCache::signature>("signature"),
    field<&FeedCache::feed_etag>("feed_etag"),
    field<&FeedCache::feed_modified>("feed_modified"),
    field<&FeedCache::signature_etag>("signature_etag"),
    field<&FeedCache::signature_modified>("signature_modified"),
};
// A cache written before the validators were kept has only these.
constexpr std::size_t kRequired = 5;

bool repeat_is_fatal(json_file::KeyPath path, const std::string& key) {
    // An empty path is the top object: a repeat deeper down, or of an unknown name, is not fatal.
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
    // A text without "serial" is refused here instead of loading with the default 0; one without
    // "feed_etag" loads with it empty.
    for (std::size_t i = 0; i < kRequired; ++i)
        if (!json->contains(kFields[i].key)) return std::nullopt;
    return cache;
}

std::optional<FeedCache> load_feed_cache(const std::filesystem::path& path) {
    const auto text = json_file::read_text(path);
    if (!text) return std::nullopt;
    return feed_cache_from_json(*text);
}

Loaded<FeedCache> read_feed_cache(const std::filesystem::path& path) {
    // Nothing is salvaged from a damaged text: the fallback is a default record, serial 0.
    return json_file::load_file<FeedCache>(
        path, [](std::string_view text) { return is_valid_utf8(text) ? feed_cache_from_json(text) : std::nullopt; },
        [](std::string_view) { return FeedCache{}; });
}

Status save_feed_cache(const std::filesystem::path& path, const FeedCache& cache) {
    return json_file::save_text(path, feed_cache_to_json(cache));
}

}  // namespace ov
