// Windows desktop services: web addresses, the login item, fonts and theme.
#include "platform/desktop.h"
#include "platform/environment.h"
#include "platform/files.h"
#include "platform/font_files.h"
#include "platform/process.h"
#include "platform/win32/os.h"
#include "platform/win32/text.h"

#include <shellapi.h>

namespace ov::platform {
namespace {

// ShellExecuteW reports failures as small codes of its own; the nearest Win32
// errors give their texts.
DWORD shell_error(INT_PTR code) {
    switch (code) {
        case 0: return ERROR_NOT_ENOUGH_MEMORY;
        case SE_ERR_SHARE: return ERROR_SHARING_VIOLATION;
        case SE_ERR_ASSOCINCOMPLETE:
        case SE_ERR_NOASSOC: return ERROR_NO_ASSOCIATION;
        case SE_ERR_DDETIMEOUT:
        case SE_ERR_DDEFAIL:
        case SE_ERR_DDEBUSY: return ERROR_DDE_FAIL;
        case SE_ERR_DLLNOTFOUND: return ERROR_DLL_NOT_FOUND;
        default: return static_cast<DWORD>(code);  // file or path not found, access denied, bad format, ...
    }
}

std::optional<fs::path> existing_file(const fs::path& folder, const wchar_t* name) {
    const fs::path path = folder / name;
    std::error_code ec;
    if (fs::is_regular_file(path, ec)) return path;
    return std::nullopt;
}

std::string reg_program() { return path_to_utf8(system_folder() / L"reg.exe"); }

}  // namespace

Status open_url(const std::string& url) {
    const auto wide_url = win32::to_wide(url);
    if (!wide_url) return Error{win32::error_text(ERROR_NO_UNICODE_TRANSLATION)};
    const auto result =
        reinterpret_cast<INT_PTR>(ShellExecuteW(nullptr, L"open", wide_url->c_str(), nullptr, nullptr, SW_SHOWNORMAL));
    if (result <= 32) return Error{win32::error_text(shell_error(result))};
    return {};
}

Status set_login_item(bool enable) {
    static constexpr const char* kRunKey = "HKCU\\Software\\Microsoft\\Windows\\CurrentVersion\\Run";
    auto program = executable_path();
    if (!program) return Error{program.error()};
    if (!enable) {
        auto reg = Child::start(reg_program(), {"delete", kRunKey, "/v", "SuiteOV", "/f"});
        if (!reg) return Error{reg.error()};
        (void)reg->wait();  // a value that is not there is no failure
        return {};
    }
    const auto path = win32::to_utf8(program->native());
    if (!path) return Error{win32::error_text(ERROR_NO_UNICODE_TRANSLATION)};
    // The Run value is a command line: the quotes keep a path with spaces whole.
    auto reg =
        Child::start(reg_program(), {"add", kRunKey, "/v", "SuiteOV", "/t", "REG_SZ", "/d", "\"" + *path + "\"", "/f"});
    if (!reg) return Error{reg.error()};
    auto status = reg->wait();
    if (!status) return Error{status.error()};
    if (!status->success) return Error{"reg exited (" + status->text + ")"};
    return {};
}

FontFiles find_fonts() {
    fs::path windows = L"C:\\Windows";
    if (auto folder = env("WINDIR"); folder && !folder->empty()) windows = path_from_utf8(*folder);
    const fs::path fonts = windows / L"Fonts";
    FontFiles files;
    files.regular = existing_file(fonts, L"segoeui.ttf");
    files.bold = existing_file(fonts, L"seguisb.ttf");
    if (!files.bold) files.bold = existing_file(fonts, L"segoeuib.ttf");
    files.mono = existing_file(fonts, L"consola.ttf");
    files.symbols = existing_file(fonts, L"seguisym.ttf");
    // Editions without those faces (and Wine) use the free ones shipped beside the
    // program; a face the system has is never replaced.
    if (auto program = executable_path()) {
        const fs::path shipped = program->parent_path() / L"fonts";
        if (!files.regular) files.regular = existing_file(shipped, L"Inter-Regular.otf");
        if (!files.bold) files.bold = existing_file(shipped, L"Inter-SemiBold.otf");
        if (!files.mono) files.mono = existing_file(shipped, L"DejaVuSansMono.ttf");
        if (!files.symbols) files.symbols = existing_file(shipped, L"DejaVuSans.ttf");
    }
    return files;
}

std::optional<bool> system_prefers_dark(const DesktopSession*) {
    DWORD light = 0;
    DWORD size = sizeof light;
    const LSTATUS status =
        RegGetValueW(HKEY_CURRENT_USER, L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize",
                     L"AppsUseLightTheme", RRF_RT_REG_DWORD, nullptr, &light, &size);
    if (status != ERROR_SUCCESS) return std::nullopt;
    return light == 0;
}

}  // namespace ov::platform
