// Case mapping through ICU's UTF-8 case maps.
#include <unicode/ucasemap.h>

#include <memory>

#include "platform/text.h"

namespace ov::platform {
namespace {

struct CaseMapDeleter {
    void operator()(UCaseMap* map) const { ucasemap_close(map); }
};

using MapFn = int32_t (*)(const UCaseMap*, char*, int32_t, const char*, int32_t, UErrorCode*);

std::string map_case(std::string_view text, MapFn fn) {
    // Failures never reach the caller: each one returns the text unchanged.
    if (text.empty()) return {};
    // The root locale: no Turkish or Lithuanian special cases. Opened once; the
    // mapping functions only read it.
    static const std::unique_ptr<UCaseMap, CaseMapDeleter> map = [] {
        UErrorCode open_status = U_ZERO_ERROR;
        UCaseMap* opened = ucasemap_open("", 0, &open_status);
        // A failed open is remembered as null and not tried again.
        return std::unique_ptr<UCaseMap, CaseMapDeleter>(U_FAILURE(open_status) ? nullptr : opened);
    }();
    if (!map) return std::string(text);
    UErrorCode status = U_ZERO_ERROR;
    // A first guess with room to grow: 20 bytes get 38. Ten "ΐ" take 20 bytes but 60 in upper
    // case, so that text needs the second attempt.
    std::string out(text.size() + text.size() / 2 + 8, '\0');
    for (int attempt = 0; attempt < 2; ++attempt) {
        // ICU functions do nothing when handed a failed status, so the overflow must be cleared
        // before the retry.
        status = U_ZERO_ERROR;
        const int32_t n = fn(map.get(), out.data(), static_cast<int32_t>(out.size()), text.data(),
                             static_cast<int32_t>(text.size()), &status);
        if (status == U_BUFFER_OVERFLOW_ERROR) {
            // On overflow ICU returns the full length needed.
            out.assign(static_cast<size_t>(n), '\0');
            continue;
        }
        if (U_FAILURE(status)) return std::string(text);
        // The retry fills the buffer exactly, and the missing terminator is only a warning.
        out.resize(static_cast<size_t>(n));
        return out;
    }
    return std::string(text);
}

}  // namespace

std::string to_upper(std::string_view text) { return map_case(text, ucasemap_utf8ToUpper); }
std::string to_lower(std::string_view text) { return map_case(text, ucasemap_utf8ToLower); }

}  // namespace ov::platform
