#include "jobs/uninstall.h"

#include <algorithm>

#include "jobs/safe_names.h"
#include "platform/platform.h"

namespace ov {

void remove_installation(Installed& installed, Settings& settings, std::string_view id,
                         std::span<const std::filesystem::path> install_roots) {
    if (auto it = installed.apps.find(std::string(id)); it != installed.apps.end()) {
        const InstalledApp record = std::move(it->second);
        installed.apps.erase(it);
        if (record.kind == "zip" && !record.path.empty()) {
            // The record may have been edited: delete only below a folder we install into.
            const std::filesystem::path folder = platform::path_from_utf8(record.path);
            const bool ours = std::any_of(install_roots.begin(), install_roots.end(),
                                          [&](const auto& root) { return is_strictly_inside(folder, root); });
            if (ours) (void)platform::remove_tree(folder);
        } else if (record.kind == "msi" && !record.package.empty()) {
            (void)platform::start_detached(platform::tools().msiexec, {"/x", record.package, "/passive"});
        }
    }
    std::erase(settings.pinned, std::string(id));
    settings.versions.erase(std::string(id));
}

}  // namespace ov
