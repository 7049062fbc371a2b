// UTF-8 ⇄ UTF-16 conversion and error texts.
#include "platform/win32/text.h"

#include <limits>

#include "platform/win32/os.h"

namespace ov::platform::win32 {

// Calls the API twice, first to measure and then to fill a string of exactly that size. Empty
// input is answered first because the API fails on a zero length, which would look like invalid
// text.
std::optional<std::wstring> to_wide(std::string_view utf8) {
    if (utf8.empty()) return std::wstring();
    // The API takes an int length; a larger size would not survive the cast, and -1 would mean
    // null-terminated input.
    if (utf8.size() > static_cast<size_t>(std::numeric_limits<int>::max())) return std::nullopt;
    const int in_size = static_cast<int>(utf8.size());
    const int size = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), in_size, nullptr, 0);
    if (size <= 0) return std::nullopt;
    std::wstring wide(static_cast<size_t>(size), L'\0');
    if (MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), in_size, wide.data(), size) != size)
        return std::nullopt;
    return wide;
}

std::optional<std::string> to_utf8(std::wstring_view wide) {
    if (wide.empty()) return std::string();
    if (wide.size() > static_cast<size_t>(std::numeric_limits<int>::max())) return std::nullopt;
    const int in_size = static_cast<int>(wide.size());
    // Size in bytes, not characters: a lone "é" is one UTF-16 unit but gives 2. An unpaired
    // surrogate makes the call fail.
    const int size =
        WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, wide.data(), in_size, nullptr, 0, nullptr, nullptr);
    if (size <= 0) return std::nullopt;
    std::string utf8(static_cast<size_t>(size), '\0');
    if (WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, wide.data(), in_size, utf8.data(), size, nullptr, nullptr) !=
        size)
        return std::nullopt;
    return utf8;
}

std::string error_text(unsigned long code) {
    wchar_t* buffer = nullptr;
    // With ALLOCATE_BUFFER the system stores its own pointer through the buffer argument, hence
    // the cast.
    const DWORD length =
        FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                       nullptr, code, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
    // For an unknown code the buffer stays null and the view empty, which leads to the "error N"
    // fallback.
    std::wstring_view message(buffer, buffer ? length : 0);
    // Messages end in "\r\n", some with a space before it.
    while (!message.empty() && (message.back() == L'\n' || message.back() == L'\r' || message.back() == L' '))
        message.remove_suffix(1);
    // Must come before LocalFree, as the view points into the buffer.
    auto text = to_utf8(message);
    LocalFree(buffer);
    if (!text || text->empty()) return "error " + std::to_string(code);
    return *text;
}

// Call right after the failure, before another API call replaces the code.
std::string last_error_text() { return error_text(GetLastError()); }

}  // namespace ov::platform::win32
