// Windows file services that std::filesystem does not cover.
#include <algorithm>

#include "platform/platform.h"
#include "platform/win32/os.h"
#include "platform/win32/text.h"

namespace ov::platform {

Status write_file_synced(const fs::path& path, std::string_view bytes) {
    const HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                                    nullptr);
    if (file == INVALID_HANDLE_VALUE) return Error{win32::last_error_text()};
    std::string error;
    while (!bytes.empty() && error.empty()) {
        // WriteFile takes a 32-bit length.
        const DWORD chunk = static_cast<DWORD>(std::min<size_t>(bytes.size(), 1u << 30));
        DWORD written = 0;
        if (!WriteFile(file, bytes.data(), chunk, &written, nullptr)) error = win32::last_error_text();
        else if (written == 0) error = win32::error_text(ERROR_WRITE_FAULT);
        bytes.remove_prefix(written);
    }
    if (error.empty() && !FlushFileBuffers(file)) error = win32::last_error_text();
    if (!CloseHandle(file) && error.empty()) error = win32::last_error_text();
    if (!error.empty()) return Error{error};
    return {};
}

// Write-through: the call returns once the rename is on the disk, so a crash just
// after a save keeps the new file, never a missing one.
Status rename_over(const fs::path& from, const fs::path& to) {
    if (!MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        return Error{win32::last_error_text()};
    return {};
}

Result<std::uint64_t> free_space(const fs::path& path) {
    fs::path at = path;
    while (!path_exists(at) && at.has_relative_path()) at = at.parent_path();
    ULARGE_INTEGER available{};
    if (!GetDiskFreeSpaceExW(at.c_str(), &available, nullptr, nullptr)) return Error{win32::last_error_text()};
    return static_cast<std::uint64_t>(available.QuadPart);
}

// Windows decides by the file's extension what can run.
Status make_executable(const fs::path&) { return {}; }

}  // namespace ov::platform
