#pragma once
// What menu entries follow on both systems: app ids in the file names of entries and
// their icons, and where an entry's program may lie. For the platform layer's own files.

#include <filesystem>
#include <string>
#include <string_view>

namespace ov::platform {

// Letters, digits, "-" and "_" of the id, every other character "_"; "_" for an empty id.
std::string id_part(std::string_view id);
// id_part, and for an id that had to be cleaned a short hash of the id after it, so that
// "a.b" and "a_b" never share a file.
std::string unique_id_part(std::string_view id);

// True when `path`, as written, lies strictly below `root`.
bool lexically_below(const std::filesystem::path& path, const std::filesystem::path& root);
// True when `path` lies strictly below `folder`, both as written and with links resolved:
// an entry never starts a program outside the app's folder.
bool strictly_inside(const std::filesystem::path& path, const std::filesystem::path& folder);

}  // namespace ov::platform
