/*
 * Loads the system's font faces and bakes them into ImGui's atlas at fixed sizes for each family.
 * Each family has a chain of faces, in which later ones supply glyphs that earlier ones lack. The
 * file bytes live in the UI context and the atlas only borrows them, so install_fonts clears the
 * atlas before replacing them and builds it after the last font is added.
 */
#include "theme/fonts.h"

#include <imgui.h>
#include <imgui_freetype.h>

#include <array>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace ov {
namespace {

// Each size adds another set of glyphs to the atlas. Size 14 is also the one install_fonts
// requests for the default font.
constexpr float kProportional[] = {9.5f, 10, 10.5f, 11, 11.5f, 12, 12.5f, 13, 13.5f, 14, 14.5f,
                                   15, 16, 17, 18, 19, 20, 22, 24, 28, 32, 40};
constexpr float kBold[] = {10, 11, 12, 12.5f, 13, 13.5f, 14, 14.5f, 15, 16, 17,
                           18, 19, 20, 22, 24, 28, 32, 40, 50};
constexpr float kMonospace[] = {9.5f, 10, 10.5f, 11, 11.5f, 12, 12.5f, 13, 13.5f, 14};

// Latin-1 (Spanish included) and the symbols the views draw:
// – — ‘ ’ “ ” • … ‹ › ← ↑ → ↓ ↗ ▶ ✓ and the replacement character.
constexpr ImWchar kRanges[] = {
    0x0020, 0x00FF, 0x2013, 0x2014, 0x2018, 0x201D, 0x2022, 0x2022, 0x2026, 0x2026,
    0x2039, 0x203A, 0x2190, 0x2193, 0x2197, 0x2197, 0x25B6, 0x25B6, 0x2713, 0x2713,
    0xFFFD, 0xFFFD, 0,
};

// An absent face is no error; the chains are built without it.
struct Faces {
    std::optional<std::string> regular, bold, mono, symbols;
};

std::optional<std::string> read(const platform::fs::path& path) {
    auto bytes = platform::read_file(path);
    // An empty file counts as missing, so no face without data reaches the atlas.
    if (!bytes || bytes->empty()) return std::nullopt;
    return std::move(*bytes);
}

Faces load_faces() {
    Faces faces;
#ifdef _WIN32
    const std::string windir = platform::env("WINDIR").value_or("C:\\Windows");
    // Going through u8string makes the path read the bytes as UTF-8; a plain string would be read
    // in the system's code page.
    const platform::fs::path dir = platform::fs::path(std::u8string(windir.begin(), windir.end())) / "Fonts";
    faces.regular = read(dir / "segoeui.ttf");
    faces.bold = read(dir / "seguisb.ttf");
    if (!faces.bold) faces.bold = read(dir / "segoeuib.ttf");
    faces.mono = read(dir / "consola.ttf");
    faces.symbols = read(dir / "seguisym.ttf");
#else
    const platform::FontFiles files = platform::find_fonts();
    const auto load = [](const std::optional<platform::fs::path>& p) {
        return p ? read(*p) : std::nullopt;
    };
    faces.regular = load(files.regular);
    faces.bold = load(files.bold);
    faces.mono = load(files.mono);
    faces.symbols = load(files.symbols);
#endif
    return faces;
}

// Borrows both pointers: the bytes must stay in place until the atlas no longer uses them.
struct Face {
    const std::string* bytes;
    const char* name;
};

// Adds `chain` as one font of `size`: the first face, the others merged in
// for the glyphs it lacks. An empty chain uses ImGui's own face.
ImFont* add_font(ImFontAtlas* atlas, const std::vector<Face>& chain, float size) {
    ImFont* font = nullptr;
    ImFontConfig config;
    // The bytes belong to strings in the UI context; with ownership the atlas would try to free
    // them itself.
    config.FontDataOwnedByAtlas = false;
    config.SizePixels = size;
    for (const Face& face : chain) {
        std::snprintf(config.Name, sizeof config.Name, "%s %.1f", face.name, double(size));
        font = atlas->AddFontFromMemoryTTF(const_cast<char*>(face.bytes->data()), int(face.bytes->size()),
                                           size, &config, kRanges);
        // Set after the first face, so that one creates the font and the following ones merge into
        // it.
        config.MergeMode = true;
    }
    if (!font) {
        // Uses a fresh config, since the one above says the atlas does not own its data.
        ImFontConfig fallback;
        fallback.SizePixels = size;
        font = atlas->AddFontDefault(&fallback);
    }
    return font;
}

}  // namespace

std::span<const float> baked_sizes(ui::Family family) {
    switch (family) {
    case ui::Family::Proportional: return kProportional;
    case ui::Family::Bold: return kBold;
    case ui::Family::Monospace: return kMonospace;
    }
    return {};
}

void install_fonts() {
    ui::Context& ctx = ui::context();
    ImGuiIO& io = ImGui::GetIO();
    ImFontAtlas* atlas = io.Fonts;
    // Comes before font_data is cleared, because the atlas still points into the old strings. It
    // also destroys the fonts that the lists in ctx.fonts refer to, so those are emptied too.
    atlas->Clear();
    atlas->FontBuilderIO = ImGuiFreeType::GetBuilderForFreeType();
    atlas->FontBuilderFlags = ImGuiFreeTypeBuilderFlags_LightHinting;
    for (auto& list : ctx.fonts) list.clear();

    Faces faces = load_faces();
    ctx.font_data.clear();
    // The chains keep pointers to the elements, which a reallocation would invalidate. Four
    // matches the calls to keep below; another face needs a larger reserve.
    ctx.font_data.reserve(4);
    const auto keep = [&](std::optional<std::string>& bytes, const char* name, std::vector<Face>& chain) {
        if (!bytes) return;
        ctx.font_data.push_back(std::move(*bytes));
        // Moving out the string leaves the optional engaged, so it is reset explicitly.
        bytes.reset();
        chain.push_back({&ctx.font_data.back(), name});
    };
    std::vector<Face> regular, bold, mono, symbols;
    keep(faces.regular, "ui-regular", regular);
    keep(faces.bold, "ui-bold", bold);
    keep(faces.mono, "ui-mono", mono);
    keep(faces.symbols, "ui-symbols", symbols);

    const auto chain = [&](std::initializer_list<const std::vector<Face>*> parts) {
        std::vector<Face> out;
        // A missing face contributes an empty vector. Without a bold file, the Bold chain starts
        // with the regular face; with no files at all, it is empty and add_font falls back to
        // ImGui's face.
        for (const auto* part : parts) out.insert(out.end(), part->begin(), part->end());
        return out;
    };
    // Indexed below by the numeric value of ui::Family, so the entries must keep that
    // enumeration's order.
    const std::array<std::vector<Face>, 3> chains = {
        chain({&regular, &symbols}),         // Proportional
        chain({&mono, &symbols}),            // Monospace
        chain({&bold, &regular, &symbols}),  // Bold falls back to the regular face
    };
    for (const ui::Family family : {ui::Family::Proportional, ui::Family::Monospace, ui::Family::Bold}) {
        const auto index = static_cast<std::size_t>(family);
        for (const float size : baked_sizes(family))
            ctx.fonts[index].push_back({size, add_font(atlas, chains[index], size)});
    }
    // Rasterizes what was added, so every add_font call must come before it.
    atlas->Build();
    io.FontDefault = ui::font(ui::Family::Proportional, 14).font;
}

}  // namespace ov
