// Case mapping through icu.dll, loaded at run time: MinGW has no import library
// for it, and older systems do not have it at all. Where icu.dll is missing, the
// system's simple mapping (LCMapStringEx) stands in: one character for one, so
// "ß" stays "ß" instead of becoming "SS".
#include <string>
#include <string_view>

#include <cstdint>
#include <limits>
#include <optional>

#include "platform/text.h"
#include "platform/win32/os.h"
#include "platform/win32/text.h"

namespace ov::platform {
namespace {

using win32::to_utf8;
using win32::to_wide;

// The few ICU C functions used, by the versionless names icu.dll exports.
// UErrorCode is an int-sized enum: 0 is success, above 0 a failure.
struct UCaseMap;
using UErrorCode = int;
constexpr UErrorCode kZeroError = 0;
constexpr UErrorCode kBufferOverflowError = 15;

using OpenFn = UCaseMap* (*)(const char* locale, std::uint32_t options, UErrorCode* status);
using MapFn = std::int32_t (*)(const UCaseMap*, char*, std::int32_t, const char*, std::int32_t, UErrorCode*);

struct Icu {
    UCaseMap* map = nullptr;  // the root locale's; kept for the life of the process
    MapFn to_upper = nullptr;
    MapFn to_lower = nullptr;
};

Icu load_icu() {
    // Only from the system folder: a stray icu.dll beside the program is not trusted.
    const HMODULE dll = LoadLibraryExW(L"icu.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
    if (!dll) return {};
    const auto open = reinterpret_cast<OpenFn>(reinterpret_cast<void*>(GetProcAddress(dll, "ucasemap_open")));
    Icu icu;
    icu.to_upper = reinterpret_cast<MapFn>(reinterpret_cast<void*>(GetProcAddress(dll, "ucasemap_utf8ToUpper")));
    icu.to_lower = reinterpret_cast<MapFn>(reinterpret_cast<void*>(GetProcAddress(dll, "ucasemap_utf8ToLower")));
    UErrorCode status = kZeroError;
    if (open && icu.to_upper && icu.to_lower) icu.map = open("", 0, &status);
    if (!icu.map || status > kZeroError) {
        FreeLibrary(dll);
        return {};
    }
    return icu;  // the library stays loaded: the map lives in it
}

const Icu& icu() {
    static const Icu loaded = load_icu();
    return loaded;
}

std::optional<std::string> map_with_icu(std::string_view text, bool upper) {
    const Icu& lib = icu();
    if (!lib.map) return std::nullopt;
    const MapFn fn = upper ? lib.to_upper : lib.to_lower;
    std::string out(text.size() + text.size() / 2 + 8, '\0');
    for (int attempt = 0; attempt < 2; ++attempt) {
        UErrorCode status = kZeroError;
        const std::int32_t n = fn(lib.map, out.data(), static_cast<std::int32_t>(out.size()), text.data(),
                                  static_cast<std::int32_t>(text.size()), &status);
        if (status == kBufferOverflowError) {
            out.assign(static_cast<size_t>(n), '\0');
            continue;
        }
        if (status > kZeroError) return std::string(text);
        out.resize(static_cast<size_t>(n));
        return out;
    }
    return std::string(text);
}

std::string map_with_system(std::string_view text, bool upper) {
    const auto wide = to_wide(text);
    if (!wide) return std::string(text);
    const DWORD flags = (upper ? LCMAP_UPPERCASE : LCMAP_LOWERCASE);
    const int in_size = static_cast<int>(wide->size());
    const int size =
        LCMapStringEx(LOCALE_NAME_INVARIANT, flags, wide->data(), in_size, nullptr, 0, nullptr, nullptr, 0);
    if (size <= 0) return std::string(text);
    std::wstring mapped(static_cast<size_t>(size), L'\0');
    if (LCMapStringEx(LOCALE_NAME_INVARIANT, flags, wide->data(), in_size, mapped.data(), size, nullptr, nullptr, 0) !=
        size)
        return std::string(text);
    auto utf8 = to_utf8(mapped);
    return utf8 ? std::move(*utf8) : std::string(text);
}

std::string map_case(std::string_view utf8, bool upper) {
    if (utf8.empty()) return {};
    if (utf8.size() > static_cast<size_t>(std::numeric_limits<std::int32_t>::max() / 3)) return std::string(utf8);
    if (auto mapped = map_with_icu(utf8, upper)) return std::move(*mapped);
    return map_with_system(utf8, upper);
}

}  // namespace

std::string to_upper(std::string_view text) { return map_case(text, true); }
std::string to_lower(std::string_view text) { return map_case(text, false); }

}  // namespace ov::platform
