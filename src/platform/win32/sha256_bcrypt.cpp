// SHA-256 through Windows CNG (bcrypt.dll).
#include <algorithm>

#include "platform/platform.h"
#include "platform/win32/os.h"

#include <bcrypt.h>

namespace ov::platform {
namespace {

// Owns both CNG handles. The hash is destroyed before its provider is closed, and null handles are
// skipped, so a state that was only half set up can be deleted too.
struct HashState {
    BCRYPT_ALG_HANDLE algorithm = nullptr;
    BCRYPT_HASH_HANDLE hash = nullptr;

    HashState() = default;
    HashState(const HashState&) = delete;
    HashState& operator=(const HashState&) = delete;
    ~HashState() {
        if (hash) BCryptDestroyHash(hash);
        if (algorithm) BCryptCloseAlgorithmProvider(algorithm, 0);
    }
};

constexpr ULONG kDigestSize = 32;

}  // namespace

// A failed setup leaves state_ null: update() then does nothing and finish() returns an empty
// string.
Sha256::Sha256() {
    auto* state = new HashState;
    // A null hash-object buffer lets CNG allocate it.
    if (!BCRYPT_SUCCESS(BCryptOpenAlgorithmProvider(&state->algorithm, BCRYPT_SHA256_ALGORITHM, nullptr, 0)) ||
        !BCRYPT_SUCCESS(BCryptCreateHash(state->algorithm, &state->hash, nullptr, 0, nullptr, 0, 0))) {
        // The destructor closes the provider if it opened and only the hash creation failed.
        delete state;
        state = nullptr;
    }
    state_ = state;
}

Sha256::~Sha256() { delete static_cast<HashState*>(state_); }

void Sha256::update(std::string_view bytes) {
    auto* state = static_cast<HashState*>(state_);
    while (state && !bytes.empty()) {
        // BCryptHashData takes a 32-bit length.
        const auto chunk = static_cast<ULONG>(std::min<size_t>(bytes.size(), 1u << 30));
        // The parameter is not const, but CNG only reads the input.
        auto* data = reinterpret_cast<PUCHAR>(const_cast<char*>(bytes.data()));
        if (!BCRYPT_SUCCESS(BCryptHashData(state->hash, data, chunk, 0))) {
            // A digest that missed some bytes would be wrong: give none.
            delete state;
            state = nullptr;
            state_ = nullptr;
        }
        // After a failure this still runs once; the null state then ends the loop with bytes left
        // over.
        bytes.remove_prefix(chunk);
    }
}

// Consumes the state, so a second call returns an empty string.
std::string Sha256::finish() {
    auto* state = static_cast<HashState*>(state_);
    if (!state) return {};
    UCHAR digest[kDigestSize];
    const bool done = BCRYPT_SUCCESS(BCryptFinishHash(state->hash, digest, kDigestSize, 0));
    delete state;
    state_ = nullptr;
    if (!done) return {};
    static constexpr char kHex[] = "0123456789abcdef";
    std::string hex;
    hex.reserve(2 * kDigestSize);
    for (const UCHAR byte : digest) {
        // High half first: 0xA7 becomes "a7", and 32 bytes give 64 characters.
        hex += kHex[byte >> 4];
        hex += kHex[byte & 15];
    }
    return hex;
}

}  // namespace ov::platform
