/*
 * Keeps the trust record as JSON text, with one field table serving writer, reader and repeat
 * check. Reading is all or nothing: feed_trust_from_json refuses bad UTF-8, a repeated or missing
 * key and a field that does not read, and the fallback in read_feed_trust is an empty record.
 */
#include "store/feed_trust.h"

#include "base/unicode.h"
#include "store/json_file.h"

namespace ov {
namespace {

using json_file::field;

constexpr json_file::Field<FeedTrust> kFields[] = {
    field<&FeedTrust::url>("url"),   field<&FeedTrust::keys>("keys"),     field<&FeedTrust::revoked>("revoked"),
    field<&FeedTrust::home>("home"), field<&FeedTrust::signer>("signer"),
};

bool repeat_is_fatal(json_file::KeyPath path, const std::string& key) {
    return path.empty() && json_file::names_field<FeedTrust>(kFields, key);
}

}  // namespace

std::string feed_trust_to_json(const FeedTrust& trust) {
    return json_file::dump(json_file::write_fields<FeedTrust>(trust, kFields), true);
}

std::optional<FeedTrust> feed_trust_from_json(std::string_view text) {
    if (!is_valid_utf8(text)) return std::nullopt;
    const auto json = json_file::parse(text, repeat_is_fatal);
    if (!json || !json->is_object()) return std::nullopt;
    FeedTrust trust;
    if (!json_file::read_fields<FeedTrust>(*json, kFields, trust)) return std::nullopt;
    // Empty lists must be present too: a text without "revoked" is refused, not taken as one that
    // revokes no keys.
    for (const auto& f : kFields)
        if (!json->contains(f.key)) return std::nullopt;
    return trust;
}

Loaded<FeedTrust> read_feed_trust(const std::filesystem::path& path) {
    return json_file::load_file<FeedTrust>(path, feed_trust_from_json, [](std::string_view) { return FeedTrust{}; });
}

Status save_feed_trust(const std::filesystem::path& path, const FeedTrust& trust) {
    return json_file::save_text(path, feed_trust_to_json(trust));
}

}  // namespace ov
