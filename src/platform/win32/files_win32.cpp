// Windows file services that std::filesystem does not cover.
#include <algorithm>
#include <cstdint>
#include <cwchar>
#include <utility>

#include "platform/files.h"
#include "platform/win32/os.h"
#include "platform/win32/text.h"

namespace ov::platform {

Status write_file_synced(const fs::path& path, std::string_view bytes) {
    const HANDLE file =
        CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return Error{win32::last_error_text()};
    std::string error;
    while (!bytes.empty() && error.empty()) {
        // WriteFile takes a 32-bit length.
        const DWORD chunk = static_cast<DWORD>(std::min<size_t>(bytes.size(), 1u << 30));
        DWORD written = 0;
        if (!WriteFile(file, bytes.data(), chunk, &written, nullptr)) error = win32::last_error_text();
        else if (written == 0)
            error = win32::error_text(ERROR_WRITE_FAULT);
        bytes.remove_prefix(written);
    }
    if (error.empty() && !FlushFileBuffers(file)) error = win32::last_error_text();
    if (!CloseHandle(file) && error.empty()) error = win32::last_error_text();
    if (!error.empty()) return Error{error};
    return {};
}

namespace {

// What a scanner or a sync tool that has the target open causes; it lets go soon.
bool held_by_another(DWORD error) {
    return error == ERROR_SHARING_VIOLATION || error == ERROR_ACCESS_DENIED || error == ERROR_LOCK_VIOLATION;
}

constexpr DWORD kHeldPatienceMs = 2000;

}  // namespace

// Write-through: the call returns once the rename is on the disk, so a crash just
// after a save keeps the new file, never a missing one.
Status rename_over(const fs::path& from, const fs::path& to) {
    DWORD waited = 0;
    DWORD pause = 10;
    for (;;) {
        if (MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) return {};
        const DWORD error = GetLastError();
        if (!held_by_another(error) || waited >= kHeldPatienceMs) return Error{win32::error_text(error)};
        Sleep(pause);
        waited += pause;
        pause = std::min<DWORD>(pause * 2, 250);
    }
}

Result<std::optional<FileLock>> FileLock::try_lock(const fs::path& path) {
    // Opened without sharing: while this handle or a child's copy of it is open, no one
    // else opens the file.
    const HANDLE file = CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_ALWAYS,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        const DWORD err = GetLastError();
        if (err == ERROR_SHARING_VIOLATION || err == ERROR_LOCK_VIOLATION) return std::optional<FileLock>{};
        return Error{win32::error_text(err)};
    }
    FileLock lock;
    lock.handle_ = reinterpret_cast<std::intptr_t>(file);
    return std::optional<FileLock>{std::move(lock)};
}

FileLock::FileLock(FileLock&& other) noexcept : handle_(std::exchange(other.handle_, -1)) {}

FileLock& FileLock::operator=(FileLock&& other) noexcept {
    if (this != &other) {
        if (handle_ != -1) CloseHandle(reinterpret_cast<HANDLE>(handle_));
        handle_ = std::exchange(other.handle_, -1);
    }
    return *this;
}

FileLock::~FileLock() {
    if (handle_ != -1) CloseHandle(reinterpret_cast<HANDLE>(handle_));
}

Result<std::optional<InstanceLock>> InstanceLock::try_acquire(const fs::path& lock_file) {
    // A mutex of the session, named after the data folder (a name may hold no backslash).
    std::uint64_t hash = 14695981039346656037ull;
    for (const wchar_t c : lock_file.native()) {
        hash ^= static_cast<std::uint64_t>(c);
        hash *= 1099511628211ull;
    }
    wchar_t name[64];
    std::swprintf(name, 64, L"Local\\SuiteOV-%016llx", static_cast<unsigned long long>(hash));
    const HANDLE mutex = CreateMutexW(nullptr, FALSE, name);
    if (!mutex) return Error{win32::last_error_text()};
    if (GetLastError() == ERROR_ALREADY_EXISTS) {
        CloseHandle(mutex);
        return std::optional<InstanceLock>{};
    }
    InstanceLock lock;
    lock.mutex_ = mutex;
    return std::optional<InstanceLock>{std::move(lock)};
}

InstanceLock::InstanceLock(InstanceLock&& other) noexcept
    : file_(std::move(other.file_)), mutex_(std::exchange(other.mutex_, nullptr)) {}

InstanceLock& InstanceLock::operator=(InstanceLock&& other) noexcept {
    if (this != &other) {
        if (mutex_) CloseHandle(mutex_);
        file_ = std::move(other.file_);
        mutex_ = std::exchange(other.mutex_, nullptr);
    }
    return *this;
}

InstanceLock::~InstanceLock() {
    if (mutex_) CloseHandle(mutex_);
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
