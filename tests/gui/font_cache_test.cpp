// The baked atlas kept between runs: read back as it was written, refused when
// damaged or made for other inputs, used by install_fonts in place of baking, and
// taken at start for the faces it names until the system names others.
#include "look/font_cache.h"

#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <functional>
#include <limits>
#include <optional>
#include <string>

#include "gui/harness.h"
#include "look/fonts.h"
#include "platform/files.h"
#include "platform/font_files.h"
#include "support/own_fonts.h"
#include "support/temp_dir.h"

namespace ov {
namespace {

constexpr std::uint64_t kKey = 0x5EED;
constexpr const char* kSample = "Orvane Heron — ñandú ✓ ▶ “quoted” …";

// Everything the atlas draws with: texture, white pixel, and per font the
// glyphs and the measure of a sample, with the lookup tables drawing builds.
void expect_same(ImFontAtlas& a, ImFontAtlas& b) {
    for (ImFontAtlas* atlas : {&a, &b})
        for (ImFont* font : atlas->Fonts)
            if (font->IndexLookup.empty()) font->BuildLookupTable();
    ASSERT_EQ(a.TexWidth, b.TexWidth);
    ASSERT_EQ(a.TexHeight, b.TexHeight);
    EXPECT_EQ(0, std::memcmp(a.TexPixelsAlpha8, b.TexPixelsAlpha8, std::size_t(a.TexWidth) * a.TexHeight));
    EXPECT_EQ(a.TexUvWhitePixel.x, b.TexUvWhitePixel.x);
    EXPECT_EQ(a.TexUvWhitePixel.y, b.TexUvWhitePixel.y);
    EXPECT_EQ(0, std::memcmp(a.TexUvLines, b.TexUvLines, sizeof a.TexUvLines));
    ASSERT_EQ(a.Fonts.Size, b.Fonts.Size);
    for (int f = 0; f < a.Fonts.Size; ++f) {
        const ImFont& x = *a.Fonts[f];
        const ImFont& y = *b.Fonts[f];
        ASSERT_EQ(x.Glyphs.Size, y.Glyphs.Size) << f;
        EXPECT_EQ(0, std::memcmp(x.Glyphs.Data, y.Glyphs.Data, sizeof(ImFontGlyph) * std::size_t(x.Glyphs.Size)));
        EXPECT_EQ(x.FontSize, y.FontSize);
        EXPECT_EQ(x.Scale, y.Scale);
        EXPECT_EQ(x.Ascent, y.Ascent);
        EXPECT_EQ(x.FallbackChar, y.FallbackChar);
        EXPECT_EQ(x.EllipsisChar, y.EllipsisChar);
        EXPECT_EQ(x.FallbackAdvanceX, y.FallbackAdvanceX);
        const ImVec2 p = x.CalcTextSizeA(x.FontSize, FLT_MAX, 0, kSample);
        const ImVec2 q = y.CalcTextSizeA(y.FontSize, FLT_MAX, 0, kSample);
        EXPECT_EQ(p.x, q.x) << f;
        EXPECT_EQ(p.y, q.y) << f;
    }
}

// The bytes of the atlas the shared test fonts were baked into, at `scale`.
struct Baked {
    test::FontContext fonts;
    std::string bytes;
    ImFontAtlas* atlas = nullptr;
    explicit Baked(float scale) : fonts(scale) {
        fonts.in([&] { atlas = ImGui::GetIO().Fonts; });
        bytes = atlas_to_bytes(*atlas, kKey, scale, {});
    }
};

TEST(FontCache, AnAtlasReadsBackAsItWasBaked) {
    for (const float scale : {1.0f, 2.0f}) {
        Baked baked(scale);
        ImFontAtlas read;
        ASSERT_TRUE(atlas_from_bytes(baked.bytes, kKey, std::size_t(baked.atlas->Fonts.Size), baked_ranges(), read))
            << scale;
        EXPECT_TRUE(read.IsBuilt());
        expect_same(*baked.atlas, read);
    }
}

TEST(FontCache, ADamagedOrForeignFileIsRefusedWholly) {
    Baked baked(1);
    const std::string& good = baked.bytes;
    const std::size_t fonts = std::size_t(baked.atlas->Fonts.Size);
    // Offsets into the layout: magic 8, scale 4, four faces (none: a length of 0 each),
    // key 8, font count 4, flags 4, width 4, height 4.
    constexpr std::size_t faces = 4 * 4;
    const auto at = [&](std::size_t offset, auto value) {
        std::string bytes = good;
        std::memcpy(bytes.data() + (offset < 12 ? offset : offset + faces), &value, sizeof value);
        return bytes;
    };
    // The first font's header: four floats, three characters, the glyph count.
    const std::size_t font_header = (16 + 3 * sizeof(ImWchar) + 3) / 4 * 4 + 4;
    // Without the faces, which `at` adds.
    const std::size_t first_glyph =
        8 + 4 + 8 + 4 + 4 + 4 + 4 + sizeof(ImVec2) + sizeof(baked.atlas->TexUvLines) + font_header;
    const std::size_t font_size = first_glyph - font_header;
    // Plain ASCII only: the baked Latin-1 letters lie outside.
    static constexpr ImWchar kAscii[] = {0x20, 0x7E, 0};
    struct Case {
        const char* what;
        std::string bytes;
        std::uint64_t key = kKey;
        std::size_t fonts;
        const ImWchar* ranges = baked_ranges();
    };
    const Case cases[] = {
        {"empty", "", kKey, fonts},
        {"other key", good, kKey + 1, fonts},
        {"other font count", good, kKey, fonts - 1},
        {"not an atlas", "OVATLAS1" + good.substr(8), kKey, fonts},
        {"scale NaN", at(8, std::numeric_limits<float>::quiet_NaN()), kKey, fonts},
        {"scale 0", at(8, 0.0f), kKey, fonts},
        {"cut in the header", good.substr(0, 30), kKey, fonts},
        {"cut in the glyphs", good.substr(0, faces + first_glyph + 10), kKey, fonts},
        {"a face's name longer than any path", good.substr(0, 14) + '\x01' + good.substr(15), kKey, fonts},
        {"cut in the pixels", good.substr(0, good.size() - 1), kKey, fonts},
        {"a byte too many", good + '\0', kKey, fonts},
        {"huge texture", at(28, 1 << 30), kKey, fonts},
        {"negative height", at(32, -5), kKey, fonts},
        {"glyph advance NaN", at(first_glyph + 4, std::numeric_limits<float>::quiet_NaN()), kKey, fonts},
        {"glyph off the texture", at(first_glyph + 24, 7.5f), kKey, fonts},
        {"no glyphs", at(first_glyph - 4, std::uint32_t{0}), kKey, fonts},
        {"too many glyphs", at(first_glyph - 4, std::uint32_t{0xFFFFFFFF}), kKey, fonts},
        // In range for a float, absurd for a bake.
        {"glyph advance 1e30", at(first_glyph + 4, 1e30f), kKey, fonts},
        {"glyph corner far away", at(first_glyph + 8, -5e30f), kKey, fonts},
        {"font size 1e-30", at(font_size, 1e-30f), kKey, fonts},
        {"font scale 1e30", at(font_size + 4, 1e30f), kKey, fonts},
        {"ascent 1e30", at(font_size + 8, 1e30f), kKey, fonts},
        {"white pixel off the texture", at(40, 2.0f), kKey, fonts},
        {"line texture off the texture", at(48, -1.0f), kKey, fonts},
        {"glyph rectangle inside out", at(first_glyph + 24, 1.0f), kKey, fonts},
        {"code points not asked for", good, kKey, fonts, kAscii},
    };
    for (const Case& c : cases) {
        ImFontAtlas atlas;
        EXPECT_FALSE(atlas_from_bytes(c.bytes, c.key, c.fonts, c.ranges, atlas)) << c.what;
        EXPECT_EQ(atlas.Fonts.Size, 0) << c.what;
        EXPECT_FALSE(atlas.IsBuilt()) << c.what;
    }
}

TEST(FontCache, InstallFontsBakesOnceAndThenReadsTheFile) {
    test::TempDir dir;
    const auto path = dir.path() / "fonts" / "atlas.cache";
    Baked plain(1);

    {  // No file yet: baked, then saved.
        test::FontContext first(1, FontCache{path});
        first.in([&] { expect_same(*plain.atlas, *ImGui::GetIO().Fonts); });
        ASSERT_TRUE(platform::path_exists(path));
    }
    // The next start reads the file: a mark put into it shows.
    std::string bytes = *platform::read_file(path);
    const std::optional<AtlasHead> head = atlas_head(bytes);
    ASSERT_TRUE(head);
    EXPECT_EQ(head->scale, 1.0f);
    EXPECT_EQ(head->faces.regular, platform::find_fonts().regular);
    ImFontAtlas marked;
    const std::uint64_t key = [&] {
        // After the magic, the scale and the faces' names, each after its length.
        std::size_t at = 12;
        for (int face = 0; face < 4; ++face) {
            std::uint32_t length = 0;
            std::memcpy(&length, bytes.data() + at, sizeof length);
            at += 4 + length;
        }
        std::uint64_t k = 0;
        std::memcpy(&k, bytes.data() + at, sizeof k);
        return k;
    }();
    ASSERT_TRUE(atlas_from_bytes(bytes, key, std::size_t(plain.atlas->Fonts.Size), baked_ranges(), marked));
    marked.Fonts[0]->Glyphs[0].AdvanceX += 1;
    ASSERT_TRUE(platform::write_file(path, atlas_to_bytes(marked, key, 1, head->faces)));
    {
        test::FontContext second(1, FontCache{path});
        second.in([&] {
            EXPECT_EQ(ImGui::GetIO().Fonts->Fonts[0]->Glyphs[0].AdvanceX,
                      plain.atlas->Fonts[0]->Glyphs[0].AdvanceX + 1);
            // Lookup tables only for the sizes in use: the default one so far, then each asked for.
            const auto with_tables = [] {
                int n = 0;
                for (const ImFont* font : ImGui::GetIO().Fonts->Fonts) n += font->IndexLookup.empty() ? 0 : 1;
                return n;
            };
            EXPECT_EQ(with_tables(), 1);
            const ui::FontId big = bold_font(40);
            EXPECT_EQ(with_tables(), 2);
            EXPECT_NE(big.font->FindGlyph(U'ñ'), nullptr);
        });
    }
    // Another scale is another key: baked anew, and the file made for it.
    {
        Baked two(2);
        test::FontContext other(2, FontCache{path});
        other.in([&] { expect_same(*two.atlas, *ImGui::GetIO().Fonts); });
        EXPECT_EQ(atlas_head(*platform::read_file(path))->scale, 2.0f);
    }
    // A damaged file is baked over; a picture run (no writing) leaves the file alone.
    ASSERT_TRUE(platform::write_file(path, "not an atlas"));
    {
        test::FontContext reader(1, FontCache{path, false});
        reader.in([&] { expect_same(*plain.atlas, *ImGui::GetIO().Fonts); });
        EXPECT_EQ(*platform::read_file(path), "not an atlas");
    }
    {
        test::FontContext writer(1, FontCache{path});
        writer.in([&] { expect_same(*plain.atlas, *ImGui::GetIO().Fonts); });
        EXPECT_GT(platform::read_file(path)->size(), 100'000u);
    }
}

bool same_faces(const platform::FontFiles& a, const platform::FontFiles& b) {
    return a.regular == b.regular && a.bold == b.bold && a.mono == b.mono && a.symbols == b.symbols;
}

TEST(FontCache, AStartTakesTheFacesTheCacheNamesUntilTheSystemNamesOthers) {
    test::TempDir dir;
    test::OwnFonts fonts(dir.path());
    if (const auto missing = fonts.set_up()) GTEST_SKIP() << *missing;
    const FontCache cache{dir.path() / "atlas.cache"};

    { test::FontContext first(1, cache); }  // baked and saved
    const ReadFonts read = read_cached_fonts(cache);
    ASSERT_TRUE(read.atlas);
    EXPECT_TRUE(read.unconfirmed);
    EXPECT_TRUE(same_faces(read.files, platform::find_fonts()));
    ASSERT_TRUE(read.files.mono);
    EXPECT_EQ(read.files.mono->parent_path(), fonts.folder());
    EXPECT_FALSE(faces_changed(read.faces_id));

    // A face comes that the system prefers: a start still takes the atlas on the
    // cache's word, and the question asked once the window shows says the faces are
    // not the system's any more.
    ASSERT_TRUE(fonts.install());
    EXPECT_TRUE(faces_changed(read.faces_id));
    EXPECT_TRUE(read_cached_fonts(cache).atlas);
    // Baked anew for the system's faces (what the window then does), the cache names them.
    { test::FontContext second(1, cache); }
    const ReadFonts renewed = read_cached_fonts(cache);
    ASSERT_TRUE(renewed.atlas);
    EXPECT_TRUE(same_faces(renewed.files, platform::find_fonts()));
    ASSERT_TRUE(renewed.files.regular);
    EXPECT_EQ(renewed.files.regular->parent_path(), fonts.folder());
    EXPECT_FALSE(faces_changed(renewed.faces_id));

    // A face the cache names changed on disk: the system is asked, and the faces are
    // read for a bake.
    const auto face = *renewed.files.regular;
    std::filesystem::last_write_time(face, std::filesystem::last_write_time(face) + std::chrono::hours(1));
    const ReadFonts changed = read_cached_fonts(cache);
    EXPECT_FALSE(changed.unconfirmed);
    EXPECT_FALSE(changed.atlas);
    ASSERT_TRUE(changed.faces);
    EXPECT_TRUE(changed.faces->regular);
}

}  // namespace
}  // namespace ov
