#pragma once
// UTF-8 ⇄ UTF-16 at the edge of the Windows API, and the system's error texts.

#include <optional>
#include <string>
#include <string_view>

namespace ov::platform::win32 {

// Absent when the text is not valid UTF-8 (or UTF-16): nothing is replaced silently.
std::optional<std::wstring> to_wide(std::string_view utf8);
std::optional<std::string> to_utf8(std::wstring_view wide);

// The system's message for a Win32 error code, without the trailing line break.
std::string error_text(unsigned long code);
// The message for the calling thread's last error.
std::string last_error_text();

}  // namespace ov::platform::win32
