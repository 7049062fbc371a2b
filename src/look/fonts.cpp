#include "look/fonts.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include <imgui.h>
#include <imgui_freetype.h>

#include <array>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "base/fingerprint.h"
#include "look/font_cache.h"
#include "platform/files.h"
#include "platform/font_files.h"

namespace ov {
namespace {

constexpr float kProportional[] = {9.5f, 10, 10.5f, 11, 11.5f, 12, 12.5f, 13, 13.5f, 14, 14.5f,
                                   15,   16, 17,    18, 19,    20, 22,    24, 28,    32, 40};
constexpr float kBold[] = {10, 11, 12, 12.5f, 13, 13.5f, 14, 14.5f, 15, 16, 17, 18, 19, 20, 22, 24, 28, 32, 40, 50};
constexpr float kMonospace[] = {9.5f, 10, 10.5f, 11, 11.5f, 12, 12.5f, 13, 13.5f, 14};

// Latin-1 (Spanish included) and the symbols the views draw:
// – — ‘ ’ “ ” • … ‹ › ← ↑ → ↓ ↗ ▶ ✓. Each font keeps a lookup table up to its
// highest code point, so the replacement character (U+FFFD) is left out: it would
// grow every table sixfold; a character no font has draws as "?".
constexpr ImWchar kRanges[] = {
    0x0020, 0x00FF, 0x2013, 0x2014, 0x2018, 0x201D, 0x2022, 0x2022, 0x2026, 0x2026, 0x2039,
    0x203A, 0x2190, 0x2193, 0x2197, 0x2197, 0x25B6, 0x25B6, 0x2713, 0x2713, 0,
};

std::optional<std::string> read(const platform::fs::path& path) {
    auto bytes = platform::read_file(path);
    if (!bytes || bytes->empty()) return std::nullopt;
    return std::move(*bytes);
}

FontFaces load_faces(const platform::FontFiles& files) {
    const auto load = [](const std::optional<platform::fs::path>& p) { return p ? read(*p) : std::nullopt; };
    return {load(files.regular), load(files.bold), load(files.mono), load(files.symbols)};
}

// Which face files there are and which version of each: a cached atlas is taken
// for them without reading them.
std::uint64_t faces_id(const platform::FontFiles& files) {
    Fingerprint f;
    for (const std::optional<platform::fs::path>* file : {&files.regular, &files.bold, &files.mono, &files.symbols}) {
        const std::string name = *file ? platform::path_to_utf8(**file) : std::string();
        f.add(name.data(), name.size());
        const auto stamp = *file ? platform::file_stamp(**file) : std::nullopt;
        f.add(stamp ? stamp->size : 0);
        f.add(stamp ? stamp->changed : 0);
    }
    return f.value();
}

// The faces the system names now, their bytes for a bake, and the id they go by.
void read_faces(ReadFonts& read) {
    read.files = platform::find_fonts();
    read.faces_id = faces_id(read.files);
    read.faces = load_faces(read.files);
}

struct Face {
    const std::string* bytes;
    const char* name;
};

// Adds `chain` as one font of `size` points baked at `scale` pixels per point:
// the first face, the others merged in for the glyphs it lacks. An empty chain
// uses ImGui's own face.
ImFont* add_font(ImFontAtlas* atlas, const std::vector<Face>& chain, float size, float scale) {
    const float pixels = size * scale;
    ImFont* font = nullptr;
    ImFontConfig config;
    config.SizePixels = pixels;
    for (const Face& face : chain) {
        std::snprintf(config.Name, sizeof config.Name, "%s %.1f", face.name, double(size));
        font = atlas->AddFontFromMemoryTTF(const_cast<char*>(face.bytes->data()), int(face.bytes->size()), pixels,
                                           &config, kRanges);
        // Every size shares the one copy of the file in the context. Handed over as
        // not owned, the atlas would copy it for each of them.
        atlas->ConfigData.back().FontDataOwnedByAtlas = false;
        config.MergeMode = true;
    }
    if (!font) {
        ImFontConfig fallback;
        fallback.SizePixels = pixels;
        font = atlas->AddFontDefault(&fallback);
    }
    // ImGui's own widgets size text by FontSize * Scale: back to points.
    font->Scale = 1.0f / scale;
    return font;
}

using Chains = std::array<std::vector<Face>, 3>;  // by ui::Family
using Baked = std::array<std::vector<ui::BakedFont>, 3>;

// Adds every size of every family, built later with the atlas.
Baked add_families(ImFontAtlas* atlas, const Chains& chains, float scale) {
    atlas->FontBuilderIO = ImGuiFreeType::GetBuilderForFreeType();
    atlas->FontBuilderFlags = ImGuiFreeTypeBuilderFlags_LightHinting;
    // Rows as tall as the glyphs need: at high scales a power-of-two height
    // would nearly double the texture.
    atlas->Flags |= ImFontAtlasFlags_NoPowerOfTwoHeight;
    Baked baked;
    for (const ui::Family family : {ui::Family::Proportional, ui::Family::Monospace, ui::Family::Bold}) {
        const auto index = static_cast<std::size_t>(family);
        for (const float size : baked_sizes(family))
            baked[index].push_back({size, add_font(atlas, chains[index], size, scale)});
    }
    return baked;
}

// The builder rounds every advance to a whole pixel of the size it bakes, so
// text would measure a few percent differently at each scale and wrap or elide
// elsewhere. The scaled faces take the advances of the faces baked at one pixel
// per point: text lays out to the same points at every scale and only its
// glyphs get sharper.
void use_unscaled_advances(const Baked& scaled, const Chains& chains, float scale) {
    ImFontAtlas reference;
    const Baked unscaled = add_families(&reference, chains, 1);
    reference.Build();
    for (std::size_t family = 0; family < scaled.size(); ++family) {
        for (std::size_t i = 0; i < scaled[family].size(); ++i) {
            ImFont* font = scaled[family][i].font;
            const ImFont* model = unscaled[family][i].font;
            for (ImFontGlyph& glyph : font->Glyphs)
                if (const ImFontGlyph* m = model->FindGlyphNoFallback(ImWchar(glyph.Codepoint)))
                    glyph.AdvanceX = m->AdvanceX * scale;
            font->BuildLookupTable();
        }
    }
}

// What the baked atlas depends on: the face files, the sizes and ranges, the scale,
// and the toolkit and rasteriser that bake it.
std::uint64_t atlas_key(std::uint64_t faces, float scale) {
    Fingerprint f;
    f.add(faces);
    f.add(kProportional);
    f.add(kBold);
    f.add(kMonospace);
    f.add(kRanges);
    const int versions[] = {IMGUI_VERSION_NUM, FREETYPE_MAJOR,           FREETYPE_MINOR,
                            FREETYPE_PATCH,    int(sizeof(ImFontGlyph)), int(sizeof(ImWchar))};
    f.add(versions);
    f.add(scale);
    return f.value();
}

std::size_t font_count() {
    return baked_sizes(ui::Family::Proportional).size() + baked_sizes(ui::Family::Monospace).size() +
           baked_sizes(ui::Family::Bold).size();
}

// The fonts of an atlas read from the cache, by family in the order they were added.
Baked families_of(const ImFontAtlas& atlas) {
    Baked baked;
    int next = 0;
    for (const ui::Family family : {ui::Family::Proportional, ui::Family::Monospace, ui::Family::Bold})
        for (const float size : baked_sizes(family))
            baked[static_cast<std::size_t>(family)].push_back({size, atlas.Fonts[next++]});
    return baked;
}

// A cache that cannot be written is baked again at the next start.
void save_cache(const platform::fs::path& path, const std::string& bytes) { (void)platform::replace_file(path, bytes); }

}  // namespace

const ImWchar* baked_ranges() { return kRanges; }

std::span<const float> baked_sizes(ui::Family family) {
    switch (family) {
        case ui::Family::Proportional: return kProportional;
        case ui::Family::Bold: return kBold;
        case ui::Family::Monospace: return kMonospace;
    }
    return {};
}

void AtlasDelete::operator()(ImFontAtlas* atlas) const { IM_DELETE(atlas); }

namespace {

// The cached atlas when it was baked from `files` as they are now on disk.
bool read_atlas(const std::string& bytes, const AtlasHead& head, const platform::FontFiles& files, ReadFonts& out) {
    const std::uint64_t id = faces_id(files);
    std::unique_ptr<ImFontAtlas, AtlasDelete> atlas(IM_NEW(ImFontAtlas)());
    if (!atlas_from_bytes(bytes, atlas_key(id, head.scale), font_count(), kRanges, *atlas)) return false;
    out.files = files;
    out.faces_id = id;
    out.atlas = std::move(atlas);
    out.scale = head.scale;
    return true;
}

ReadFonts read_fonts(const std::optional<FontCache>& cache, bool trust_cached_faces) {
    ReadFonts out;
    const std::optional<std::string> bytes = cache ? read(cache->path) : std::nullopt;
    const std::optional<AtlasHead> head = bytes ? atlas_head(*bytes) : std::nullopt;
    // Asking the system for its faces (fontconfig reads its whole configuration)
    // costs a start more than reading the atlas: the faces the cache names are
    // taken while their files are unchanged, and the system is asked later.
    if (head && trust_cached_faces && read_atlas(*bytes, *head, head->faces, out)) {
        out.unconfirmed = true;
        return out;
    }
    const platform::FontFiles files = platform::find_fonts();
    if (head && read_atlas(*bytes, *head, files, out)) return out;
    out.files = files;
    out.faces_id = faces_id(files);
    out.faces = load_faces(files);  // to bake
    return out;
}

}  // namespace

ReadFonts read_fonts(const std::optional<FontCache>& cache) { return read_fonts(cache, false); }

ReadFonts read_cached_fonts(const std::optional<FontCache>& cache) { return read_fonts(cache, true); }

bool faces_changed(std::uint64_t faces) { return faces_id(platform::find_fonts()) != faces; }

void install_fonts(ReadFonts read, const std::optional<FontCache>& cache) {
    install_fonts(std::move(read), ImGui::GetIO().DisplayFramebufferScale.x, cache);
}

void install_fonts(float scale, const std::optional<FontCache>& cache) {
    install_fonts(read_fonts(cache), scale, cache);
}

void install_fonts(ReadFonts read, float scale, const std::optional<FontCache>& cache) {
    if (!(scale > 0)) scale = 1;
    ui::Context& ctx = ui::context();
    ImGuiIO& io = ImGui::GetIO();
    if (read.atlas && read.scale == scale) {
        // The context's own atlas gives way to the one read, which it owns from now on.
        IM_DELETE(io.Fonts);
        io.Fonts = read.atlas.release();
        ctx.fonts = families_of(*io.Fonts);
        io.FontDefault = ui::font(ui::Family::Proportional, 14).font;
        return;
    }

    ImFontAtlas* atlas = io.Fonts;
    atlas->Clear();
    // The files are read only while the atlas is built.
    if (!read.faces) read_faces(read);
    const FontFaces& faces = *read.faces;
    const auto keep = [](const std::optional<std::string>& bytes, const char* name, std::vector<Face>& chain) {
        if (bytes) chain.push_back({&*bytes, name});
    };
    std::vector<Face> regular, bold, mono, symbols;
    keep(faces.regular, "ui-regular", regular);
    keep(faces.bold, "ui-bold", bold);
    keep(faces.mono, "ui-mono", mono);
    keep(faces.symbols, "ui-symbols", symbols);

    const auto chain = [&](std::initializer_list<const std::vector<Face>*> parts) {
        std::vector<Face> out;
        for (const auto* part : parts) out.insert(out.end(), part->begin(), part->end());
        return out;
    };
    const Chains chains = {
        chain({&regular, &symbols}),         // Proportional
        chain({&mono, &symbols}),            // Monospace
        chain({&bold, &regular, &symbols}),  // Bold falls back to the regular face
    };
    ctx.fonts = add_families(atlas, chains, scale);
    atlas->Build();
    if (scale != 1) use_unscaled_advances(ctx.fonts, chains, scale);
    // The glyphs are in the texture data now; the atlas forgets the files.
    atlas->ClearInputData();
    // A cache that cannot be written only costs the next start its time.
    if (cache && cache->write && atlas->TexPixelsAlpha8)
        save_cache(cache->path, atlas_to_bytes(*atlas, atlas_key(read.faces_id, scale), scale, read.files));
    io.FontDefault = ui::font(ui::Family::Proportional, 14).font;
}

}  // namespace ov
