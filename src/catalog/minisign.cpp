/*
 * Checks minisign signatures with libsodium. The caller turns key text into a MinisignKey with
 * parse_minisign_key, then passes it to verify_minisign with the data and the text of the
 * signature file. Both split their text into lines and decode base64, and they check the decoded
 * length before copying into fixed-size arrays. Verification succeeds only when the format, the
 * key id, the signature of the data and the signature of the comment all pass, and the first
 * failure decides which error is returned.
 */
#include "catalog/minisign.h"

#include <sodium.h>

#include <algorithm>
#include <optional>
#include <vector>

namespace ov {
namespace {

constexpr std::size_t kSignatureBytes = 64;  // crypto_sign_BYTES
constexpr std::string_view kUntrusted = "untrusted comment:";
// Ends in a space, unlike the prefix above, because the signed comment begins right after it.
constexpr std::string_view kTrusted = "trusted comment: ";

bool sodium_ready() {
    // sodium_init returns 1 when the library was already initialised, so only a negative result is
    // a failure. The static keeps the first outcome for later calls.
    static const bool ready = sodium_init() >= 0;
    return ready;
}

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

std::string_view trim(std::string_view text) {
    while (!text.empty() && is_space(text.front())) text.remove_prefix(1);
    while (!text.empty() && is_space(text.back())) text.remove_suffix(1);
    return text;
}

// The whole text as standard, padded base64; absent on anything else.
std::optional<std::vector<std::uint8_t>> from_base64(std::string_view text) {
    // Base64 never decodes to more bytes than it has characters, so this is room enough; the
    // resize below cuts it to the real length.
    std::vector<std::uint8_t> bytes(text.size());
    std::size_t length = 0;
    const char* end = nullptr;
    // Given an end pointer, libsodium stops at the first character it can't decode and still
    // reports success, so the pointer must be compared with the end of the text.
    if (text.empty() ||
        sodium_base642bin(bytes.data(), bytes.size(), text.data(), text.size(), nullptr, &length, &end,
                          sodium_base64_VARIANT_ORIGINAL) != 0 ||
        end != text.data() + text.size())
        return std::nullopt;
    bytes.resize(length);
    return bytes;
}

// The lines of a text, without their line ends.
std::vector<std::string_view> lines_of(std::string_view text) {
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        // A last line without a line end gives npos, which the min turns into the rest of the
        // text.
        const std::size_t end = std::min(text.find('\n'), text.size());
        std::string_view line = text.substr(0, end);
        if (line.ends_with('\r')) line.remove_suffix(1);
        lines.push_back(line);
        text.remove_prefix(std::min(end + 1, text.size()));
    }
    return lines;
}

struct SignatureFile {
    std::array<std::uint8_t, 2> algorithm{};
    std::array<std::uint8_t, 8> key_id{};
    std::array<std::uint8_t, kSignatureBytes> signature{};
    // A view into the signature text, which must outlive this struct.
    std::string_view comment;
    std::array<std::uint8_t, kSignatureBytes> global{};
};

std::optional<SignatureFile> read_signature_file(std::string_view text) {
    const auto lines = lines_of(text);
    // Four lines; anything after them (an empty line) is ignored, as minisign does.
    if (lines.size() < 4 || !lines[0].starts_with(kUntrusted) || !lines[2].starts_with(kTrusted)) return std::nullopt;
    // Blank lines may follow the four, but any other text rejects the file.
    for (std::size_t i = 4; i < lines.size(); ++i)
        if (!trim(lines[i]).empty()) return std::nullopt;
    const auto first = from_base64(trim(lines[1]));
    const auto global = from_base64(trim(lines[3]));
    if (!first || first->size() != 2 + 8 + kSignatureBytes || !global || global->size() != kSignatureBytes)
        return std::nullopt;
    SignatureFile file;
    // The first block is 74 bytes: the algorithm at 0, the key id at 2 and the signature from 10
    // on.
    std::copy_n(first->begin(), 2, file.algorithm.begin());
    std::copy_n(first->begin() + 2, 8, file.key_id.begin());
    std::copy_n(first->begin() + 10, kSignatureBytes, file.signature.begin());
    std::copy_n(global->begin(), kSignatureBytes, file.global.begin());
    file.comment = lines[2].substr(kTrusted.size());
    return file;
}

bool signs(const std::uint8_t* signature, const std::uint8_t* message, std::size_t size, const MinisignKey& key) {
    return crypto_sign_verify_detached(signature, message, size, key.key.data()) == 0;
}

}  // namespace

Result<MinisignKey> parse_minisign_key(std::string_view text) {
    if (!sodium_ready()) return Error{std::string(minisign_error::kBadKey)};
    // The key is the last line that is not the comment of a .pub file.
    std::string_view line;
    // Each match replaces the one before, so the last wins. If there is none, the line stays empty
    // and from_base64 refuses it.
    for (std::string_view l : lines_of(text))
        if (!trim(l).empty() && !trim(l).starts_with(kUntrusted)) line = trim(l);
    const auto bytes = from_base64(line);
    // A key is 42 bytes: two letters, an 8-byte id and the 32-byte public key.
    if (!bytes || bytes->size() != 2 + 8 + 32 || (*bytes)[0] != 'E' || (*bytes)[1] != 'd')
        return Error{std::string(minisign_error::kBadKey)};
    MinisignKey key;
    std::copy_n(bytes->begin() + 2, 8, key.id.begin());
    std::copy_n(bytes->begin() + 10, 32, key.key.begin());
    return key;
}

Status verify_minisign(std::string_view data, std::string_view signature, const MinisignKey& key) {
    if (!sodium_ready()) return Error{std::string(minisign_error::kMismatch)};
    const auto file = read_signature_file(signature);
    if (!file || file->algorithm[0] != 'E' || (file->algorithm[1] != 'D' && file->algorithm[1] != 'd'))
        return Error{std::string(minisign_error::kBadSignature)};
    // Compared before any signature, so that a different key gets an error of its own rather than
    // a mismatch.
    if (file->key_id != key.id) return Error{std::string(minisign_error::kOtherKey)};

    bool data_ok = false;
    if (file->algorithm[1] == 'D') {
        // The prehashed form signs the BLAKE2b-512 digest of the file.
        std::array<std::uint8_t, crypto_generichash_BYTES_MAX> digest{};
        crypto_generichash(digest.data(), digest.size(), reinterpret_cast<const unsigned char*>(data.data()),
                           data.size(), nullptr, 0);
        data_ok = signs(file->signature.data(), digest.data(), digest.size(), key);
    } else {
        data_ok = signs(file->signature.data(), reinterpret_cast<const std::uint8_t*>(data.data()), data.size(), key);
    }
    if (!data_ok) return Error{std::string(minisign_error::kMismatch)};

    // The trusted comment is bound to the signature by a second one over both.
    std::vector<std::uint8_t> global(file->signature.begin(), file->signature.end());
    // The signed message is the 64 signature bytes followed by the comment without its prefix, so
    // a three-letter comment makes 67 bytes. Changing either part makes this check fail.
    global.insert(global.end(), file->comment.begin(), file->comment.end());
    if (!signs(file->global.data(), global.data(), global.size(), key))
        return Error{std::string(minisign_error::kMismatch)};
    return {};
}

}  // namespace ov
