// POSIX file services that std::filesystem does not cover, and locks on files.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <utility>

#include "platform/files.h"
#include "platform/posix/common.h"

namespace ov::platform {

using posix::errno_error;

// Writes files through to the disk, replaces one by rename, adds execute rights, reports free
// space and takes exclusive locks that last as long as the object owning them. Where a failed call
// is followed by close(), errno is saved first, since close() may overwrite it. A FileLock owns
// one descriptor, with -1 for none. InstanceLock wraps a FileLock and passes on its three
// outcomes: an error, an empty optional when the lock is already held, or the lock itself.
Status write_file_synced(const fs::path& path, std::string_view bytes) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return errno_error(errno);
    size_t written = 0;
    while (written < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + written, bytes.size() - written);
        if (n < 0) {
            if (errno == EINTR) continue;
            const int err = errno;
            ::close(fd);
            return errno_error(err);
        }
        // write() may take fewer bytes than offered: if it takes 4096 of 10000, the next round
        // offers the remaining 5904.
        written += static_cast<size_t>(n);
    }
    if (::fsync(fd) != 0) {
        const int err = errno;
        ::close(fd);
        return errno_error(err);
    }
    if (::close(fd) != 0) return errno_error(errno);
    return {};
}

Status rename_over(const fs::path& from, const fs::path& to) {
    if (::rename(from.c_str(), to.c_str()) != 0) return errno_error(errno);
    return {};
}

Status make_executable(const fs::path& path) {
    std::error_code ec;
    fs::permissions(path, fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec, fs::perm_options::add,
                    ec);
    if (ec) return Error{ec.message()};
    return {};
}

Result<std::optional<FileLock>> FileLock::try_lock(const fs::path& path) {
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) return errno_error(errno);
    int r;
    do {
        // LOCK_NB makes a held lock fail at once with EWOULDBLOCK instead of waiting, which
        // becomes the empty optional below.
        r = ::flock(fd, LOCK_EX | LOCK_NB);
    } while (r != 0 && errno == EINTR);
    if (r != 0) {
        const int err = errno;
        ::close(fd);
        if (err == EWOULDBLOCK) return std::optional<FileLock>{};
        return errno_error(err);
    }
    FileLock lock;
    lock.handle_ = fd;
    return std::optional<FileLock>{std::move(lock)};
}

FileLock::FileLock(FileLock&& other) noexcept : handle_(std::exchange(other.handle_, -1)) {}

FileLock& FileLock::operator=(FileLock&& other) noexcept {
    if (this != &other) {
        if (handle_ >= 0) ::close(static_cast<int>(handle_));
        // The source is left at -1, so its destructor does not close the descriptor that now
        // belongs here.
        handle_ = std::exchange(other.handle_, -1);
    }
    return *this;
}

// Closing releases the lock unless a child still holds the same open file.
FileLock::~FileLock() {
    if (handle_ >= 0) ::close(static_cast<int>(handle_));
}

Result<std::optional<InstanceLock>> InstanceLock::try_acquire(const fs::path& lock_file) {
    // A failure here is ignored because opening the lock file in a missing folder then fails and
    // reports the error.
    if (lock_file.has_parent_path()) (void)create_dirs(lock_file.parent_path());
    auto file = FileLock::try_lock(lock_file);
    if (!file) return Error{file.error()};
    if (!*file) return std::optional<InstanceLock>{};
    InstanceLock lock;
    lock.file_ = std::move(**file);
    return std::optional<InstanceLock>{std::move(lock)};
}

InstanceLock::InstanceLock(InstanceLock&& other) noexcept = default;
InstanceLock& InstanceLock::operator=(InstanceLock&& other) noexcept = default;
InstanceLock::~InstanceLock() = default;

Result<std::uint64_t> free_space(const fs::path& path) {
    // statvfs() needs an existing path, so this climbs to the nearest existing ancestor.
    fs::path at = path;
    while (!path_exists(at) && at.has_relative_path()) at = at.parent_path();
    struct statvfs info {};
    if (::statvfs(at.c_str(), &info) != 0) return errno_error(errno);
    // Widened before multiplying: 2,000,000 blocks of 4096 bytes are 8,192,000,000 bytes, too many
    // for 32 bits.
    return static_cast<std::uint64_t>(info.f_bavail) * static_cast<std::uint64_t>(info.f_frsize);
}

}  // namespace ov::platform
