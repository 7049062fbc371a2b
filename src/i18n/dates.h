#pragma once
// Short dates and relative times in the interface language.

#include <cstdint>
#include <string>

namespace ov {

// "Nov 16, 2026" or "16 nov. 2026". Month 0 reads as January, 12 and above as December.
std::string format_date(bool spanish, std::int64_t year, std::uint32_t month, std::uint32_t day);

// How long ago `then` was at `now` (seconds since the Unix epoch): "just now",
// "5 min ago", "3 h ago", "yesterday", "12 days ago", or the UTC date of `then`
// from 30 days on. A `then` in the future reads as "just now".
std::string ago(bool spanish, std::int64_t then, std::int64_t now);

}  // namespace ov
