// Command-line quoting that CommandLineToArgvW reverses.
#include "platform/win32/command_line.h"

namespace ov::platform::win32 {

std::wstring quote_argument(std::wstring_view arg) {
    if (!arg.empty() && arg.find_first_of(L" \t\n\v\"") == std::wstring_view::npos) return std::wstring(arg);
    std::wstring quoted = L"\"";
    size_t backslashes = 0;
    for (const wchar_t c : arg) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        // A run of backslashes is literal unless a quote follows it: then each one,
        // and the quote itself, need an escaping backslash.
        const size_t count = c == L'"' ? backslashes * 2 + 1 : backslashes;
        quoted.append(count, L'\\');
        quoted += c;
        backslashes = 0;
    }
    // The closing quote follows too: double the trailing run.
    quoted.append(backslashes * 2, L'\\');
    quoted += L'"';
    return quoted;
}

std::wstring build_command_line(std::wstring_view program, const std::vector<std::wstring>& args) {
    std::wstring line;
    if (program.empty() || program.find_first_of(L" \t") != std::wstring_view::npos) {
        line += L'"';
        line += program;
        line += L'"';
    } else {
        line += program;
    }
    if (!args.empty()) {
        line += L' ';
        line += join_arguments(args);
    }
    return line;
}

std::wstring join_arguments(const std::vector<std::wstring>& args) {
    std::wstring line;
    for (const auto& arg : args) {
        if (!line.empty() || &arg != &args.front()) line += L' ';
        line += quote_argument(arg);
    }
    return line;
}

std::wstring msi_property(std::wstring_view name, std::wstring_view value) {
    std::wstring property(name);
    property += L"=\"";
    for (const wchar_t c : value) {
        if (c == L'"') property += L'"';
        property += c;
    }
    property += L'"';
    return property;
}

}  // namespace ov::platform::win32
