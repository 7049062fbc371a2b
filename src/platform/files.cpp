// File-system services shared by every platform; std::filesystem hides the OS.
#include <cstdint>
#include <exception>
#include <fstream>
#include <system_error>
#include <vector>

#include "platform/desktop.h"
#include "platform/environment.h"
#include "platform/files.h"

namespace ov::platform {
namespace {

Error to_error(const std::error_code& ec) { return Error{ec.message()}; }

}  // namespace

fs::path path_from_utf8(std::string_view utf8) {
    try {
        // Going through char8_t makes the path constructor read the bytes as UTF-8; from a plain
        // char string, Windows would use its own narrow encoding.
        return fs::path(std::u8string(utf8.begin(), utf8.end()));
    } catch (const std::exception&) {
        return fs::path(std::string(utf8));  // not UTF-8: taken byte for byte where the system allows
    }
}

std::string path_to_utf8(const fs::path& path) {
    try {
        const std::u8string text = path.u8string();
        return std::string(text.begin(), text.end());
    } catch (const std::exception&) {
        return {};  // a Windows name with a lone surrogate has no UTF-8 form
    }
}

std::string launcher_instance_id(const fs::path& lock_file) {
    // FNV-1a: stable across runs and builds, unlike std::hash.
    std::uint64_t hash = 14695981039346656037ull;
    for (const char c : path_to_utf8(lock_file)) {
        // The cast keeps bytes above 127 from being sign-extended, which would flip the upper hash
        // bits and make the id depend on whether char is signed.
        hash ^= static_cast<unsigned char>(c);
        hash *= 1099511628211ull;
    }
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string id(16, '0');
    // Fills from the right, lowest four bits first: a hash ending in 0x1a puts 'a' at index 15 and
    // '1' at index 14. Leading zeros stay, so the length is fixed at 16.
    for (int i = 15; i >= 0; --i, hash >>= 4) id[std::size_t(i)] = kDigits[hash & 15];
    return id;
}

Result<std::string> read_file(const fs::path& path) {
    std::error_code ec;
    // Checked first because some systems open a directory as a stream and fail only when it is
    // read.
    if (fs::is_directory(path, ec)) return Error{"is a directory"};
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        // The stream gives no dependable reason for failing to open, so one is inferred: a path
        // that exists is reported as permission denied, otherwise as missing.
        const bool exists = fs::exists(path, ec);
        ec = std::make_error_code(exists ? std::errc::permission_denied : std::errc::no_such_file_or_directory);
        return to_error(ec);
    }
    std::string bytes;
    in.seekg(0, std::ios::end);
    const auto size = in.tellg();
    if (size > 0) bytes.resize(static_cast<size_t>(size));
    in.seekg(0, std::ios::beg);
    // An empty file skips the read and returns an empty string as a success.
    if (size > 0 && !in.read(bytes.data(), size)) return Error{"read error"};
    return bytes;
}

// Opening truncates, so the previous contents are gone even if the write then fails;
// replace_file() writes to a temporary file first instead.
Status write_file(const fs::path& path, std::string_view bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out) {
        std::error_code ec;
        const bool parent_missing = !fs::exists(path.parent_path(), ec);
        return Error{parent_missing ? "No such file or directory" : "Permission denied"};
    }
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Closed explicitly before the check, since buffered bytes may reach the disk only now and a
    // full disk would otherwise go unnoticed.
    out.close();
    if (!out) return Error{"write error"};
    return {};
}

Status replace_file(const fs::path& path, std::string_view bytes) {
    if (path.has_parent_path())
        if (Status made = create_dirs(path.parent_path()); !made) return made;
    // Built a piece at a time: GCC 12 at -O3 warns wrongly (-Wrestrict) when the
    // name is one expression, and CI turns warnings into errors.
    fs::path name = path.stem();
    // For settings.json in process 412 the name becomes settings.412.json.tmp. The process id
    // keeps two running programs off each other's temporary file, and staying in the target's
    // folder keeps the rename on one file system.
    name += '.';
    name += std::to_string(process_id());
    name += path.extension();
    name += ".tmp";
    const fs::path temp = path.parent_path() / name;
    Status done = write_file_synced(temp, bytes);
    if (done) done = rename_over(temp, path);
    if (!done) {
        // Clean-up uses its own error code, so the caller receives the failure that caused it.
        std::error_code ec;
        fs::remove(temp, ec);
    }
    return done;
}

