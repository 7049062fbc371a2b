/*
 * Converts between PNG bytes and RGBA pixels through stb, and turns a premultiplied window picture
 * into an opaque one for saving. A picture is encoded completely in memory before the target path
 * is touched, so a failed encode leaves an existing file alone. The colour conversion stays in
 * doubles on linear light and rounds to bytes only at the end.
 */
#include "ui/image.h"

#include <stb_image.h>
#include <stb_image_write.h>

#include <array>
#include <cmath>
#include <memory>

#include "platform/files.h"

namespace ov::ui {
namespace {

struct StbiFree {
    void operator()(unsigned char* p) const { stbi_image_free(p); }
};

double srgb_to_linear(double v) { return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); }

double linear_to_srgb(double v) { return v <= 0.0031308 ? v * 12.92 : 1.055 * std::pow(v, 1.0 / 2.4) - 0.055; }

// A channel byte has only 256 values, so the costly power is computed once for each on first use
// and looked up afterwards.
const std::array<double, 256>& linear_table() {
    static const std::array<double, 256> table = [] {
        std::array<double, 256> t{};
        for (int i = 0; i < 256; ++i) t[i] = srgb_to_linear(i / 255.0);
        return t;
    }();
    return table;
}

// Clamps as well as rounds, since dividing by a small alpha can push a channel past 1: 1.2 gives
// 306, stored as 255.
std::uint8_t to_byte(double unit) {
    const double v = std::round(unit * 255.0);
    return v <= 0 ? 0 : v >= 255 ? 255 : static_cast<std::uint8_t>(v);
}

}  // namespace

Result<Image> decode_png(std::span<const std::uint8_t> bytes) {
    int w = 0, h = 0, channels = 0;
    if (!stbi_info_from_memory(bytes.data(), static_cast<int>(bytes.size()), &w, &h, &channels))
        return Error{stbi_failure_reason() ? stbi_failure_reason() : "not an image"};
    if (channels != 3 && channels != 4) return Error{"unsupported pixel format"};
    // stb expands RGB to RGBA with an opaque alpha.
    std::unique_ptr<unsigned char, StbiFree> pixels(
        stbi_load_from_memory(bytes.data(), static_cast<int>(bytes.size()), &w, &h, &channels, 4));
    if (!pixels) return Error{stbi_failure_reason() ? stbi_failure_reason() : "decode failed"};
    Image image{w, h, {}};
    image.rgba.assign(pixels.get(), pixels.get() + std::size_t(w) * std::size_t(h) * 4);
    return image;
}

Result<std::string> encode_png(const Image& image) {
    // stb trusts the dimensions it is given and would read past a shorter buffer: a 2 × 3 picture
    // needs exactly 24 bytes.
    if (image.width <= 0 || image.height <= 0 ||
        image.rgba.size() != std::size_t(image.width) * std::size_t(image.height) * 4)
        return Error{"invalid image"};
    std::string out;
    const auto sink = [](void* context, void* data, int size) {
        static_cast<std::string*>(context)->append(static_cast<const char*>(data), std::size_t(size));
    };
    if (!stbi_write_png_to_func(sink, &out, image.width, image.height, 4, image.rgba.data(), image.width * 4))
        return Error{"could not encode PNG"};
    return out;
}

Status write_png(const std::filesystem::path& path, const Image& image) {
    auto bytes = encode_png(image);
    if (!bytes) return Error{bytes.error()};
    // Whole or not at all: a picture cut short by a kill would still open as a PNG.
    return platform::replace_file(path, *bytes);
}

Image unpremultiply(Image image) {
    const auto& linear = linear_table();
    for (std::size_t i = 0; i + 3 < image.rgba.size(); i += 4) {
        std::uint8_t* px = &image.rgba[i];
        const double a = px[3] / 255.0;
        if (a > 0) {
            // Byte 128 at alpha 128 is about 0.216 in linear light, 0.430 after the division, and
            // 175 once encoded again.
            for (int c = 0; c < 3; ++c) px[c] = to_byte(linear_to_srgb(linear[px[c]] / a));
        }
        px[3] = 255;
    }
    return image;
}

}  // namespace ov::ui
