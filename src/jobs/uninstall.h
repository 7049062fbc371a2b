#pragma once
// What an uninstall removes once its job has finished.

#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "store/installed.h"
#include "store/settings.h"

namespace ov {

// Forgets the app: removes its record, deletes what it can of an unpacked folder
// (only when the folder lies inside one of `install_roots`, or directly inside the
// root the record says it was installed under), asks Windows Installer to remove a
// package, and unpins it and releases its held version.
struct Removal {
    std::optional<std::filesystem::path> left;  // the folder, when files were left in it
    std::optional<std::string> not_started;     // the system's text, when Windows Installer did not start
};
Removal remove_installation(Installed& installed, Settings& settings, std::string_view id,
                            std::span<const std::filesystem::path> install_roots);

}  // namespace ov