Status create_dirs(const fs::path& path) {
    std::error_code ec;
    fs::create_directories(path, ec);
    if (ec) return to_error(ec);
    return {};
}

Status remove_tree(const fs::path& path) {
    std::error_code ec;
    fs::remove_all(path, ec);
    if (ec) return to_error(ec);
    return {};
}

// Best-effort, depth-first deletion; returns true only when the path itself is gone, including
// when it was never there.
bool remove_what_can_be_removed(const fs::path& path) {
    std::error_code ec;
    // Does not follow links: a link to a folder is removed as a link and the folder's contents
    // stay untouched.
    const fs::file_status status = fs::symlink_status(path, ec);
    if (ec) return status.type() == fs::file_type::not_found;
    if (status.type() == fs::file_type::directory) {
        // Every entry is tried, whatever happened to the ones before it.
        fs::directory_iterator it(path, ec);
        if (!ec) {
            // Names are gathered before anything is deleted, because removing entries during
            // iteration leaves it unspecified what the iterator still visits.
            std::vector<fs::path> entries;
            for (const fs::directory_iterator end; it != end; it.increment(ec)) {
                if (ec) break;
                entries.push_back(it->path());
            }
            // Results can be ignored: a child that stays makes the folder non-empty, so removing
            // the folder below fails and reports it.
            for (const fs::path& entry : entries) (void)remove_what_can_be_removed(entry);
        }
    }
    ec.clear();
    fs::remove(path, ec);
    return !ec;
}

Status move_path(const fs::path& from, const fs::path& to) {
    std::error_code ec;
    // Tested first because a POSIX rename silently replaces an existing file. Looking at the link
    // itself makes even a dangling link count as occupied.
    if (fs::exists(fs::symlink_status(to, ec))) return to_error(std::make_error_code(std::errc::file_exists));
    fs::rename(from, to, ec);
    if (ec) return to_error(ec);
    return {};
}

bool path_exists(const fs::path& path) {
    std::error_code ec;
    return fs::exists(path, ec);
}

// Absent means the size could not be read, which keeps that case apart from a file of zero bytes.
std::optional<std::uint64_t> file_size_of(const fs::path& path) {
    std::error_code ec;
    const auto size = fs::file_size(path, ec);
    if (ec) return std::nullopt;
    return static_cast<std::uint64_t>(size);
}

std::optional<FileStamp> file_stamp(const fs::path& path) {
    std::error_code ec;
    const auto size = fs::file_size(path, ec);
    if (ec) return std::nullopt;
    const auto changed = fs::last_write_time(path, ec);
    if (ec) return std::nullopt;
    // The time is a raw tick count of the file clock, whose epoch and unit vary by platform; it
    // suits comparing stamps, not showing a date.
    return FileStamp{static_cast<std::uint64_t>(size), static_cast<std::int64_t>(changed.time_since_epoch().count())};
}

Result<std::vector<DirEntry>> list_dir(const fs::path& path) {
    std::error_code ec;
    fs::directory_iterator it(path, ec);
    if (ec) return to_error(ec);
    std::vector<DirEntry> entries;
    for (const fs::directory_iterator end; it != end; it.increment(ec)) {
        if (ec) return to_error(ec);
        DirEntry entry;
        entry.path = it->path();
        // Separate from the listing's error code, so one entry whose type cannot be read does not
        // end the whole listing.
        std::error_code type_ec;
        entry.is_dir = it->is_directory(type_ec);
        if (!entry.is_dir && it->is_regular_file(type_ec)) {
            const auto perms = it->status(type_ec).permissions();
            // One execute bit for owner, group or others is enough: mode 0744 counts, 0644 does
            // not.
            entry.is_executable =
                (perms & (fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec)) != fs::perms::none;
        }
        entries.push_back(std::move(entry));
    }
    // A failed increment turns the iterator into the end one and leaves the loop normally, so this
    // check keeps a partial listing from passing as complete.
    if (ec) return to_error(ec);
    return entries;
}

}  // namespace ov::platform
