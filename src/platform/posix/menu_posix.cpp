// Menu entries as XDG desktop entries, with their icons in the user's hicolor theme.
#include <string>
#include <string_view>

#include "platform/files.h"
#include "platform/menu.h"
#include "platform/menu_shared.h"
#include "platform/posix/common.h"

namespace ov::platform {

// Outside the unnamed namespace: the login item's autostart entry is quoted the same way.
namespace posix {

std::string desktop_exec_quote(std::string_view arg) {
    std::string quoted = "\"";
    for (char c : arg) {
        if (c == '"' || c == '`' || c == '$' || c == '\\') quoted += '\\';
        quoted += c;
    }
    quoted += '"';
    std::string out;
    for (char c : quoted) {
        if (c == '\\') out += "\\\\";
        else if (c == '%')
            out += "%%";
        else
            out += c;
    }
    return out;
}

}  // namespace posix

using posix::desktop_exec_quote;
using posix::xdg_folder;

namespace {

// A desktop-entry string value: backslashes and line breaks escaped, other control
// characters dropped, so one key stays one line.
std::string desktop_string(std::string_view text) {
    std::string out;
    for (char c : text) {
        if (c == '\\') out += "\\\\";
        else if (c == '\n')
            out += "\\n";
        else if (c == '\t')
            out += "\\t";
        else if (c == '\r')
            out += "\\r";
        else if (static_cast<unsigned char>(c) >= 0x20 && c != 0x7f)
            out += c;
    }
    return out;
}

bool has_control(std::string_view text) {
    for (char c : text)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) return true;
    return false;
}

fs::path menu_icon_path(std::string_view id) {
    return xdg_folder("XDG_DATA_HOME", ".local/share") / "icons" / "hicolor" / "256x256" / "apps" /
           ("suiteov-" + unique_id_part(id) + ".png");
}

}  // namespace

fs::path menu_entry_path(std::string_view id) {
    return xdg_folder("XDG_DATA_HOME", ".local/share") / "applications" /
           ("suiteov-" + unique_id_part(id) + ".desktop");
}

Status add_menu_entry(const MenuEntry& entry) {
    if (!strictly_inside(entry.program, entry.folder)) return Error{"the program is not inside the app's folder"};
    const std::string program = entry.program.string();
    if (has_control(program) || has_control(entry.folder.string()))
        return Error{"the app's path cannot be written to a desktop entry"};
    // GLib looks for the program before it undoes "%%": a path with "%" starts through
    // the shell, which gets the path as an argument, where "%%" is undone.
    std::string exec =
        program.find('%') == std::string::npos
            ? desktop_exec_quote(program)
            : "/bin/sh -c " + desktop_exec_quote("exec \"$0\" \"$@\"") + " " + desktop_exec_quote(program);
    for (const std::string& arg : entry.args) {
        if (has_control(arg)) return Error{"an argument of the app cannot be written to a desktop entry"};
        exec += ' ' + desktop_exec_quote(arg);
    }
    const std::string name = desktop_string(entry.name);
    std::string text =
        "[Desktop Entry]\n"
        "Type=Application\n"
        "Version=1.4\n"
        "Name=" +
        (name.empty() ? unique_id_part(entry.id) : name) + "\n";
    if (const std::string comment = desktop_string(entry.comment); !comment.empty())
        text += "Comment=" + comment + "\n";
    text += "TryExec=" + desktop_string(program) + "\n";
    text += "Exec=" + exec + "\n";
    text += "Path=" + desktop_string(entry.folder.string()) + "\n";
    if (!entry.icon_png.empty()) {
        const fs::path icon = menu_icon_path(entry.id);
        if (auto written = replace_file(icon, entry.icon_png); !written) return written;
        text += "Icon=" + desktop_string(icon.string()) + "\n";
    }
    text += "Terminal=false\n";
    return replace_file(menu_entry_path(entry.id), text);
}

void remove_menu_entry(std::string_view id, const fs::path&) {
    std::error_code ec;
    fs::remove(menu_entry_path(id), ec);
    fs::remove(menu_icon_path(id), ec);
}

}  // namespace ov::platform
