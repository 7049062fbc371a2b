#pragma once
// The system's faces taken from a folder of the test's own, for tests of what the
// launcher does when the system's choice of fonts changes.

#include <filesystem>
#include <optional>
#include <string>
#include <system_error>

#include "platform/files.h"
#include "platform/font_files.h"
#include "support/temp_dir.h"

namespace ov::test {

// Copies `file` to `to`; false when there is no such file.
inline bool copy_face(const std::filesystem::path& file, const std::filesystem::path& to) {
    std::error_code ec;
    return std::filesystem::copy_file(file, to, ec);
}

// The system's faces taken from a folder of the test's own (a name with accents and
// a space): through fontconfig on Linux, as the Windows folder's "Fonts" on Windows.
// First some faces, then `install` adds one the system then prefers.
class OwnFonts {
public:
    explicit OwnFonts(const std::filesystem::path& root) : root_(root / platform::path_from_utf8("José Núñez")) {}

#ifdef _WIN32
    // Wine has no Segoe UI: the faces beside the program stand in, the monospace one
    // copied into the folder as Consolas, and the proportional one comes later as Segoe UI.
    std::optional<std::string> set_up() {
        shipped_ = platform::find_fonts();
        if (!shipped_.regular || !shipped_.mono) return "no faces beside the test program";
        if (!platform::create_dirs(folder()) || !copy_face(*shipped_.mono, folder() / "consola.ttf"))
            return "the folder cannot be made";
        env_.emplace("WINDIR", root_);
        return std::nullopt;
    }
    std::filesystem::path folder() const { return root_ / "Fonts"; }
    bool install() { return copy_face(*shipped_.regular, folder() / "segoeui.ttf"); }

private:
    platform::FontFiles shipped_;
#else
    std::optional<std::string> set_up() {
        const std::filesystem::path dejavu = "/usr/share/fonts/truetype/dejavu";
        if (!platform::create_dirs(folder())) return "the folder cannot be made";
        for (const char* face : {"DejaVuSans.ttf", "DejaVuSans-Bold.ttf", "DejaVuSansMono.ttf"})
            if (!copy_face(dejavu / face, folder() / face)) return "the DejaVu fonts are not installed";
        const auto config = root_ / "fonts.conf";
        if (!platform::write_file(config, "<?xml version=\"1.0\"?>\n<fontconfig><dir>" +
                                              platform::path_to_utf8(folder()) + "</dir></fontconfig>\n"))
            return "the configuration cannot be written";
        env_.emplace("FONTCONFIG_FILE", config);
        return std::nullopt;
    }
    std::filesystem::path folder() const { return root_ / "fonts"; }
    bool install() {
        const std::filesystem::path inter = "/usr/share/fonts/opentype/inter";
        return copy_face(inter / "Inter-Regular.otf", folder() / "Inter-Regular.otf") &&
               copy_face(inter / "Inter-SemiBold.otf", folder() / "Inter-SemiBold.otf");
    }
#endif

private:
    std::filesystem::path root_;
    std::optional<ScopedEnv> env_;
};

}  // namespace ov::test
