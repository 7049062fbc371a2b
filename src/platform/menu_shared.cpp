#include "platform/menu_shared.h"

#include <cstdint>
#include <cstdio>
#include <system_error>

namespace ov::platform {

std::string id_part(std::string_view id) {
    std::string out;
    for (char c : id) {
        const bool plain =
            (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
        out += plain ? c : '_';
    }
    return out.empty() ? "_" : out;
}

std::string unique_id_part(std::string_view id) {
    std::string out = id_part(id);
    if (out == id) return out;
    std::uint32_t hash = 2166136261u;  // FNV-1a
    for (const char c : id) hash = (hash ^ static_cast<unsigned char>(c)) * 16777619u;
    char hex[9];
    std::snprintf(hex, sizeof hex, "%08x", static_cast<unsigned>(hash));
    return out + "-" + hex;
}

bool lexically_below(const std::filesystem::path& path, const std::filesystem::path& root) {
    const auto rel = path.lexically_normal().lexically_relative(root.lexically_normal());
    return !rel.empty() && *rel.begin() != ".." && *rel.begin() != ".";
}

bool strictly_inside(const std::filesystem::path& path, const std::filesystem::path& folder) {
    if (!path.is_absolute() || !folder.is_absolute() || !lexically_below(path, folder)) return false;
    std::error_code ec;
    const std::filesystem::path real_path = std::filesystem::canonical(path, ec);
    if (ec) return false;
    const std::filesystem::path real_folder = std::filesystem::canonical(folder, ec);
    return !ec && lexically_below(real_path, real_folder);
}

}  // namespace ov::platform
