// A child for the Windows process tests.
//   test_child args <file> [arg...]   writes each arg as UTF-8, each ended by a NUL
//   test_child exit <code>            exits with the code
//   test_child wait                   waits until it is stopped
#include <windows.h>

#include <cstdio>
#include <cwchar>
#include <string>

namespace {

std::string utf8(const wchar_t* wide) {
    const int size = WideCharToMultiByte(CP_UTF8, 0, wide, -1, nullptr, 0, nullptr, nullptr);
    std::string out(size > 0 ? static_cast<size_t>(size) : 1, '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide, -1, out.data(), size, nullptr, nullptr);
    return out;  // the NUL stays: it ends the record
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc >= 3 && std::wcscmp(argv[1], L"args") == 0) {
        FILE* out = _wfopen(argv[2], L"wb");
        if (!out) return 2;
        for (int i = 3; i < argc; ++i) {
            const std::string arg = utf8(argv[i]);
            std::fwrite(arg.data(), 1, arg.size(), out);
        }
        return std::fclose(out) == 0 ? 0 : 2;
    }
    if (argc == 3 && std::wcscmp(argv[1], L"exit") == 0) return static_cast<int>(std::wcstoul(argv[2], nullptr, 10));
    if (argc == 2 && std::wcscmp(argv[1], L"wait") == 0) {
        Sleep(INFINITE);
        return 0;
    }
    return 64;
}
