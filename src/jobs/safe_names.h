#pragma once
// Catalog texts become parts of paths; these keep them from reaching elsewhere.

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

namespace ov {

// Bytes kept of a name: file systems hold 255 in a component, and the launcher adds
// its own endings beside an app's folder.
inline constexpr std::size_t kMaxComponentBytes = 120;

// One path component that is safe on every platform: separators, characters Windows
// forbids and control characters become "_", trailing dots and spaces are dropped,
// and ".", ".." or an empty result become "_". Reserved device names get a "_".
// Longer names are cut to kMaxComponentBytes at a character boundary.
std::string safe_component(std::string_view text);

// True when `path` lies strictly below `root` (both taken lexically, absolute).
bool is_strictly_inside(const std::filesystem::path& path, const std::filesystem::path& root);

// True for an http:// or https:// address (scheme in any letter case).
bool is_web_address(std::string_view url);
bool is_https_address(std::string_view url);

}  // namespace ov
