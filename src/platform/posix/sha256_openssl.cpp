// SHA-256 through OpenSSL's libcrypto.
#include <openssl/evp.h>

#include "platform/platform.h"

namespace ov::platform {

// Hashes bytes piece by piece in an OpenSSL context kept in state_, which finish turns into
// lowercase hex and then gives up; while state_ is null, update does nothing and finish returns an
// empty string.
Sha256::Sha256() {
    auto* ctx = EVP_MD_CTX_new();
    if (ctx && EVP_DigestInit_ex(ctx, EVP_sha256(), nullptr) != 1) {
        EVP_MD_CTX_free(ctx);
        ctx = nullptr;
    }
    state_ = ctx;
}

Sha256::~Sha256() { EVP_MD_CTX_free(static_cast<EVP_MD_CTX*>(state_)); }

void Sha256::update(std::string_view bytes) {
    if (state_) EVP_DigestUpdate(static_cast<EVP_MD_CTX*>(state_), bytes.data(), bytes.size());
}

std::string Sha256::finish() {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    if (!state_ || EVP_DigestFinal_ex(static_cast<EVP_MD_CTX*>(state_), digest, &size) != 1) return {};
    // Freed and cleared together, so the destructor does not free the context a second time.
    EVP_MD_CTX_free(static_cast<EVP_MD_CTX*>(state_));
    state_ = nullptr;
    static constexpr char kHex[] = "0123456789abcdef";
    std::string hex;
    for (unsigned i = 0; i < size; ++i) {
        // High nibble first: byte 0xA7 becomes "a7".
        hex += kHex[digest[i] >> 4];
        hex += kHex[digest[i] & 15];
    }
    return hex;
}

}  // namespace ov::platform
