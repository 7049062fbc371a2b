#include "base/unicode.h"

#include <cstdint>

namespace ov {
namespace {

// Decodes the code point starting at `i` and moves past it. Malformed or
// overlong sequences, surrogates and values past U+10FFFF are invalid: they
// read as U+FFFD and take one byte.
bool decode(std::string_view text, size_t& i, char32_t& c) {
    const auto byte = [&](size_t at) { return static_cast<std::uint8_t>(text[at]); };
    const std::uint8_t lead = byte(i);
    size_t length = 1;
    char32_t min = 0;
    c = lead;
    if (lead >= 0xC2 && lead <= 0xDF) length = 2, c = lead & 0x1F, min = 0x80;
    else if (lead >= 0xE0 && lead <= 0xEF)
        length = 3, c = lead & 0x0F, min = 0x800;
    else if (lead >= 0xF0 && lead <= 0xF4)
        length = 4, c = lead & 0x07, min = 0x10000;
    else if (lead >= 0x80)
        length = 0;
    bool valid = length > 0 && i + length <= text.size();
    for (size_t k = 1; valid && k < length; ++k) {
        valid = (byte(i + k) & 0xC0) == 0x80;
        c = (c << 6) | (byte(i + k) & 0x3F);
    }
    valid = valid && c >= min && c <= 0x10FFFF && (c < 0xD800 || c > 0xDFFF);
    if (!valid) {
        c = U'\uFFFD';
        length = 1;
    }
    i += length;
    return valid;
}

char32_t next_code_point(std::string_view text, size_t& i) {
    char32_t c;
    decode(text, i, c);
    return c;
}

// Start of the code point that ends at `end` (continuation bytes lead back to it).
size_t previous_start(std::string_view text, size_t begin, size_t end) {
    size_t start = end - 1;
    while (start > begin && end - start < 4 && (static_cast<std::uint8_t>(text[start]) & 0xC0) == 0x80) --start;
    return start;
}

}  // namespace

char32_t code_point_at(std::string_view text, std::size_t i) { return next_code_point(text, i); }

// The White_Space property's full list (Unicode 15), small and fixed.
bool is_space(char32_t c) {
    switch (c) {
        case 0x09:
        case 0x0A:
        case 0x0B:
        case 0x0C:
        case 0x0D:
        case 0x20:
        case 0x85:
        case 0xA0:
        case 0x1680:
        case 0x2028:
        case 0x2029:
        case 0x202F:
        case 0x205F:
        case 0x3000: return true;
        default: return c >= 0x2000 && c <= 0x200A;
    }
}

std::string_view trim(std::string_view text) {
    size_t begin = 0;
    while (begin < text.size()) {
        size_t next = begin;
        if (!is_space(next_code_point(text, next))) break;
        begin = next;
    }
    size_t end = text.size();
    while (end > begin) {
        const size_t start = previous_start(text, begin, end);
        size_t after = start;
        char32_t c;
        if (!decode(text, after, c) || after != end || !is_space(c)) break;
        end = start;
    }
    return text.substr(begin, end - begin);
}

bool is_valid_utf8(std::string_view text) {
    char32_t c;
    for (size_t i = 0; i < text.size();)
        if (!decode(text, i, c)) return false;
    return true;
}

}  // namespace ov
