#pragma once
// Catalogs written to hurt the launcher, for the core and the program tests: paths in
// ids and names, addresses that are not web pages, a huge field, many releases, deep
// nesting, and texts the reader must refuse.

#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace ov::test {

// A TOML basic string holding exactly `text` (valid UTF-8 or not: bytes pass through).
inline std::string toml_string(std::string_view text) {
    std::string out = "\"";
    for (const char c : text) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\u%04X", static_cast<unsigned>(static_cast<unsigned char>(c)));
            out += escape;
        } else {
            out += c;
        }
    }
    return out + "\"";
}

inline std::string repeat(std::string_view part, std::size_t times) {
    std::string out;
    out.reserve(part.size() * times);
    for (std::size_t i = 0; i < times; ++i) out += part;
    return out;
}

// ---- A hostile catalog that reads ---------------------------------------------------

struct HostileApp {
    std::string id;
    std::string name;
    std::string website;
    std::string download;  // of the one release, unless `extra` lists releases
    bool installs;         // the install job ends with a record, not a failure
    std::string extra;     // more TOML lines for the app block
};

constexpr std::size_t kHugeField = 10 * 1024 * 1024;
constexpr std::string_view kLorem = "Lorem ipsum dolor sit amet, ñandú ";
constexpr int kManyReleases = 10'000;

inline std::string many_releases() {
    std::string out = "releases = [\n";
    for (int i = kManyReleases; i > 0; --i) {
        const std::string v = "1.0." + std::to_string(i);
        out += "  { version = \"" + v + "\", date = \"2026-01-" + std::to_string(i % 40) +
               "\", size_mb = 1.5, notes = [\"n\"], download_url = \"https://dl.invalid/many-" + v + ".zip\" },\n";
    }
    return out + "]\n";
}

// `outside` is a folder of the test that the launcher has no business in: an absolute id
// or name pointing there lands, if anywhere, in the test's own folder, not on the real disk.
inline std::vector<HostileApp> hostile_apps(const std::filesystem::path& outside) {
    const std::string abs_inside = (outside / "abs").string();
    return {
        {"../../x", "../../x", "https://example.org/x", "https://dl.invalid/../../x.zip", true, ""},
        {"..\\..\\x", "..\\..\\x", "https://example.org/y", "https://dl.invalid/..\\..\\y.msi", true, ""},
        {"/abs", "/abs", "https://example.org/abs", "https://dl.invalid/abs.exe", true, ""},
        {abs_inside, abs_inside, "", "https://dl.invalid/" + abs_inside + ".zip", true, ""},
        {"C:\\x", "C:\\Windows\\x", "", "https://dl.invalid/C:\\x.zip", true, ""},
        {"con", "con", "", "https://dl.invalid/con.zip", true, ""},
        {"..", "..", "", "https://dl.invalid/..", true, ""},
        {"", ".", "", "https://dl.invalid/.", true, ""},
        {std::string("nul\0byte", 8), std::string("nul\0byte/..", 11), "", "https://dl.invalid/a\x01/b.zip", true, ""},
        {"file", "File address", "file:///etc/passwd", "file:///etc/passwd", false, ""},
        {"script", "Script address", "javascript:alert(1)", "javascript:alert(1)", false, ""},
        {"ftp", "FTP address", "ftp://example.org/x", "ftp://example.org/x.zip", false, ""},
        {"bare", "Bare path", "/usr/bin/xterm", "/usr/bin/xterm", false, ""},
        {"option", "Option-like address", "--help", "-o/tmp/x", false, ""},
        {"plain-http", "Plain http", "http://example.org", "http://dl.invalid/x.zip", false, ""},
        {"huge", "Huge tagline", "", "https://dl.invalid/huge.zip", true,
         "tagline = " + toml_string(repeat(kLorem, kHugeField / kLorem.size() + 1))},
        {"long", repeat("n", 64 * 1024), "", "https://dl.invalid/" + repeat("f", 64 * 1024) + ".zip", true, ""},
        {"many", "Many releases", "", "", true, many_releases()},
        {"nested", "Nested tables", "", "https://dl.invalid/nested.zip", true,
         "extra = " + repeat("[", 200) + repeat("]", 200) + "\nmore.a.b.c.d.e.f.g.h = { i = { j = { k = 1 } } }"},
    };
}

inline std::string catalog_text(const std::vector<HostileApp>& apps) {
    std::string text;
    for (const HostileApp& app : apps) {
        text += "[[apps]]\nid = " + toml_string(app.id) + "\nname = " + toml_string(app.name) + "\n";
        if (!app.website.empty()) text += "website = " + toml_string(app.website) + "\n";
        if (!app.download.empty())
            text += "releases = [{ version = \"1.0\", download_url = " + toml_string(app.download) + " }]\n";
        text += app.extra + "\n";
    }
    return text;
}

// ---- Catalogs that are refused ------------------------------------------------------

struct Refused {
    const char* what;
    std::string text;
};

inline std::vector<Refused> refused_catalogs() {
    const std::string app = "[[apps]]\nid = \"a\"\nname = ";
    return {
        {"header of 200,000 parts", "[" + repeat("a.", 200'000) + "a]\n"},
        {"dotted key of 200,000 parts", repeat("a.", 200'000) + "a = 1\n"},
        {"100,000 nested arrays", "x = " + repeat("[", 100'000) + repeat("]", 100'000) + "\n"},
        {"100,000 nested inline tables", "x = " + repeat("{a=", 100'000) + "1" + repeat("}", 100'000) + "\n"},
        {"inline tables of long dotted keys",
         "x = " + repeat("{a.a.a.a.a.a.a.a = ", 120) + "1" + repeat("}", 120) + "\n"},
        {"byte FF", app + "\"\xff\"\n"},
        {"overlong slash", app + "\"\xc0\xaf\"\n"},
        {"lone continuation byte", app + "\"\x80\"\n"},
        {"cut-off sequence", app + "\"\xe2\x82\"\n"},
        {"encoded surrogate", app + "\"\xed\xa0\x80\"\n"},
        {"above U+10FFFF", app + "\"\xf4\x90\x80\x80\"\n"},
        {"broken comment", "# \xff\n" + app + "\"b\"\n"},
        {"letters outside quotes", app + "\xc3\x84rger\n"},
    };
}

}  // namespace ov::test
