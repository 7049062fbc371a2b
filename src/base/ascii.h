#pragma once
// Byte-wise text helpers for names the system compares without regard to letter
// case (file extensions, program names) and for placeholder expansion.

#include <string>
#include <string_view>

namespace ov {

inline std::string ascii_lower(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

// `text` with every occurrence of `from` (not empty) replaced by `to`.
inline std::string replace_all(std::string text, std::string_view from, std::string_view to) {
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

}  // namespace ov
