#pragma once
// The process's surroundings: environment variables, the user's folders, the UI
// language and the process id. Texts are UTF-8 at this interface on every platform.

#include <filesystem>
#include <optional>
#include <string>

#include "platform/result.h"

namespace ov::platform {

namespace fs = std::filesystem;

// ---- Environment -----------------------------------------------------------

// The variable's value; absent when it is unset or not valid UTF-8.
std::optional<std::string> env(const char* name);
// For tests and child set-up; an absent value unsets the variable.
void set_env(const char* name, const std::optional<std::string>& value);

// ---- Folders ---------------------------------------------------------------

fs::path temp_dir();
// Base of the roaming data folder: APPDATA, else the desktop's config folder.
fs::path roaming_base();
// Base of the local data folder: LOCALAPPDATA, else the desktop's data folder.
fs::path local_base();
// Path of the running program.
Result<fs::path> executable_path();

// ---- Language --------------------------------------------------------------

// Primary-language part of the user's UI language (Windows LANGID numbering);
// 0 when unknown.
unsigned ui_primary_language();
inline constexpr unsigned kPrimaryLanguageSpanish = 0x0A;
inline constexpr unsigned kPrimaryLanguageEnglish = 0x09;

// ---- Process id ------------------------------------------------------------

// This process's id.
long process_id();

}  // namespace ov::platform
