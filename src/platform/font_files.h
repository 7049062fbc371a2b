#pragma once
// The system's font files for the launcher's faces.

#include <filesystem>
#include <optional>

namespace ov::platform {

namespace fs = std::filesystem;

// Font files for the launcher's faces; an absent face is left out.
struct FontFiles {
    std::optional<fs::path> regular;
    std::optional<fs::path> bold;
    std::optional<fs::path> mono;
    std::optional<fs::path> symbols;  // fallback for arrows and other symbols
};
FontFiles find_fonts();

}  // namespace ov::platform
