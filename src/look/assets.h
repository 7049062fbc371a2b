#pragma once
// Pictures compiled into the program (PNG files from assets/, embedded at build time).

#include <cstdint>
#include <span>

namespace ov::assets {

// The suite logo, 96 × 96 RGBA; also the window icon.
std::span<const std::uint8_t> ov_logo_png();
// The official app pictures, 256 × 256 RGBA.
std::span<const std::uint8_t> heron_png();
std::span<const std::uint8_t> plover_png();

}  // namespace ov::assets
