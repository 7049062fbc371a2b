// The source tree's layers, as docs/architecture.md draws them: a file includes its
// own layer and the layers below it that its layer uses, only the platform layer
// includes the operating system, and only the layers that draw include the
// toolkit's libraries. A new folder must be given its layer here.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>
#include <regex>
#include <string>
#include <string_view>
#include <vector>

namespace ov {
namespace {

namespace fs = std::filesystem;

// A layer is the folder below src/ named after it, with everything under it.
struct Layer {
    std::string_view name;
    std::vector<std::string_view> uses;  // the layers below it that it may include
    bool draws = false;                  // may include ImGui, SDL and OpenGL
};

// Lowest first: a layer uses only layers listed before it.
const std::vector<Layer>& layers() {
    static const std::vector<Layer> all = {
        {"platform", {}},
        {"base", {"platform"}},
        {"store", {"platform", "base"}},
        {"catalog", {"platform", "base", "store"}},
        {"i18n", {"platform", "base", "store", "catalog"}},
        {"jobs", {"platform", "base", "store", "catalog", "i18n"}},
        {"engine", {"platform", "base", "store", "catalog", "i18n", "jobs"}},
        {"ui", {"platform", "base"}, true},
        {"look", {"platform", "base", "store", "catalog", "i18n", "ui"}, true},
        {"views", {"platform", "base", "store", "catalog", "i18n", "jobs", "engine", "ui", "look"}, true},
        {"main", {"platform", "base", "store", "catalog", "i18n", "jobs", "engine", "ui", "look", "views"}, true},
    };
    return all;
}

// The layer of a path below src/, if any: the one named by its first folder.
std::optional<std::size_t> layer_of(std::string_view path) {
    const std::size_t slash = path.find('/');
    if (slash == std::string_view::npos) return std::nullopt;
    const std::string_view folder = path.substr(0, slash);
    for (std::size_t i = 0; i < layers().size(); ++i)
        if (layers()[i].name == folder) return i;
    return std::nullopt;
}

std::string_view name_of(std::size_t layer) { return layers()[layer].name; }

bool may_include(std::size_t from, std::size_t to) {
    const auto& uses = layers()[from].uses;
    return from == to || std::find(uses.begin(), uses.end(), name_of(to)) != uses.end();
}

// Headers of the operating system and of the libraries the platform layer wraps.
bool is_system_header(std::string_view header) {
    static const std::regex os(
        R"(^(windows\.h|shellapi\.h|shlobj\.h|shobjidl\.h|objbase\.h|knownfolders\.h|bcrypt\.h|unistd\.h|poll\.h|)"
        R"(fcntl\.h|spawn\.h|signal\.h|pwd\.h|dlfcn\.h|sys/.*|systemd/.*|unicode/.*|openssl/.*|fontconfig/.*)$)",
        std::regex::icase);
    return std::regex_match(std::string(header), os);
}

// Headers of the window and drawing libraries.
bool is_toolkit_header(std::string_view header) {
    static const std::regex toolkit(R"(^(imgui.*|backends/.*|SDL.*|GL/.*|stb_.*|ft2build\.h|freetype/.*)$)");
    return std::regex_match(std::string(header), toolkit);
}

struct Include {
    std::string from;  // below src/
    int line = 0;
    std::string header;
    bool quoted = false;
};

// The sources below `src`, as paths below it.
std::vector<std::string> sources_in(const fs::path& src) {
    std::vector<std::string> found;
    for (const auto& entry : fs::recursive_directory_iterator(src)) {
        const std::string ext = entry.path().extension().string();
        if (entry.is_regular_file() && (ext == ".h" || ext == ".cpp"))
            found.push_back(fs::relative(entry.path(), src).generic_string());
    }
    std::sort(found.begin(), found.end());
    return found;
}

std::vector<Include> includes_of(const fs::path& src, const std::vector<std::string>& sources) {
    static const std::regex include(R"(^\s*#\s*include\s*([<"])([^>"]+)[>"])");
    std::vector<Include> found;
    for (const std::string& from : sources) {
        std::ifstream file(src / from);
        std::string line;
        int number = 0;
        while (std::getline(file, line)) {
            ++number;
            std::smatch m;
            if (std::regex_search(line, m, include)) found.push_back({from, number, m[2], m[1] == "\""});
        }
    }
    return found;
}

TEST(Layers, TheTableIsOrderedAndAFileIsInTheLayerOfItsFolder) {
    for (std::size_t i = 0; i < layers().size(); ++i)
        for (std::string_view used : layers()[i].uses) {
            const auto below = std::find_if(layers().begin(), layers().begin() + std::ptrdiff_t(i),
                                            [&](const Layer& l) { return l.name == used; });
            EXPECT_NE(below, layers().begin() + std::ptrdiff_t(i)) << layers()[i].name << " uses " << used;
        }
    EXPECT_EQ(name_of(*layer_of("views/views.h")), "views");
    EXPECT_EQ(name_of(*layer_of("engine/launcher_app.h")), "engine");
    EXPECT_EQ(name_of(*layer_of("views/dialogs/modal.h")), "views");
    EXPECT_EQ(name_of(*layer_of("platform/posix/case_posix.cpp")), "platform");
    EXPECT_EQ(layer_of("apple/x.h"), std::nullopt);
}

TEST(Layers, EveryIncludeGoesToALayerItStandsOn) {
    const fs::path src = fs::path(SUITEOV_SOURCE_DIR) / "src";
    const std::vector<std::string> sources = sources_in(src);
    ASSERT_FALSE(sources.empty()) << src;
    std::vector<std::string> faults;
    for (const std::string& file : sources)
        if (!layer_of(file))
            faults.push_back(file + ": a folder with no layer; add it to the table here and to docs/architecture.md");
    for (const Include& inc : includes_of(src, sources)) {
        const std::string where = inc.from + ":" + std::to_string(inc.line) + ": ";
        const auto from = layer_of(inc.from);
        if (!from) continue;
        if (inc.quoted) {
            const auto to = layer_of(inc.header);
            if (!to) {
                faults.push_back(where + "\"" + inc.header + "\" is in no layer");
            } else if (!may_include(*from, *to)) {
                faults.push_back(where + std::string(name_of(*from)) + " includes \"" + inc.header + "\" of " +
                                 std::string(name_of(*to)) + ", which it does not stand on");
            }
            continue;
        }
        if (is_system_header(inc.header) && *from != 0)
            faults.push_back(where + "<" + inc.header + "> belongs behind the platform layer");
        if (is_toolkit_header(inc.header) && !layers()[*from].draws)
            faults.push_back(where + std::string(name_of(*from)) + " includes <" + inc.header +
                             ">; only ui, look, views and main draw");
    }
    std::string text;
    for (const std::string& f : faults) text += f + "\n";
    EXPECT_TRUE(faults.empty()) << text;
}

}  // namespace
}  // namespace ov
