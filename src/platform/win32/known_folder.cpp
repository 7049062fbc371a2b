// Known folders through SHGetKnownFolderPath.
#include "platform/win32/known_folder.h"

#include "platform/win32/os.h"

#include <knownfolders.h>
#include <objbase.h>
#include <shlobj.h>

namespace ov::platform::win32 {
namespace {

// The shell's string, freed with CoTaskMemFree whatever happens to the call.
struct ShellString {
    PWSTR text = nullptr;
    ShellString() = default;
    ShellString(const ShellString&) = delete;
    ShellString& operator=(const ShellString&) = delete;
    ~ShellString() { CoTaskMemFree(text); }
};

const KNOWNFOLDERID& id_of(KnownFolder folder) {
    switch (folder) {
        case KnownFolder::RoamingAppData: return FOLDERID_RoamingAppData;
        case KnownFolder::LocalAppData: return FOLDERID_LocalAppData;
        case KnownFolder::Programs: return FOLDERID_Programs;
    }
    return FOLDERID_RoamingAppData;
}

}  // namespace

std::optional<std::filesystem::path> known_folder(KnownFolder folder) {
    ShellString path;
    // Not created here: the launcher creates the folders it writes to.
    if (FAILED(SHGetKnownFolderPath(id_of(folder), KF_FLAG_DONT_VERIFY, nullptr, &path.text)) || !path.text ||
        !*path.text)
        return std::nullopt;
    return std::filesystem::path(path.text);
}

}  // namespace ov::platform::win32
