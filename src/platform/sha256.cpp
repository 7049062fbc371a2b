// SHA-256 through libsodium, which the catalog's signatures need anyway: one
// implementation on every system and one library fewer to load at start-up.
#include <sodium.h>

#include <memory>

#include "platform/text.h"

namespace ov::platform {

Sha256::Sha256() {
    auto state = std::make_unique<crypto_hash_sha256_state>();
    if (crypto_hash_sha256_init(state.get()) == 0) state_ = state.release();
}

Sha256::~Sha256() { delete static_cast<crypto_hash_sha256_state*>(state_); }

void Sha256::update(std::string_view bytes) {
    if (state_)
        crypto_hash_sha256_update(static_cast<crypto_hash_sha256_state*>(state_),
                                  reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
}

std::string Sha256::finish() {
    if (!state_) return {};
    unsigned char digest[crypto_hash_sha256_BYTES];
    std::unique_ptr<crypto_hash_sha256_state> state(static_cast<crypto_hash_sha256_state*>(state_));
    state_ = nullptr;
    if (crypto_hash_sha256_final(state.get(), digest) != 0) return {};
    static constexpr char kHex[] = "0123456789abcdef";
    std::string hex;
    hex.reserve(2 * sizeof digest);
    for (const unsigned char byte : digest) {
        hex += kHex[byte >> 4];
        hex += kHex[byte & 15];
    }
    return hex;
}

}  // namespace ov::platform
