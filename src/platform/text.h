#pragma once
// Text: Unicode case mapping and SHA-256.

#include <string>
#include <string_view>

namespace ov::platform {

// ---- Text ------------------------------------------------------------------

// Full Unicode case mapping of UTF-8 text in the root locale (one character may
// become several, "ß" → "SS"); text that cannot be mapped comes back unchanged.
std::string to_upper(std::string_view text);
std::string to_lower(std::string_view text);

// ---- Hashing ---------------------------------------------------------------

// Incremental SHA-256.
class Sha256 {
public:
    Sha256();
    ~Sha256();
    Sha256(const Sha256&) = delete;
    Sha256& operator=(const Sha256&) = delete;

    void update(std::string_view bytes);
    // Lower-case hex digest; the object cannot be updated afterwards.
    std::string finish();

private:
    void* state_ = nullptr;
};

}  // namespace ov::platform
