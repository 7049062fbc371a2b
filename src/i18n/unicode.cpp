/*
 * Maps case, tests and trims white space and checks encoding of UTF-8 text, all on top of ICU.
 * to_upper and to_lower share map_case and differ just in the ICU function they pass to it. trim
 * walks whole code points from both ends and asks is_space about each one. No function reports an
 * error: when ICU fails, the case mapping hands the text back unchanged.
 */
#include "i18n/unicode.h"

#include <unicode/uchar.h>
#include <unicode/ucasemap.h>
#include <unicode/utf8.h>

#include <memory>

namespace ov {
namespace {

struct CaseMapDeleter {
    void operator()(UCaseMap* map) const { ucasemap_close(map); }
};

using MapFn = int32_t (*)(const UCaseMap*, char*, int32_t, const char*, int32_t, UErrorCode*);

std::string map_case(std::string_view text, MapFn fn) {
    if (text.empty()) return {};
    // The root locale: no Turkish or Lithuanian special cases. Opened once; the
    // mapping functions only read it.
    static const std::unique_ptr<UCaseMap, CaseMapDeleter> map = [] {
        UErrorCode open_status = U_ZERO_ERROR;
        UCaseMap* opened = ucasemap_open("", 0, &open_status);
        return std::unique_ptr<UCaseMap, CaseMapDeleter>(U_FAILURE(open_status) ? nullptr : opened);
    }();
    if (!map) return std::string(text);
    UErrorCode status = U_ZERO_ERROR;
    // Mapping can lengthen text, so half as much again plus 8 bytes is tried first: 10 bytes of
    // input get a 23 byte buffer.
    std::string out(text.size() + text.size() / 2 + 8, '\0');
    for (int attempt = 0; attempt < 2; ++attempt) {
        status = U_ZERO_ERROR;
        const int32_t n = fn(map.get(), out.data(), static_cast<int32_t>(out.size()), text.data(),
                             static_cast<int32_t>(text.size()), &status);
        if (status == U_BUFFER_OVERFLOW_ERROR) {
            // On overflow ICU returns the length it needs, so the second attempt has a buffer of
            // exactly that size. ICU may then warn that no terminating zero fitted, which
            // U_FAILURE does not count as a failure.
            out.assign(static_cast<size_t>(n), '\0');
            continue;
        }
        if (U_FAILURE(status)) return std::string(text);
        out.resize(static_cast<size_t>(n));
        return out;
    }
    return std::string(text);
}

// Decodes the code point at `i`; malformed bytes read as U+FFFD.
char32_t next_code_point(std::string_view text, int32_t& i) {
    UChar32 c;
    U8_NEXT(reinterpret_cast<const uint8_t*>(text.data()), i, static_cast<int32_t>(text.size()), c);
    return c < 0 ? U'\uFFFD' : static_cast<char32_t>(c);
}

}  // namespace

std::string to_upper(std::string_view text) { return map_case(text, ucasemap_utf8ToUpper); }
std::string to_lower(std::string_view text) { return map_case(text, ucasemap_utf8ToLower); }

bool is_space(char32_t c) { return u_isUWhiteSpace(static_cast<UChar32>(c)); }

std::string_view trim(std::string_view text) {
    const auto len = static_cast<int32_t>(text.size());
    int32_t begin = 0;
    while (begin < len) {
        int32_t next = begin;
        // A malformed byte reads as U+FFFD, which is not white space, so trimming stops there and
        // keeps it.
        if (!is_space(next_code_point(text, next))) break;
        begin = next;
    }
    int32_t end = len;
    while (end > begin) {
        int32_t prev = end;
        UChar32 c;
        // The walk back is bounded by `begin`, so it can't re-enter what the first loop removed;
        // text of white space alone ends up empty.
        U8_PREV(reinterpret_cast<const uint8_t*>(text.data()), begin, prev, c);
        if (c < 0 || !is_space(static_cast<char32_t>(c))) break;
        end = prev;
    }
    return text.substr(static_cast<size_t>(begin), static_cast<size_t>(end - begin));
}

bool is_valid_utf8(std::string_view text) {
    const auto len = static_cast<int32_t>(text.size());
    for (int32_t i = 0; i < len;) {
        UChar32 c;
        U8_NEXT(reinterpret_cast<const uint8_t*>(text.data()), i, len, c);
        if (c < 0) return false;
    }
    return true;
}

}  // namespace ov
