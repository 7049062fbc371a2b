#pragma once
// Unicode text helpers on UTF-8: full case mapping and white space.

#include <string>
#include <string_view>

namespace ov {

// Full Unicode case mapping (a character may become several); locale-neutral.
std::string to_upper(std::string_view text);
std::string to_lower(std::string_view text);

// Unicode White_Space property.
bool is_space(char32_t c);
// `text` without Unicode white space at either end.
std::string_view trim(std::string_view text);

// True when `text` is well-formed UTF-8.
bool is_valid_utf8(std::string_view text);

}  // namespace ov
