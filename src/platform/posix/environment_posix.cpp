// POSIX environment, folders, language and process id.
#include <unicode/utf8.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>

#include "platform/environment.h"
#include "platform/posix/common.h"

namespace ov::platform {
namespace {

// Well-formed UTF-8 (ICU's decoder: no overlong forms, surrogates or values past U+10FFFF).
bool is_utf8(std::string_view text) {
    const auto length = static_cast<int32_t>(text.size());
    for (int32_t i = 0; i < length;) {
        UChar32 c;
        U8_NEXT(reinterpret_cast<const uint8_t*>(text.data()), i, length, c);
        if (c < 0) return false;
    }
    return true;
}

std::optional<fs::path> home() {
    if (auto h = env("HOME"); h && !h->empty()) return fs::path(*h);
    return std::nullopt;
}

}  // namespace

// Outside the unnamed namespace: the login item and the menu entries find their
// folders with it too.
namespace posix {

fs::path xdg_folder(const char* variable, const char* fallback) {
    if (auto v = env(variable); v && !v->empty() && fs::path(*v).is_absolute()) return *v;
    if (auto h = home()) return *h / fallback;
    return temp_dir();
}

}  // namespace posix

using posix::xdg_folder;

std::optional<std::string> env(const char* name) {
    const char* value = std::getenv(name);
    if (!value || !is_utf8(value)) return std::nullopt;
    return std::string(value);
}

void set_env(const char* name, const std::optional<std::string>& value) {
    if (value) ::setenv(name, value->c_str(), 1);
    else
        ::unsetenv(name);
}

fs::path temp_dir() {
    std::error_code ec;
    auto dir = fs::temp_directory_path(ec);
    return ec ? fs::path("/tmp") : dir;
}

fs::path roaming_base() {
    if (auto v = env("APPDATA"); v && !v->empty()) return *v;
    return xdg_folder("XDG_CONFIG_HOME", ".config");
}

fs::path local_base() {
    if (auto v = env("LOCALAPPDATA"); v && !v->empty()) return *v;
    return xdg_folder("XDG_DATA_HOME", ".local/share");
}

Result<fs::path> executable_path() {
    std::error_code ec;
    auto path = fs::read_symlink("/proc/self/exe", ec);
    if (ec) return Error{ec.message()};
    return path;
}

unsigned ui_primary_language() {
    for (const char* name : {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"}) {
        auto value = env(name);
        if (!value || value->empty()) continue;
        // "es_MX.UTF-8", "es:en", "es@euro": the language is the leading letters.
        const auto end = value->find_first_of("_.@:-");
        const std::string lang = value->substr(0, end);
        if (lang == "es") return kPrimaryLanguageSpanish;
        if (lang == "en") return kPrimaryLanguageEnglish;
        return 0;
    }
    return 0;
}

long process_id() { return static_cast<long>(::getpid()); }

}  // namespace ov::platform
