#include "platform/menu_id.h"

#include <cstdint>
#include <cstdio>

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

}  // namespace ov::platform
