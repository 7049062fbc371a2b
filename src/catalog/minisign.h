#pragma once
// Checking a minisign signature (Ed25519) against a pinned public key, on libsodium.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/result.h"

namespace ov {

struct MinisignKey {
    std::array<std::uint8_t, 8> id{};
    std::array<std::uint8_t, 32> key{};
};

// Why a signature was refused; each is a key of the translation table.
namespace minisign_error {
inline constexpr std::string_view kBadKey =
    "the feed's public_key in catalog.toml is not a minisign public key; copy the key line of the publisher's "
    ".pub file";
inline constexpr std::string_view kBadSignature =
    "the feed's signature file is not a minisign signature; tell the feed's publisher";
inline constexpr std::string_view kOtherKey =
    "the feed is signed with another key than the public_key in catalog.toml; check the key with the feed's "
    "publisher";
inline constexpr std::string_view kMismatch =
    "the feed does not match its signature, so it was not used; try again later or tell the feed's publisher";
}  // namespace minisign_error

// The base64 line that `minisign -G` prints (a whole .pub file is taken too: its
// comment line is skipped). The error is one of minisign_error.
Result<MinisignKey> parse_minisign_key(std::string_view text);

// Whether `signature` (the text of a .minisig file) signs `data` with `key`: the
// signature of the data, hashed first ("ED") or not ("Ed"), and the global signature
// over the trusted comment. The error is one of minisign_error.
Status verify_minisign(std::string_view data, std::string_view signature, const MinisignKey& key);

}  // namespace ov
