#pragma once
// App ids in the file names of menu entries and their icons, on both systems; for the
// platform layer's own files.

#include <string>
#include <string_view>

namespace ov::platform {

// Letters, digits, "-" and "_" of the id, every other character "_"; "_" for an empty id.
std::string id_part(std::string_view id);
// id_part, and for an id that had to be cleaned a short hash of the id after it, so that
// "a.b" and "a_b" never share a file.
std::string unique_id_part(std::string_view id);

}  // namespace ov::platform
