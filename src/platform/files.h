#pragma once
// Files and folders, and locks on files.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/result.h"

namespace ov::platform {

namespace fs = std::filesystem;

// UTF-8 text to a path and back, wherever paths meet UTF-8 text: on Windows,
// path(std::string) reads the system's ANSI code page.
fs::path path_from_utf8(std::string_view utf8);
std::string path_to_utf8(const fs::path& path);

Result<std::string> read_file(const fs::path& path);
// Creates or truncates the file.
Status write_file(const fs::path& path, std::string_view bytes);
// Like write_file, and the bytes are on disk before it returns.
Status write_file_synced(const fs::path& path, std::string_view bytes);
// Replaces `to` by `from` in one step: a reader sees the old or the new file. On
// Windows a target that an antivirus scanner or a sync tool holds open for a moment
// (a sharing violation or a denied access) is tried again for about two seconds.
Status rename_over(const fs::path& from, const fs::path& to);
// How every file the launcher keeps is saved: creates the folder, writes the bytes
// to the sibling "<stem>.<process id><extension>.tmp", flushed to disk, and renames
// it over `path` (rename_over); a reader never sees half a file, and another process
// saving the same file at the same moment writes a temporary file of its own. On
// failure the temporary file is removed and `path` is left as it was.
Status replace_file(const fs::path& path, std::string_view bytes);
Status create_dirs(const fs::path& path);
Status remove_tree(const fs::path& path);
// Deletes the folder and everything below it that can be deleted, going on past
// what cannot be (a file in use, a protected folder); links are removed, never
// followed. True when nothing is left.
bool remove_what_can_be_removed(const fs::path& path);
// Renames a file or folder within one volume; `to` must not exist.
Status move_path(const fs::path& from, const fs::path& to);
bool path_exists(const fs::path& path);
std::optional<std::uint64_t> file_size_of(const fs::path& path);
// What tells one version of a file from the next without reading it.
struct FileStamp {
    std::uint64_t size = 0;
    std::int64_t changed = 0;  // the file system's own ticks
};
std::optional<FileStamp> file_stamp(const fs::path& path);
// Bytes free to this user on the drive that holds `path`, or its nearest existing ancestor.
Result<std::uint64_t> free_space(const fs::path& path);

struct DirEntry {
    fs::path path;
    bool is_dir = false;
    bool is_executable = false;  // POSIX: a regular file with an execute bit
};
// Entries in the order the file system lists them.
Result<std::vector<DirEntry>> list_dir(const fs::path& path);
// Gives the owner the right to run the file; nothing to do on Windows.
Status make_executable(const fs::path& path);

// ---- Locks -----------------------------------------------------------------

// An exclusive lock on a file, held while the object lives, and, once handed to a
// child process, for as long as that child lives too, whatever becomes of the launcher.
class FileLock {
public:
    // Creates the file when missing. Absent when another process holds the lock.
    static Result<std::optional<FileLock>> try_lock(const fs::path& path);

    FileLock(FileLock&& other) noexcept;
    FileLock& operator=(FileLock&& other) noexcept;
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;
    ~FileLock();

    // The descriptor (POSIX) or handle (Windows) of the open file.
    std::intptr_t native() const { return handle_; }

private:
    FileLock() = default;
    std::intptr_t handle_ = -1;
};

// The one launcher of a user: a lock held for the life of the process (a lock file on
// POSIX, a named mutex on Windows), named after the local data folder.
class InstanceLock {
public:
    // Absent when another launcher holds it.
    static Result<std::optional<InstanceLock>> try_acquire(const fs::path& lock_file);

    InstanceLock(InstanceLock&& other) noexcept;
    InstanceLock& operator=(InstanceLock&& other) noexcept;
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;
    ~InstanceLock();

private:
    InstanceLock() = default;
    std::optional<FileLock> file_;
    [[maybe_unused]] void* mutex_ = nullptr;  // Windows
};

}  // namespace ov::platform
