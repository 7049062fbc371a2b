// The Windows stand-in for a system tool (see tests/support/stand_in.h): copied
// to <bin>\<name>.exe, it writes its arguments, one per line in UTF-8, to
// <bin>\..\stand-in-log\<name>.args (written aside, then renamed over), and exits
// with the number in <bin>\<name>.exit (0 when there is none). Named curl, it also
// writes a few bytes to the file after "-o", as a download would, starting as a zip does.
#include <windows.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

namespace {

std::string utf8(const std::wstring& wide) {
    const int size =
        WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0, nullptr, nullptr);
    std::string out(size > 0 ? static_cast<size_t>(size) : 0, '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), out.data(), size, nullptr, nullptr);
    return out;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    std::wstring self(MAX_PATH * 4, L'\0');
    self.resize(GetModuleFileNameW(nullptr, self.data(), static_cast<DWORD>(self.size())));
    const size_t slash = self.find_last_of(L'\\');
    const size_t dot = self.find_last_of(L'.');
    const std::wstring bin = self.substr(0, slash);
    const std::wstring name = self.substr(slash + 1, dot - slash - 1);
    const std::wstring record = bin.substr(0, bin.find_last_of(L'\\')) + L"\\stand-in-log\\" + name + L".args";
    {
        std::ofstream out(std::filesystem::path(record + L".part"), std::ios::binary | std::ios::trunc);
        for (int i = 1; i < argc; ++i) out << utf8(argv[i]) << '\n';
    }
    MoveFileExW((record + L".part").c_str(), record.c_str(), MOVEFILE_REPLACE_EXISTING);
    if (name == L"curl") {
        for (int i = 1; i + 1 < argc; ++i)
            if (std::wstring_view(argv[i]) == L"-o")
                // Begins as a zip archive does, so a .zip gets past the signature check.
                std::ofstream(std::filesystem::path(argv[i + 1]), std::ios::binary) << "PK\x03\x04"
                                                                                       "download\n";
    }
    int code = 0;
    std::ifstream exit_file(std::filesystem::path(bin + L"\\" + name + L".exit"));
    exit_file >> code;
    return code;
}
