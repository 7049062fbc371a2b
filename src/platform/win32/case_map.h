#pragma once
// Case mapping by the system, for the Windows build of src/i18n/unicode_win32.cpp.

#include <string>
#include <string_view>

namespace ov::platform::win32 {

// Full Unicode case mapping in the root locale through the system's ICU (icu.dll,
// Windows 10 version 1903 and later), found at run time. Where icu.dll is missing,
// the system's simple mapping (LCMapStringEx) stands in: one character for one,
// so "ß" stays "ß" instead of becoming "SS". Text that is not valid UTF-8, or that
// neither can map, comes back unchanged.
std::string map_case(std::string_view utf8, bool upper);

}  // namespace ov::platform::win32
