#include "jobs/uninstall.h"

#include <algorithm>

#include "jobs/safe_names.h"
#include "platform/files.h"
#include "platform/process.h"

namespace ov {
namespace {

// The root a record names is trusted only for a folder directly inside it, and never
// when it is a drive or file-system root: an edited record must not reach further.
bool inside_recorded_root(const std::filesystem::path& folder, const std::string& recorded) {
    if (recorded.empty()) return false;
    auto root = platform::path_from_utf8(recorded).lexically_normal();
    if (!root.has_filename()) root = root.parent_path();
    if (!root.is_absolute() || root == root.root_path()) return false;
    auto parent = folder.lexically_normal();
    if (!parent.has_filename()) parent = parent.parent_path();
    return parent.parent_path() == root && is_strictly_inside(folder, root);
}

}  // namespace

Removal remove_installation(Installed& installed, Settings& settings, std::string_view id,
                            std::span<const std::filesystem::path> install_roots) {
    Removal removal;
    auto& left = removal.left;
    if (auto it = installed.apps.find(std::string(id)); it != installed.apps.end()) {
        const InstalledApp record = std::move(it->second);
        installed.apps.erase(it);
        if (record.kind == "zip" && !record.path.empty()) {
            // The record may have been edited: delete only below a folder we install into.
            const std::filesystem::path folder = platform::path_from_utf8(record.path);
            const bool ours = std::any_of(install_roots.begin(), install_roots.end(),
                                          [&](const auto& root) { return is_strictly_inside(folder, root); }) ||
                              inside_recorded_root(folder, record.install_root);
            // What can be deleted is deleted; the rest is reported.
            if (ours && !platform::remove_what_can_be_removed(folder)) left = folder;
        } else if (record.kind == "msi" && !record.package.empty()) {
            if (Status started =
                    platform::start_detached(platform::tools().msiexec, {"/x", record.package, "/passive"});
                !started)
                removal.not_started = started.error();
        }
    }
    std::erase(settings.pinned, std::string(id));
    settings.versions.erase(std::string(id));
    return removal;
}

}  // namespace ov
