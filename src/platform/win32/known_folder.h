#pragma once
// The shell's known folders: where the user's data and Start menu are, wherever an
// administrator redirected them.

#include <filesystem>
#include <optional>

namespace ov::platform::win32 {

enum class KnownFolder { RoamingAppData, LocalAppData, Programs };

// The folder's path; absent when the shell has none for this user.
std::optional<std::filesystem::path> known_folder(KnownFolder folder);

}  // namespace ov::platform::win32
