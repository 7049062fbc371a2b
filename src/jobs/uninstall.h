#pragma once
// What an uninstall removes once its job has finished.

#include <filesystem>
#include <span>
#include <string_view>

#include "store/installed.h"
#include "store/settings.h"

namespace ov {

// Forgets the app: removes its record, deletes an unpacked folder (only when it lies
// inside one of `install_roots`), asks Windows Installer to remove a package, and
// unpins it and releases its held version.
void remove_installation(Installed& installed, Settings& settings, std::string_view id,
                         std::span<const std::filesystem::path> install_roots);

}  // namespace ov
