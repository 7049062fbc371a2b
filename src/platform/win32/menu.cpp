// Start-menu shortcuts for unpacked apps, made through the shell's IShellLinkW, in a
// "Suite OV" folder of the user's Start menu, named after the app (the name the menu
// shows); the icon is the app's tile as a .ico. A shortcut is known by its program's
// folder, so renaming an app in the catalog leaves no stale one behind.
#include "platform/menu.h"
#include "platform/environment.h"
#include "platform/files.h"
#include "platform/menu_shared.h"
#include "platform/win32/com.h"
#include "platform/win32/command_line.h"
#include "platform/win32/known_folder.h"
#include "platform/win32/os.h"
#include "platform/win32/text.h"

#include <objbase.h>
#include <shlobj.h>
#include <shobjidl.h>

#include <algorithm>
#include <cstdint>
#include <cwchar>

namespace ov::platform {
namespace {

// The longest path in characters, with its NUL, once long paths are enabled.
constexpr int kLongestPath = 32768;

std::string hresult_text(HRESULT hr) { return win32::error_text(static_cast<unsigned long>(hr)); }

// The Start menu's programs folder, from the shell, which knows where it was
// redirected. A roaming folder pointed elsewhere (APPDATA set to another folder than
// the shell's) takes its Start menu along.
fs::path shortcut_folder() {
    const fs::path roaming = roaming_base();
    const auto shell_roaming = win32::known_folder(win32::KnownFolder::RoamingAppData);
    const auto programs = win32::known_folder(win32::KnownFolder::Programs);
    // Windows paths compare without regard to case.
    if (programs && shell_roaming &&
        CompareStringOrdinal(shell_roaming->lexically_normal().c_str(), -1, roaming.lexically_normal().c_str(), -1,
                             TRUE) == CSTR_EQUAL)
        return *programs / L"Suite OV";
    return roaming / L"Microsoft" / L"Windows" / L"Start Menu" / L"Programs" / L"Suite OV";
}

// Icons live with the launcher's local data, out of the Start menu's sight.
fs::path icon_path(std::string_view id) {
    return local_base() / L"SuiteOV" / L"menu-icons" / (L"suiteov-" + *win32::to_wide(id_part(id)) + L".ico");
}

// The shortcut's file name is what the Start menu shows: the app's name with the
// characters Windows forbids replaced, and never a device name.
std::wstring shortcut_name(const MenuEntry& entry) {
    std::string name;
    for (char c : entry.name) {
        const bool bad =
            static_cast<unsigned char>(c) < 0x20 || std::string_view("<>:\"/\\|?*").find(c) != std::string_view::npos;
        name += bad ? '_' : c;
    }
    while (!name.empty() && (name.back() == '.' || name.back() == ' ')) name.pop_back();
    if (name.empty()) name = id_part(entry.id);
    std::string upper = name.substr(0, name.find('.'));
    for (char& c : upper) c = char(c >= 'a' && c <= 'z' ? c - 32 : c);
    for (const char* device : {"CON", "PRN", "AUX", "NUL", "COM1", "COM2", "COM3", "COM4", "LPT1", "LPT2", "LPT3"})
        if (upper == device) name += "_";
    const auto wide = win32::to_wide(name);
    return (wide ? *wide : *win32::to_wide(id_part(entry.id))) + L".lnk";
}

// A .ico file holding one PNG image, as Windows reads them since Vista.
std::string ico_of_png(const std::string& png) {
    std::string ico;
    const auto u16 = [&](std::uint16_t v) {
        ico += char(v & 0xff);
        ico += char(v >> 8);
    };
    const auto u32 = [&](std::uint32_t v) {
        u16(std::uint16_t(v & 0xffff));
        u16(std::uint16_t(v >> 16));
    };
    u16(0);
    u16(1);          // an icon
    u16(1);          // one image
    ico += char(0);  // 256 wide and high
    ico += char(0);
    ico += char(0);  // no palette
    ico += char(0);
    u16(1);   // planes
    u16(32);  // bits per pixel
    u32(std::uint32_t(png.size()));
    u32(22);  // the image follows the header and its one entry
    return ico + png;
}

// Removes the shortcuts in the folder whose program lies inside `app_folder`.
void remove_shortcuts_into(const fs::path& app_folder) {
    std::error_code ec;
    for (const auto& item : fs::directory_iterator(shortcut_folder(), ec)) {
        if (item.path().extension() != L".lnk") continue;
        win32::Com<IShellLinkW> link;
        if (FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW, link.out())))
            return;
        win32::Com<IPersistFile> file;
        if (FAILED(link->QueryInterface(IID_IPersistFile, file.out()))) return;
        if (FAILED(file->Load(item.path().c_str(), STGM_READ))) continue;
        // GetPath cannot say how long the path is: a buffer for the longest one Windows allows.
        std::wstring target(kLongestPath, L'\0');
        if (link->GetPath(target.data(), kLongestPath, nullptr, SLGP_RAWPATH) != S_OK) continue;
        target.resize(std::wcslen(target.c_str()));
        if (lexically_below(fs::path(target), app_folder)) {
            std::error_code gone;
            fs::remove(item.path(), gone);
        }
    }
}

}  // namespace

fs::path menu_entry_path(std::string_view) { return shortcut_folder(); }

Status add_menu_entry(const MenuEntry& entry) {
    if (!strictly_inside(entry.program, entry.folder)) return Error{"the program is not inside the app's folder"};
    win32::ComScope com;
    if (!com.usable()) return Error{hresult_text(com.hr)};
    // A renamed app leaves no shortcut under its old name.
    remove_shortcuts_into(entry.folder);
    const fs::path folder = shortcut_folder();
    if (auto made = create_dirs(folder); !made) return made;

    win32::Com<IShellLinkW> link;
    HRESULT hr = CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW, link.out());
    if (FAILED(hr)) return Error{hresult_text(hr)};
    std::vector<std::wstring> args;
    for (const std::string& arg : entry.args) {
        auto wide = win32::to_wide(arg);
        if (!wide) return Error{win32::error_text(ERROR_NO_UNICODE_TRANSLATION)};
        args.push_back(win32::quote_argument(*wide));
    }
    std::wstring arguments;
    for (const std::wstring& arg : args) arguments += (arguments.empty() ? L"" : L" ") + arg;
    std::wstring comment = win32::to_wide(entry.comment).value_or(L"");
    if (comment.size() >= INFOTIPSIZE) comment.resize(INFOTIPSIZE - 1);
    link->SetPath(entry.program.c_str());
    link->SetArguments(arguments.c_str());
    link->SetWorkingDirectory(entry.folder.c_str());
    link->SetDescription(comment.c_str());
    if (!entry.icon_png.empty()) {
        const fs::path icon = icon_path(entry.id);
        if (replace_file(icon, ico_of_png(entry.icon_png))) link->SetIconLocation(icon.c_str(), 0);
    }
    win32::Com<IPersistFile> file;
    hr = link->QueryInterface(IID_IPersistFile, file.out());
    if (FAILED(hr)) return Error{hresult_text(hr)};
    hr = file->Save((folder / shortcut_name(entry)).c_str(), TRUE);
    if (FAILED(hr)) return Error{hresult_text(hr)};
    return {};
}

void remove_menu_entry(std::string_view id, const fs::path& app_folder) {
    win32::ComScope com;
    if (com.usable() && !app_folder.empty()) remove_shortcuts_into(app_folder);
    std::error_code ec;
    fs::remove(icon_path(id), ec);
    fs::remove(icon_path(id).parent_path(), ec);  // only when empty
    fs::remove(shortcut_folder(), ec);
}

}  // namespace ov::platform
