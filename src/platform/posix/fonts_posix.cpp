// Font files through fontconfig.
#include <fontconfig/fontconfig.h>

#include <memory>
#include <string>

#include "platform/font_files.h"

namespace ov::platform {
namespace {

// Asks fontconfig for the files of the regular, bold, monospace and symbol fonts, leaving a slot
// empty when nothing fits. find_fonts loads one configuration and hands it to match() for each
// query, naming a preferred family first and, except for symbols, falling back to a generic one.
// The deleters free the configuration and the patterns on every return path.
struct ConfigDeleter {
    void operator()(FcConfig* c) const { FcConfigDestroy(c); }
};
struct PatternDeleter {
    void operator()(FcPattern* p) const { FcPatternDestroy(p); }
};
using Pattern = std::unique_ptr<FcPattern, PatternDeleter>;

// The file of the best match for `query`; with `family` set, only a face of
// that family counts.
std::optional<fs::path> match(FcConfig* config, const char* query, const char* family = nullptr) {
    Pattern pattern(FcNameParse(reinterpret_cast<const FcChar8*>(query)));
    if (!pattern) return std::nullopt;
    FcConfigSubstitute(config, pattern.get(), FcMatchPattern);
    FcDefaultSubstitute(pattern.get());
    FcResult result = FcResultNoMatch;
    Pattern found(FcFontMatch(config, pattern.get(), &result));
    if (!found || result != FcResultMatch) return std::nullopt;
    FcChar8* value = nullptr;
    if (family) {
        // FcFontMatch returns the closest font even when the wanted family is not installed, so
        // the name has to be compared.
        if (FcPatternGetString(found.get(), FC_FAMILY, 0, &value) != FcResultMatch ||
            std::string(reinterpret_cast<const char*>(value)) != family)
            return std::nullopt;
    }
    if (FcPatternGetString(found.get(), FC_FILE, 0, &value) != FcResultMatch) return std::nullopt;
    // The string belongs to the found pattern, so it is copied into a path before that pattern is
    // freed.
    return fs::path(reinterpret_cast<const char*>(value));
}

}  // namespace

FontFiles find_fonts() {
    FontFiles files;
    std::unique_ptr<FcConfig, ConfigDeleter> config(FcInitLoadConfigAndFonts());
    if (!config) return files;
    FcConfig* c = config.get();
    files.regular = match(c, "Inter:weight=regular:slant=roman", "Inter");
    if (files.regular) {
        // Bold follows the family chosen for regular, so the two never come from different
        // preferences.
        files.bold = match(c, "Inter:weight=semibold:slant=roman", "Inter");
    } else {
        files.regular = match(c, "sans-serif:weight=regular:slant=roman");
        files.bold = match(c, "sans-serif:weight=bold:slant=roman");
    }
    files.mono = match(c, "DejaVu Sans Mono:weight=regular:slant=roman", "DejaVu Sans Mono");
    if (!files.mono) files.mono = match(c, "monospace:weight=regular:slant=roman");
    files.symbols = match(c, "DejaVu Sans:weight=regular:slant=roman", "DejaVu Sans");
    return files;
}

}  // namespace ov::platform
