#pragma once
// What the launcher has learnt from the feeds it took, kept beside the feed cache: keys
// a feed rotated to, keys its publisher revoked, the new home a feed moved to, and the
// key that signed the last feed taken. It belongs to one [feed] url of the user's.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/result.h"
#include "store/loaded.h"

namespace ov {

struct FeedTrust {
    std::string url;                   // the user's [feed] url this applies to
    std::vector<std::string> keys;     // trusted through a feed's next_public_key (base64 lines)
    std::vector<std::string> revoked;  // never trusted again, pinned or not
    std::string home;                  // the address a feed named as its new home
    std::string signer;                // the key line that signed the last feed taken
};

std::string feed_trust_to_json(const FeedTrust& trust);
std::optional<FeedTrust> feed_trust_from_json(std::string_view text);

// A damaged file gives nothing back (a half-read trust is no trust): it is Damaged,
// with its bytes, for the caller to keep aside before the file is written again.
Loaded<FeedTrust> read_feed_trust(const std::filesystem::path& path);
// Written whole through the atomic writer.
Status save_feed_trust(const std::filesystem::path& path, const FeedTrust& trust);

}  // namespace ov
