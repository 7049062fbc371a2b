#pragma once
// Command lines for CreateProcessW, written so that CommandLineToArgvW (and the
// C runtime's own parser) gives back exactly the program and arguments.

#include <string>
#include <string_view>
#include <vector>

namespace ov::platform::win32 {

// One argument: unchanged when it needs no quotes; otherwise in double quotes,
// with quotes escaped and backslashes doubled only where they precede a quote.
std::wstring quote_argument(std::wstring_view arg);

// The program, then each argument, separated by single spaces. The program is
// parsed by simpler rules (no escapes), so it is only enclosed in quotes; a
// program name cannot hold a double quote.
std::wstring build_command_line(std::wstring_view program, const std::vector<std::wstring>& args);

// The arguments alone, each quoted as above, separated by single spaces: the
// parameters ShellExecuteExW passes on.
std::wstring join_arguments(const std::vector<std::wstring>& args);

// A Windows Installer property as msiexec documents it: NAME="value", with a quote in
// the value doubled. msiexec parses its own command line, and an argument quoted
// whole ("NAME=value") is not a property to it.
std::wstring msi_property(std::wstring_view name, std::wstring_view value);

}  // namespace ov::platform::win32
