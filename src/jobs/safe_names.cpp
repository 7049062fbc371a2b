/*
 * Makes single path components out of free text and answers questions about paths and addresses.
 * It works on the text alone: nothing is looked up on disk, so links there are not followed. The
 * functions share no state and can be called in any order.
 */
#include "jobs/safe_names.h"

#include "base/ascii.h"

#include <algorithm>
#include <array>
#include <cctype>

namespace ov {
namespace {

bool forbidden(unsigned char c) {
    return c < 0x20 || c == 0x7f ||
           std::string_view("<>:\"/\\|?*").find(static_cast<char>(c)) != std::string_view::npos;
}

bool reserved_device_name(std::string_view name) {
    // Windows refuses these names with any extension.
    const std::string stem = ascii_lower(name.substr(0, name.find('.')));
    static constexpr std::array<std::string_view, 4> kPlain{"con", "prn", "aux", "nul"};
    if (std::find(kPlain.begin(), kPlain.end(), stem) != kPlain.end()) return true;
    return stem.size() == 4 && (stem.starts_with("com") || stem.starts_with("lpt")) && stem[3] >= '1' && stem[3] <= '9';
}

// `scheme` must be given in lower case, since only the address is lowered before the comparison.
bool starts_with_scheme(std::string_view url, std::string_view scheme) {
    return url.size() >= scheme.size() && ascii_lower(url.substr(0, scheme.size())) == scheme;
}

}  // namespace

std::string safe_component(std::string_view text) {
    std::string out;
    out.reserve(std::min(text.size(), kMaxComponentBytes));
    // One byte in gives one byte out, so out.size() is also the position in `text` where the cut
    // falls. With a three-byte character at bytes 119 to 121, text[120] is a continuation byte, so
    // one byte is dropped and 119 remain.
    for (unsigned char c : text.substr(0, kMaxComponentBytes)) out += forbidden(c) ? '_' : static_cast<char>(c);
    // Cut where a character starts, never inside one.
    if (text.size() > kMaxComponentBytes)
        while (!out.empty() && (static_cast<unsigned char>(text[out.size()]) & 0xc0) == 0x80) out.pop_back();
    while (!out.empty() && (out.back() == '.' || out.back() == ' ')) out.pop_back();
    if (out.empty()) return "_";
    // Windows reads the name before the first dot, so the mark goes there: "con.msi" -> "con_.msi".
    if (reserved_device_name(out)) {
        const size_t dot = std::min(out.find('.'), out.size());
        out = out.substr(0, dot) + "_" + out.substr(dot);
    }
    return out;
}

bool is_strictly_inside(const std::filesystem::path& path, const std::filesystem::path& root) {
    if (!path.is_absolute() || !root.is_absolute()) return false;
    auto p = path.lexically_normal();
    auto r = root.lexically_normal();
    if (!p.has_filename()) p = p.parent_path();  // drop a trailing separator
    if (!r.has_filename()) r = r.parent_path();
    // Looks at the path as given, because normalising has already folded away a ".." such as the
    // one in /apps/x/../y.
    for (const auto& part : path)
        if (part == "..") return false;
    // Against /apps, /apps/x gives "x" and passes; /apps gives "." and /apps2 gives "../apps2", so
    // both fail. Different drives give an empty result.
    const auto rel = p.lexically_relative(r);
    if (rel.empty() || rel == ".") return false;
    return *rel.begin() != "..";
}

bool is_web_address(std::string_view url) {
    return starts_with_scheme(url, "https://") || starts_with_scheme(url, "http://");
}

bool is_https_address(std::string_view url) { return starts_with_scheme(url, "https://"); }

}  // namespace ov
