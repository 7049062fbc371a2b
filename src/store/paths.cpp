/*
 * Fixes both data folders when make() runs; the file paths are then joined from those stored
 * folders on each call, without consulting the environment again.
 */
#include "store/paths.h"

#include "platform/environment.h"

namespace ov {

namespace {
// The same level is added under both bases. Changing it points every path except the default
// install root at a new folder, where files saved earlier would not be found.
constexpr const char* kFolderName = "SuiteOV";
}  // namespace

Paths Paths::make() {
    // The platform layer falls back to another folder when a variable is unset.
    Paths paths;
    paths.roaming = platform::roaming_base() / kFolderName;
    paths.local = platform::local_base() / kFolderName;
    return paths;
}

std::filesystem::path Paths::catalog() const { return roaming / "catalog.toml"; }
std::filesystem::path Paths::settings() const { return roaming / "settings.json"; }
std::filesystem::path Paths::downloads() const { return local / "downloads"; }
std::filesystem::path Paths::installed() const { return local / "installed.json"; }
std::filesystem::path Paths::feed_cache() const { return local / "feed.json"; }
std::filesystem::path Paths::feed_downloads() const { return local / "feed"; }
std::filesystem::path Paths::feed_trust() const { return local / "feed_trust.json"; }
std::filesystem::path Paths::instance_lock() const { return local / "launcher.lock"; }
std::filesystem::path Paths::move_journal() const { return local / "moving.json"; }
std::filesystem::path Paths::font_cache() const { return local / "font-atlas.cache"; }

std::filesystem::path Paths::default_install_root() { return platform::local_base() / "Programs"; }

}  // namespace ov
