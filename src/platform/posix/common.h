#pragma once
// What the POSIX files of the platform layer share.

#include <cstring>
#include <filesystem>
#include <string>
#include <string_view>

#include "platform/result.h"

namespace ov::platform::posix {

inline Error errno_error(int err) { return Error{std::strerror(err)}; }

// An XDG base folder: the variable when it holds an absolute path, else HOME joined
// with the fallback, else the temporary folder.
std::filesystem::path xdg_folder(const char* variable, const char* fallback);

// Quotes one Exec= argument by the desktop-entry rules: the quoting escapes first,
// then the string-value escape of backslashes, and %% for a literal percent.
std::string desktop_exec_quote(std::string_view arg);

}  // namespace ov::platform::posix
