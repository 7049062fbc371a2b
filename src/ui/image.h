#pragma once
// PNG reading and writing, and the conversion of window pictures for saving.

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>

#include "platform/result.h"
#include "ui/frame.h"

namespace ov::ui {

// Decodes a PNG into unmultiplied RGBA. RGB pixels get alpha 255; any pixel
// format other than RGB or RGBA is an error.
Result<Image> decode_png(std::span<const std::uint8_t> bytes);

// Encodes 8-bit RGBA pixels as a PNG file image.
Result<std::string> encode_png(const Image& image);

// Writes `image` as a PNG at `path`, replacing any file there. Missing parent
// folders are created first (failures to do so surface as the write's error).
Status write_png(const std::filesystem::path& path, const Image& image);

// A window picture arrives premultiplied in sRGB. Each colour channel is decoded
// to linear light, divided by the alpha (left as is when the alpha is 0) and
// encoded back to sRGB; the alpha becomes 255.
Image unpremultiply(Image image);

}  // namespace ov::ui
