// Windows environment, folders, language and process id.
#include "platform/environment.h"
#include "platform/win32/known_folder.h"
#include "platform/win32/os.h"
#include "platform/win32/text.h"

namespace ov::platform {
namespace {

// The process environment block, which children inherit; the C runtime's copy
// (_wgetenv) would miss what set_env changes.
std::optional<std::wstring> env_wide(const wchar_t* name) {
    std::wstring value(64, L'\0');
    for (;;) {
        SetLastError(ERROR_SUCCESS);
        const DWORD n = GetEnvironmentVariableW(name, value.data(), static_cast<DWORD>(value.size()));
        if (n == 0) {
            if (GetLastError() != ERROR_SUCCESS) return std::nullopt;  // unset
            return std::wstring();
        }
        if (n < value.size()) {
            value.resize(n);
            return value;
        }
        value.resize(n + 1);  // too small: n is the size needed
    }
}

std::optional<fs::path> env_folder(const wchar_t* name) {
    auto value = env_wide(name);
    if (!value || value->empty()) return std::nullopt;
    return fs::path(*value);
}

}  // namespace

std::optional<std::string> env(const char* name) {
    const auto wide_name = win32::to_wide(name);
    if (!wide_name) return std::nullopt;
    const auto value = env_wide(wide_name->c_str());
    if (!value) return std::nullopt;
    return win32::to_utf8(*value);
}

void set_env(const char* name, const std::optional<std::string>& value) {
    const auto wide_name = win32::to_wide(name);
    if (!wide_name) return;
    if (!value) {
        SetEnvironmentVariableW(wide_name->c_str(), nullptr);
        return;
    }
    // A value that is not valid UTF-8 leaves the variable as it was.
    if (const auto wide_value = win32::to_wide(*value))
        SetEnvironmentVariableW(wide_name->c_str(), wide_value->c_str());
}

fs::path temp_dir() {
    std::wstring buffer(MAX_PATH + 1, L'\0');
    for (;;) {
        const DWORD n = GetTempPathW(static_cast<DWORD>(buffer.size()), buffer.data());
        if (n == 0) return fs::path(L"C:\\Windows\\Temp");
        if (n < buffer.size()) {
            buffer.resize(n);
            break;
        }
        buffer.resize(n + 1);  // too small: n is the size needed
    }
    // "C:\Users\me\AppData\Local\Temp\": drop the separator, but keep a drive root whole.
    if (buffer.size() > 3 && buffer.back() == L'\\') buffer.pop_back();
    return fs::path(buffer);
}

// A variable a session lacks (a service, a scheduled task, a stripped environment)
// leaves the shell's known folder, which also follows redirection.
fs::path roaming_base() {
    if (auto folder = env_folder(L"APPDATA")) return *folder;
    if (auto folder = win32::known_folder(win32::KnownFolder::RoamingAppData)) return *folder;
    return temp_dir();
}

fs::path local_base() {
    if (auto folder = env_folder(L"LOCALAPPDATA")) return *folder;
    if (auto folder = win32::known_folder(win32::KnownFolder::LocalAppData)) return *folder;
    return temp_dir();
}

Result<fs::path> executable_path() {
    std::wstring buffer(MAX_PATH, L'\0');
    for (;;) {
        const DWORD n = GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
        if (n == 0) return Error{win32::last_error_text()};
        if (n < buffer.size()) {
            buffer.resize(n);
            return fs::path(buffer);
        }
        // Truncated: the result filled the whole buffer.
        buffer.resize(buffer.size() * 2);
    }
}

unsigned ui_primary_language() { return PRIMARYLANGID(GetUserDefaultUILanguage()); }

long process_id() { return static_cast<long>(GetCurrentProcessId()); }

}  // namespace ov::platform
