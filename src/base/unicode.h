#pragma once
// Unicode text helpers on UTF-8: validity and white space. Case mapping needs the
// Unicode tables, which the platform layer brings (platform::to_upper, to_lower).

#include <cstddef>
#include <string>
#include <string_view>

namespace ov {

// Unicode White_Space property.
bool is_space(char32_t c);
// `text` without Unicode white space at either end.
std::string_view trim(std::string_view text);

// True when `text` is well-formed UTF-8.
bool is_valid_utf8(std::string_view text);
// The code point whose sequence starts at byte `i` (< text.size()); U+FFFD where the
// bytes there are no well-formed sequence.
char32_t code_point_at(std::string_view text, std::size_t i);

}  // namespace ov
