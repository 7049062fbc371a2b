/*
 * Turns a built ImGui font atlas into one run of bytes and back, so that a bake can be skipped
 * when the stored key matches. The writer and the reader walk the same sequence: magic, scale,
 * face paths, key, font count, texture fields, then a header and raw glyph records per font, and
 * last the bitmap. Reading checks each value against fixed bounds before the atlas is marked
 * ready, and a failure at any point ends in clearing what was filled so far. The head can also be
 * read alone, which gives a caller the scale and faces it needs to work out the key.
 */
#include "look/font_cache.h"

#include <imgui_internal.h>

#include <cmath>
#include <cstring>
#include <type_traits>
#include <vector>

#include "platform/files.h"
#include "platform/font_files.h"

namespace ov {
namespace {

// Raised whenever the layout below changes.
constexpr char kMagic[8] = {'O', 'V', 'A', 'T', 'L', 'A', 'S', '4'};
// Caps the bitmap allocation: at 16384 each way, one byte per pixel, it is at most 268,435,456
// bytes.
constexpr int kMaxTextureSide = 16384;
constexpr std::uint32_t kMaxGlyphs = 1 << 16;
constexpr std::uint32_t kMaxPathBytes = 1 << 15;

class Writer {
public:
    template <class T>
    void put(const T& value) {
        // Values go out as their bytes in memory, so a type that owns heap data, such as
        // std::string, must not compile here.
        static_assert(std::is_trivially_copyable_v<T>);
        bytes_.append(reinterpret_cast<const char*>(&value), sizeof value);
    }
    void put_bytes(const void* data, std::size_t size) { bytes_.append(static_cast<const char*>(data), size); }
    std::string take() { return std::move(bytes_); }

private:
    std::string bytes_;
};

// Reads in sequence from bytes it does not own, which must outlive it. A failed read leaves the
// position where it was.
class Reader {
public:
    explicit Reader(std::string_view bytes) : bytes_(bytes) {}
    template <class T>
    bool get(T& value) {
        static_assert(std::is_trivially_copyable_v<T>);
        return get_bytes(&value, sizeof value);
    }
    bool get_bytes(void* out, std::size_t size) {
        // Compares with what is left instead of adding to `at_`, which could wrap for a huge size.
        // With 10 bytes and `at_` at 8, 2 are left, so a request for 4 fails.
        if (bytes_.size() - at_ < size) return false;
        std::memcpy(out, bytes_.data() + at_, size);
        at_ += size;
        return true;
    }
    bool done() const { return at_ == bytes_.size(); }

private:
    std::string_view bytes_;
    std::size_t at_ = 0;
};

// The fields each font keeps after the build; the lookup tables are made again.
struct FontHeader {
    float font_size;
    float scale;
    float ascent;
    float descent;
    ImWchar fallback_char;
    ImWchar ellipsis_char;
    ImWchar dot_char;
    std::uint32_t glyphs;
};

// Bounds of what a bake can give: pixel sizes of a few points to a few hundred at any
// display scale, and glyph metrics within a few em of the origin. Values past them
// (an advance of 1e30, a size of 1e-30) would blank the text or overflow the toolkit's
// integer conversions.
constexpr float kMinFontPixels = 1;
constexpr float kMaxFontPixels = 1024;
constexpr float kMinScale = 1.0f / 64;
constexpr float kMaxScale = 64;
constexpr float kMaxEms = 8;

bool within(float value, float low, float high) { return std::isfinite(value) && value >= low && value <= high; }

bool sane(const FontHeader& h) {
    if (!within(h.font_size, kMinFontPixels, kMaxFontPixels) || !within(h.scale, kMinScale, kMaxScale)) return false;
    // Metrics are in pixels, so the bound grows with the font: a 20 pixel font allows -160 to 160.
    const float reach = kMaxEms * h.font_size;
    return within(h.ascent, -reach, reach) && within(h.descent, -reach, reach) && h.glyphs > 0 &&
           h.glyphs <= kMaxGlyphs;
}

bool in_ranges(unsigned codepoint, const ImWchar* ranges) {
    // The lookup table gives the tab the space's glyph.
    if (codepoint == '\t') return true;
    // Steps over pairs until one starts with 0. With {0x20, 0xFF, 0}, 0x41 is found, while 0x2013
    // reaches the terminator and is refused.
    for (; ranges[0]; ranges += 2)
        if (codepoint >= ranges[0] && codepoint <= ranges[1]) return true;
    return false;
}

bool sane(const ImFontGlyph& g, float font_size, const ImWchar* ranges) {
    const float reach = kMaxEms * font_size;
    for (const float f : {g.AdvanceX, g.X0, g.Y0, g.X1, g.Y1})
        if (!within(f, -reach, reach)) return false;
    // The glyph's rectangle lies on the texture, corners in order.
    for (const float uv : {g.U0, g.V0, g.U1, g.V1})
        if (!within(uv, 0, 1)) return false;
    // Equal corners pass, since a glyph with nothing to draw, such as a space, can have an empty
    // box.
    if (g.X0 > g.X1 || g.Y0 > g.Y1 || g.U0 > g.U1 || g.V0 > g.V1) return false;
    return in_ranges(g.Codepoint, ranges);
}

bool on_texture(ImVec2 uv) { return within(uv.x, 0, 1) && within(uv.y, 0, 1); }

// The order here is the order of the paths in the file, for writing and reading alike; changing it
// changes the layout.
constexpr std::optional<platform::fs::path> platform::FontFiles::*kFaces[] = {
    &platform::FontFiles::regular, &platform::FontFiles::bold, &platform::FontFiles::mono,
    &platform::FontFiles::symbols};

// A face's path in UTF-8 after its length; an absent face is an empty one.
void put_face(Writer& out, const std::optional<platform::fs::path>& face) {
    const std::string utf8 = face ? platform::path_to_utf8(*face) : std::string();
    out.put(std::uint32_t(utf8.size()));
    out.put_bytes(utf8.data(), utf8.size());
}

bool get_face(Reader& in, std::optional<platform::fs::path>& face) {
    std::uint32_t size = 0;
    // The size is checked before the string is allocated, so a damaged length cannot ask for
    // gigabytes.
    if (!in.get(size) || size > kMaxPathBytes) return false;
    std::string utf8(size, '\0');
    if (!in.get_bytes(utf8.data(), size)) return false;
    if (size > 0) face = platform::path_from_utf8(utf8);
    return true;
}

// The file's layout up to the key, whose own is raised with it.
std::optional<AtlasHead> read_head(Reader& in) {
    char magic[sizeof kMagic];
    AtlasHead head;
    if (!in.get(magic) || std::memcmp(magic, kMagic, sizeof kMagic) != 0) return std::nullopt;
    if (!in.get(head.scale) || !within(head.scale, kMinScale, kMaxScale)) return std::nullopt;
    for (const auto face : kFaces)
        if (!get_face(in, head.faces.*face)) return std::nullopt;
    return head;
}

bool read_atlas(Reader& in, std::uint64_t key, std::size_t fonts, const ImWchar* ranges, ImFontAtlas& atlas) {
    std::uint64_t stored_key = 0;
    std::uint32_t font_count = 0;
    // Read only to move past the head; whether the atlas fits is decided by the key that follows.
    if (!read_head(in)) return false;
    if (!in.get(stored_key) || stored_key != key) return false;
    // Callers hand out the fonts by position, so the count has to match exactly.
    if (!in.get(font_count) || font_count != fonts) return false;

    int width = 0, height = 0;
    ImFontAtlasFlags flags = 0;
    ImVec2 white;
    ImVec4 lines[IM_ARRAYSIZE(atlas.TexUvLines)];
    if (!in.get(flags) || !in.get(width) || !in.get(height) || !in.get(white) || !in.get(lines)) return false;
    if (width <= 0 || height <= 0 || width > kMaxTextureSide || height > kMaxTextureSide || !on_texture(white))
        return false;
    // Each entry holds two texture points, (x, y) and (z, w).
    for (const ImVec4& l : lines)
        if (!on_texture({l.x, l.y}) || !on_texture({l.z, l.w})) return false;

    for (std::uint32_t f = 0; f < font_count; ++f) {
        FontHeader header{};
        if (!in.get(header) || !sane(header)) return false;
        ImFont* font = IM_NEW(ImFont);
        // The atlas owns the font from here on, so each early return below leaves it for the
        // caller's Clear() to free.
        atlas.Fonts.push_back(font);
        font->ContainerAtlas = &atlas;
        font->FontSize = header.font_size;
        font->Scale = header.scale;
        font->Ascent = header.ascent;
        font->Descent = header.descent;
        font->FallbackChar = header.fallback_char;
        font->EllipsisChar = header.ellipsis_char;
        font->DotChar = header.dot_char;
        // The header check has limited the count to 65,536, so it fits an int and bounds the
        // allocation.
        font->Glyphs.resize(int(header.glyphs));
        if (!in.get_bytes(font->Glyphs.Data, sizeof(ImFontGlyph) * header.glyphs)) return false;
        for (const ImFontGlyph& g : font->Glyphs)
            if (!sane(g, header.font_size, ranges)) return false;
    }

    const std::size_t pixels = std::size_t(width) * std::size_t(height);
    // Allocated with ImGui's allocator because the atlas frees it with the same one, and stored
    // before the read so that a short file does not leak it.
    atlas.TexPixelsAlpha8 = static_cast<unsigned char*>(IM_ALLOC(pixels));
    // Bytes left over after the bitmap also refuse the file.
    if (!in.get_bytes(atlas.TexPixelsAlpha8, pixels) || !in.done()) return false;
    atlas.Flags = flags;
    atlas.TexWidth = width;
    atlas.TexHeight = height;
    // Derived from the size instead of stored: a 512 × 256 texture gives 1/512 and 1/256.
    atlas.TexUvScale = ImVec2(1.0f / float(width), 1.0f / float(height));
    atlas.TexUvWhitePixel = white;
    std::memcpy(atlas.TexUvLines, lines, sizeof lines);
    atlas.TexReady = true;
    return true;
}

}  // namespace

// The order of these writes must match read_head and read_atlas step by step; when it changes,
// `kMagic` has to change too, or older files would be misread.
std::string atlas_to_bytes(const ImFontAtlas& atlas, std::uint64_t key, float scale, const platform::FontFiles& faces) {
    Writer out;
    out.put(kMagic);
    out.put(scale);
    for (const auto face : kFaces) put_face(out, faces.*face);
    out.put(key);
    out.put(std::uint32_t(atlas.Fonts.Size));
    out.put(atlas.Flags);
    out.put(atlas.TexWidth);
    out.put(atlas.TexHeight);
    out.put(atlas.TexUvWhitePixel);
    out.put(atlas.TexUvLines);
    for (const ImFont* font : atlas.Fonts) {
        const FontHeader header{
            font->FontSize,     font->Scale,        font->Ascent,  font->Descent,
            font->FallbackChar, font->EllipsisChar, font->DotChar, std::uint32_t(font->Glyphs.Size)};
        out.put(header);
        out.put_bytes(font->Glyphs.Data, sizeof(ImFontGlyph) * std::size_t(font->Glyphs.Size));
    }
    out.put_bytes(atlas.TexPixelsAlpha8, std::size_t(atlas.TexWidth) * std::size_t(atlas.TexHeight));
    return out.take();
}

// Stops before the key, so a result says nothing about whether the fonts and bitmap behind it are
// intact.
std::optional<AtlasHead> atlas_head(std::string_view bytes) {
    Reader in(bytes);
    return read_head(in);
}

bool atlas_from_bytes(std::string_view bytes, std::uint64_t key, std::size_t fonts, const ImWchar* ranges,
                      ImFontAtlas& atlas) {
    Reader in(bytes);
    if (read_atlas(in, key, fonts, ranges, atlas)) return true;
    // read_atlas may have added fonts or the bitmap before it failed; this frees them, so the
    // caller gets an empty atlas it can still bake into.
    atlas.Clear();
    return false;
}

}  // namespace ov
