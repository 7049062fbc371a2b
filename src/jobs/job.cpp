// The job pipeline: each stage starts one child process (curl, the archive tool, an
// installer), and jobs::tick moves the job on when it ends.
//
// Index, in file order (search for "[SECTION]"):
//   Small helpers
//   Downloading (curl)
//   Listing and unpacking archives
//   Moving the new version into place
//   Ends of stages, the installer and verification
//   Records, file names and archive listings
//   The pipeline: jobs::start, tick, cancel, progress

#include "jobs/job.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <fstream>
#include <limits>
#include <vector>

#include "base/ascii.h"
#include "jobs/safe_names.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "platform/process.h"
#include "platform/text.h"
#include "store/values.h"

namespace ov {

struct Verification {
    std::ifstream file;
    platform::Sha256 hash;
    std::string buffer;
    bool finished = false;
};

void VerificationDeleter::operator()(Verification* verification) const { delete verification; }

namespace {

// [SECTION] Small helpers

float seconds_since(platform::Instant since, platform::Instant now) {
    return std::chrono::duration<float>(now - since).count();
}

void fail(Job& job, Failure failure) {
    job.outcome.state = JobOutcome::State::Failed;
    job.outcome.failure = std::move(failure);
}

void enter(Job& job, JobStage stage, platform::Instant now) {
    job.stage = stage;
    job.since = now;
}

std::uint64_t saturating_add(std::uint64_t a, double b) {
    const double max = static_cast<double>(std::numeric_limits<std::uint64_t>::max());
    if (!(b > 0)) return a;
    if (b >= max) return std::numeric_limits<std::uint64_t>::max();
    const auto add = static_cast<std::uint64_t>(b);
    return a > std::numeric_limits<std::uint64_t>::max() - add ? std::numeric_limits<std::uint64_t>::max() : a + add;
}

void remove_file(const std::filesystem::path& file) {
    std::error_code ec;
    std::filesystem::remove(file, ec);
}

Failure cannot_write(const std::filesystem::path& folder, std::string error) {
    return {cause::kCannotWrite, {{"folder", platform::path_to_utf8(folder)}}, std::move(error)};
}

// [SECTION] Downloading (curl)

// A job's download keeps to https unless a sha256 checks what arrives, and continues
// whatever the file already holds (-C -).
std::vector<std::string> curl_arguments(const Job& job, const std::filesystem::path& headers) {
    std::vector<std::string> args = jobs::bounded_curl_arguments(job.url, job.sha256.empty() ? "=https" : "=http,https",
                                                                 job.limits, jobs::download_cap(job));
    args.insert(args.end(), {"-s", "-f", "-D", platform::path_to_utf8(headers), "-C", "-", "-o",
                             platform::path_to_utf8(*job.file), job.url});
    return args;
}

// Starts curl on the job's file: it continues whatever the file already holds.
void start_download(Job& job, platform::Instant now) {
    const auto& file = *job.file;
    job.resumed_from = platform::file_size_of(file).value_or(0);
    job.done = job.resumed_from;
    job.rate_samples.clear();
    const auto headers = headers_file(file);
    // One writer per file: curl holds this lock for as long as it runs, even when the
    // launcher that started it was killed; a curl left running that way is waited out.
    auto lock = platform::FileLock::try_lock(writer_lock_file(file));
    if (!lock) return fail(job, cannot_write(file.parent_path(), lock.error()));
    if (!*lock) return fail(job, {cause::kOtherWriter, {}, {}});
    remove_file(headers);
    auto child =
        platform::Child::start(job.tools.curl, curl_arguments(job, headers), {.output = std::nullopt, .hold = &**lock});
    if (!child) return fail(job, tool_not_started(job.tools.curl, child.error()));
    job.child = std::move(child).value();
    enter(job, JobStage::Downloading, now);
}

// The server would not continue the kept part: it goes, and the file comes once more from its start.
bool restart_download(Job& job, platform::Instant now) {
    if (job.restarted) return false;
    job.restarted = true;
    remove_file(*job.file);
    start_download(job, now);
    return true;
}

// Whether the download's average rate over the last slow window stayed under the limit.
bool too_slow(Job& job, platform::Instant now) {
    auto& samples = job.rate_samples;
    if (samples.empty() || now - samples.back().first >= std::chrono::seconds(1)) samples.emplace_back(now, job.done);
    const auto window = std::chrono::seconds(job.limits.slow_window_seconds);
    // Keep the newest sample that is at least a window old, and what came after it.
    while (samples.size() > 1 && now - samples[1].first >= window) samples.pop_front();
    const auto& [since, bytes] = samples.front();
    if (now - since < window || job.done < bytes) return false;
    const double seconds = std::chrono::duration<double>(now - since).count();
    return static_cast<double>(job.done - bytes) < static_cast<double>(job.limits.slow_rate_bytes) * seconds;
}

// [SECTION] Listing and unpacking archives

// A small file written and removed: whether the folder takes new files.
Status probe_write(const std::filesystem::path& folder) {
    const auto probe = folder / ".suiteov-probe";
    Status written = platform::write_file(probe, "");
    remove_file(probe);
    return written;
}

// Before anything is unpacked the archive tool lists the archive, so that one that
// would unpack to more than the limit or the drive's free space is refused.
void start_listing(Job& job) {
    // The archive tool reads many formats; under the name .zip only a zip is taken.
    if (!has_zip_signature(*job.file)) {
        remove_file(*job.file);
        return fail(job, {cause::kNotZip, {}, {}});
    }
    const auto listing = listing_file(*job.file);
    remove_file(listing);
    auto child = platform::Child::start(
        job.tools.tar, {"-tv", "--numeric-owner", "-f", platform::path_to_utf8(*job.file)}, {.output = listing});
    if (!child) return fail(job, tool_not_started(job.tools.tar, child.error()));
    job.child = std::move(child).value();
    job.listing = true;
}

// The archive tool unpacks into a staging folder beside the app's folder, so that a
// failure never touches the version in place.
void start_unpack(Job& job) {
    const auto staging = staging_folder(job.dir);
    (void)platform::remove_what_can_be_removed(staging);  // left by an earlier try
    Status made = platform::create_dirs(staging);
    if (made) made = probe_write(staging);
    if (!made) {
        (void)platform::remove_what_can_be_removed(staging);
        return fail(job, cannot_write(job.dir.parent_path(), made.error()));
    }
    // Owners and special modes from the archive are never restored, even for an administrator.
    auto child = platform::Child::start(
        job.tools.tar, {"-x", "--no-same-owner", "--no-same-permissions", "-f", platform::path_to_utf8(*job.file), "-C",
                        platform::path_to_utf8(staging)});
    if (!child) {
        (void)platform::remove_what_can_be_removed(staging);
        return fail(job, tool_not_started(job.tools.tar, child.error()));
    }
    job.child = std::move(child).value();
}

// [SECTION] Moving the new version into place

// Moves the entries of `from` that `to` lacks into `to`, folder by folder; links are
// moved as they are, never followed. False when something could not be moved.
bool carry_over(const std::filesystem::path& from, const std::filesystem::path& to) {
    std::error_code ec;
    bool all = true;
    for (std::filesystem::directory_iterator it(from, ec), end; !ec && it != end; it.increment(ec)) {
        const auto target = to / it->path().filename();
        std::error_code type_ec;
        const auto there = std::filesystem::symlink_status(target, type_ec);
        if (there.type() == std::filesystem::file_type::not_found) {
            if (!platform::move_path(it->path(), target)) all = false;
        } else if (it->is_directory(type_ec) && !it->is_symlink(type_ec) &&
                   there.type() == std::filesystem::file_type::directory) {
            if (!carry_over(it->path(), target)) all = false;
        }
    }
    return all && !ec;
}

// Removes the folders below `dir` and `dir` itself while they hold nothing else; true
// when nothing is left.
bool remove_empty_folders(const std::filesystem::path& dir) {
    std::error_code ec;
    for (std::filesystem::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        if (it->is_directory(ec) && !it->is_symlink(ec)) (void)remove_empty_folders(it->path());
    }
    return std::filesystem::remove(dir, ec) && !ec;
}

// The steps of a move into place from the point a kill left it at; each step is
// skipped when it was done already. `stopped` tells that `halt` stopped it.
Status move_into_place(const std::filesystem::path& dir, const std::function<bool(MoveStep)>& halt, bool& stopped) {
    const auto staging = staging_folder(dir);
    const auto previous = previous_folder(dir);
    const auto halted = [&](MoveStep step) { return stopped = halt && halt(step); };
    if (platform::path_exists(staging)) {
        if (platform::path_exists(dir) && !platform::path_exists(previous)) {
            if (halted(MoveStep::Aside)) return {};
            if (Status aside = platform::move_path(dir, previous); !aside) return aside;
        }
        if (!platform::path_exists(dir)) {
            if (halted(MoveStep::Into)) return {};
            if (Status moved = platform::move_path(staging, dir); !moved) {
                if (platform::path_exists(previous)) (void)platform::move_path(previous, dir);
                return moved;
            }
        }
    }
    if (!platform::path_exists(previous)) return {};
    if (halted(MoveStep::CarryOver)) return {};
    // What could not move along stays aside rather than being lost.
    if (!carry_over(previous, dir)) return {};
    if (halted(MoveStep::Cleanup)) return {};
    (void)platform::remove_what_can_be_removed(previous);
    return {};
}

// The unpacked version takes the app's folder. Files the old folder holds that the
// new version does not bring (settings a portable app keeps beside itself) move
// along; the old version waits aside until the new one is in place. The move is
// written down first, so that a start after a kill at any step finishes it.
void commit_unpack(Job& job) {
    const auto staging = staging_folder(job.dir);
    const auto previous = previous_folder(job.dir);
    const auto leave = [&](Failure failure) {
        (void)platform::remove_what_can_be_removed(staging);
        fail(job, std::move(failure));
    };
    // An earlier update could not carry everything over: what waits there may be the
    // only copy. It goes back into the folder where that is free, and is never deleted.
    if (platform::path_exists(previous)) {
        if (platform::path_exists(job.dir)) (void)carry_over(previous, job.dir);
        else
            (void)platform::move_path(previous, job.dir);
        if (platform::path_exists(previous) && !remove_empty_folders(previous))
            return leave({cause::kPreviousKept, {{"folder", platform::path_to_utf8(previous)}}, {}});
    }
    if (job.halt_before && job.halt_before(MoveStep::Journal)) return;
    if (!job.journal.empty()) {
        Installed moving;
        moving.apps[job.app_id] = installed_record(job, 0);
        if (Status saved = save_installed(job.journal, moving); !saved)
            return leave(cannot_write(job.journal.parent_path(), saved.error()));
    }
    bool stopped = false;
    if (Status moved = move_into_place(job.dir, job.halt_before, stopped); !moved) {
        remove_file(job.journal);
        return leave({cause::kCannotReplace, {{"folder", platform::path_to_utf8(job.dir)}}, moved.error()});
    }
    if (stopped) return;
    job.outcome.state = JobOutcome::State::Succeeded;
}

// [SECTION] Ends of stages, the installer and verification

// Why an unpack failed: the folder refuses files, or the archive is bad (it is
// deleted so that the next try fetches it again).
void unpack_failed(Job& job, const platform::ExitStatus& status) {
    const auto staging = staging_folder(job.dir);
    Status writable = probe_write(staging);
    (void)platform::remove_what_can_be_removed(staging);
    if (!writable) return fail(job, cannot_write(job.dir.parent_path(), status.text));
    remove_file(*job.file);
    fail(job, {cause::kNotUnpacked, {}, status.text});
}

// The installer, archive tool or downloaded program for the file, by its extension.
void start_installer(Job& job) {
    const auto& file = *job.file;
    const std::string ext = lower_extension(file);
    if (ext == "zip") return start_listing(job);
    if (ext != "msi" && ext != "exe") return;  // nothing to run for other files
    (void)platform::create_dirs(job.dir);
    const auto& tools = job.tools;
    Result<platform::Child> child = Error{};
    if (ext == "msi") {
        child = platform::Child::start(tools.msiexec, {"/i", platform::path_to_utf8(file), "/passive"},
                                       {.msi_properties = {{"INSTALLFOLDER", platform::path_to_utf8(job.dir)}}});
        if (!child)
            return fail(job, installer_not_started(child.error_code(), tool_not_started(tools.msiexec, child.error())));
    } else {
        (void)platform::make_executable(file);
        child = platform::Child::start(platform::path_to_utf8(file), {});
        if (!child)
            return fail(job,
                        installer_not_started(child.error_code(), {cause::kInstallerNotStarted, {}, child.error()}));
    }
    job.child = std::move(child).value();
}

// The listing has ended: unpack when the archive fits, else say why not.
void listing_ended(Job& job, const platform::ExitStatus& status) {
    job.listing = false;
    const auto listing = listing_file(*job.file);
    const auto text = platform::read_file(listing);
    remove_file(listing);
    const auto size = status.success && text ? unpacked_size(*text) : std::nullopt;
    if (!size) {
        remove_file(*job.file);
        return fail(job, {cause::kNotListed, {}, status.success ? std::string() : status.text});
    }
    if (const auto unsafe = unsafe_entry(*text)) {
        remove_file(*job.file);
        return fail(job, {cause::kUnsafeEntry, {{"entry", *unsafe}}, {}});
    }
    if (*size > job.limits.unpacked_max) {
        remove_file(*job.file);
        return fail(job, {cause::kArchiveTooLarge,
                          {{"size", format_bytes(*size)}, {"limit", format_bytes(job.limits.unpacked_max)}},
                          {}});
    }
    // The staging folder sits beside the app's folder, on the same drive.
    if (const auto free = platform::free_space(job.dir.parent_path()); free && *size > *free)
        return fail(job, {cause::kNoSpace, {{"size", format_bytes(*size)}, {"free", format_bytes(*free)}}, {}});
    start_unpack(job);
}

// Hashes the next slice of the download; true once the digest is known.
bool hash_slice(Job& job) {
    auto& v = *job.verification;
    if (v.finished) return true;
    v.buffer.resize(kHashSliceBytes);
    v.file.read(v.buffer.data(), static_cast<std::streamsize>(v.buffer.size()));
    v.hash.update(std::string_view(v.buffer.data(), static_cast<size_t>(v.file.gcount())));
    if (v.file.eof()) {
        v.finished = true;
        return true;
    }
    if (!v.file) {
        v.finished = true;  // a read error ends in a mismatch below
    }
    return v.finished;
}

void finish_verification(Job& job, platform::Instant now) {
    const std::string digest = job.verification->hash.finish();
    const bool read_ok = !job.verification->file.bad();
    job.verification.reset();
    if (read_ok && digest == job.sha256) {
        enter(job, JobStage::Installing, now);
        return start_installer(job);
    }
    if (job.checking_kept) {
        // A kept file that does not match yet may be the part a cancel left: continue it.
        job.checking_kept = false;
        return start_download(job, now);
    }
    // Continuing a kept part gave a bad file: the part was not the start of this file.
    if (job.resumed_from > 0 && restart_download(job, now)) return;
    // A bad file must not be continued or reused by the next try.
    remove_file(*job.file);
    fail(job, {cause::kMismatch, {}, {}});
}

// curl has ended: read what the server answered, then go on, start again from zero,
// or fail with the cause.
void download_ended(Job& job, const platform::ExitStatus& status, platform::Instant now) {
    // curl has ended, and with it its hold on the file.
    remove_file(writer_lock_file(*job.file));
    const auto headers = headers_file(*job.file);
    const auto dump = platform::read_file(headers);
    remove_file(headers);
    const HttpAnswer answer = read_http_answer(dump ? std::string_view(*dump) : std::string_view());
    if (job.resumed_from > 0) {
        const bool range_refused = answer.status == 416 || status.code == 33u || status.code == 36u;
        // "Nothing left to send" for a file that is exactly complete.
        const auto size = platform::file_size_of(*job.file);
        const bool complete = answer.status == 416 && answer.full_size && size && *answer.full_size == *size;
        if (range_refused && !complete) {
            if (restart_download(job, now)) return;
        } else if (complete) {
            job.done = *size;
            job.total = job.done == 0 ? 1 : job.done;
            return enter(job, JobStage::Verifying, now);
        }
    }
    if (!status.success) {
        const DownloadBounds bounds{job.limits.low_speed_seconds, jobs::download_cap(job), !job.sha256.empty()};
        Failure failure = download_failure(status, answer, job.file->parent_path(), bounds);
        // A file past its cap cannot be continued into anything installable.
        if (failure.cause == cause::kTooLarge) remove_file(*job.file);
        return fail(job, std::move(failure));
    }
    job.total = job.done == 0 ? 1 : job.done;
    enter(job, JobStage::Verifying, now);
}

}  // namespace

// [SECTION] Records, file names and archive listings

Job Job::make(std::string app_id, JobKind kind, std::string version, std::uint64_t total, std::string url,
              std::filesystem::path dir, std::string sha256, platform::Instant now) {
    Job job;
    job.app_id = std::move(app_id);
    job.kind = kind;
    job.version = std::move(version);
    job.total = total;
    job.declared = total;
    job.url = std::move(url);
    job.dir = std::move(dir);
    job.sha256 = std::move(sha256);
    job.since = now;
    return job;
}

InstalledApp installed_record(const Job& job, std::int64_t at) {
    InstalledApp record;
    record.version = job.version;
    record.kind = "simulated";
    if (job.file) {
        const std::string ext = lower_extension(*job.file);
        if (!ext.empty()) {
            if (ext == "msi") {
                record.kind = "msi";
                record.package = platform::path_to_utf8(*job.file);
            } else {
                record.kind = ext == "zip" ? "zip" : "exe";
            }
        }
    }
    record.path = job.url.empty() ? std::string() : platform::path_to_utf8(job.dir);
    if (!job.url.empty()) record.install_root = platform::path_to_utf8(job.root);
    record.installed_at = at;
    record.demo = job.url.empty();
    return record;
}

std::string lower_extension(const std::filesystem::path& file) {
    const std::string ext = platform::path_to_utf8(file.extension());
    return ascii_lower(ext.empty() ? ext : ext.substr(1));
}

std::string download_file_name(std::string_view app_id, std::string_view url) {
    std::string_view name = url;
    if (const auto slash = name.rfind('/'); slash != std::string_view::npos) name = name.substr(slash + 1);
    if (const auto query = name.find('?'); query != std::string_view::npos) name = name.substr(0, query);
    std::string file(app_id);
    file += '-';
    file += name;
    return safe_component(file);
}

std::optional<std::uint64_t> unpacked_size(std::string_view listing) {
    // "-rw-r--r--  0 1000   1000      16 Dec 14 02:00 name": the fifth field is the size;
    // only regular files take space.
    std::uint64_t total = 0;
    while (!listing.empty()) {
        const std::size_t end = std::min(listing.find('\n'), listing.size());
        std::string_view line = listing.substr(0, end);
        listing.remove_prefix(std::min(end + 1, listing.size()));
        std::vector<std::string_view> fields;
        while (fields.size() < 5) {
            const std::size_t from = line.find_first_not_of(" \t\r");
            if (from == std::string_view::npos) break;
            line.remove_prefix(from);
            const std::size_t to = std::min(line.find_first_of(" \t\r"), line.size());
            fields.push_back(line.substr(0, to));
            line.remove_prefix(to);
        }
        if (fields.empty()) continue;
        if (fields.size() < 5) return std::nullopt;
        if (!fields[0].starts_with('-')) continue;
        std::uint64_t size = 0;
        const auto [at, ec] = std::from_chars(fields[4].data(), fields[4].data() + fields[4].size(), size);
        if (ec != std::errc() || at != fields[4].data() + fields[4].size()) return std::nullopt;
        total = size > std::numeric_limits<std::uint64_t>::max() - total ? std::numeric_limits<std::uint64_t>::max()
                                                                         : total + size;
    }
    return total;
}

namespace {

// The fields of a listing line before the name, and the name with what follows it:
// mode, links, owner, group, size, month, day, time or year, then the name.
constexpr std::size_t kFieldsBeforeName = 8;

std::optional<std::pair<std::string_view, std::string_view>> mode_and_name(std::string_view line) {
    std::string_view mode;
    std::size_t fields = kFieldsBeforeName;
    for (std::size_t field = 0; field < fields; ++field) {
        const std::size_t from = line.find_first_not_of(" \t");
        if (from == std::string_view::npos) return std::nullopt;
        line.remove_prefix(from);
        const std::size_t to = std::min(line.find_first_of(" \t"), line.size());
        if (field == 0) mode = line.substr(0, to);
        // A device shows "major, minor" where a file shows its size.
        if (field == 4 && line.substr(0, to).ends_with(',')) ++fields;
        line.remove_prefix(to);
    }
    if (line.empty()) return std::nullopt;
    return std::pair{mode, line.substr(1)};
}

// Whether a link at `name` (a path inside the archive) pointing to `target` stays inside.
bool link_stays_inside(std::string_view name, std::string_view target) {
    if (target.empty() || target.starts_with('/') || target.starts_with('\\') ||
        (target.size() > 1 && target[1] == ':'))
        return false;
    std::filesystem::path link = platform::path_from_utf8(name);
    const auto resolved = (link.parent_path() / platform::path_from_utf8(target)).lexically_normal();
    for (const auto& part : resolved) {
        if (part == "..") return false;
    }
    return true;
}

}  // namespace

std::optional<std::string> unsafe_entry(std::string_view listing) {
    while (!listing.empty()) {
        const std::size_t end = std::min(listing.find('\n'), listing.size());
        std::string_view line = listing.substr(0, end);
        listing.remove_prefix(std::min(end + 1, listing.size()));
        if (line.ends_with('\r')) line.remove_suffix(1);
        if (line.find_first_not_of(" \t") == std::string_view::npos) continue;
        const auto parsed = mode_and_name(line);
        if (!parsed) return std::string(line);
        const auto [mode, name] = *parsed;
        if (mode.size() < 10) return std::string(name);
        // Set-user and set-group bits show as s or S in the owner's and the group's place.
        if (mode[3] == 's' || mode[3] == 'S' || mode[6] == 's' || mode[6] == 'S') return std::string(name);
        if (mode[0] == '-' || mode[0] == 'd') continue;
        if (mode[0] == 'l') {
            const std::size_t arrow = name.find(" -> ");
            if (arrow != std::string_view::npos && link_stays_inside(name.substr(0, arrow), name.substr(arrow + 4)))
                continue;
        }
        // Hard links ("h", "name link to target") point at entries of the archive itself.
        if (mode[0] == 'h') continue;
        return std::string(name);
    }
    return std::nullopt;
}

bool has_zip_signature(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    char head[4] = {};
    if (!in.read(head, sizeof head)) return false;
    // A local file header, or the end record of an empty archive.
    return std::string_view(head, 4) == std::string_view("PK\x03\x04", 4) ||
           std::string_view(head, 4) == std::string_view("PK\x05\x06", 4);
}

std::filesystem::path writer_lock_file(const std::filesystem::path& download) {
    auto name = download.filename();
    name += ".lock";
    return download.parent_path() / name;
}

std::filesystem::path listing_file(const std::filesystem::path& download) {
    return download.parent_path() / "archive-listing.txt";
}

std::filesystem::path headers_file(const std::filesystem::path& download) {
    // One name for every download: jobs run one at a time, and a name built from the
    // download's could pass the file system's limit where the download's does not.
    return download.parent_path() / "curl-headers.txt";
}

namespace {

// A sibling of the folder: its name with `suffix` added (a trailing separator ignored).
std::filesystem::path beside(std::filesystem::path dir, std::string_view suffix) {
    if (!dir.has_filename()) dir = dir.parent_path();
    auto name = dir.filename();
    name += suffix;
    return dir.parent_path() / name;
}

}  // namespace

std::filesystem::path staging_folder(const std::filesystem::path& dir) { return beside(dir, ".suiteov-staging"); }

std::filesystem::path previous_folder(const std::filesystem::path& dir) { return beside(dir, ".suiteov-previous"); }

// [SECTION] The pipeline: jobs::start, tick, cancel, progress

namespace jobs {

void start(Job& job, const std::filesystem::path& downloads, platform::Instant now) {
    if (job.kind == JobKind::Uninstall) return enter(job, JobStage::Removing, now);
    if (job.url.empty()) return enter(job, JobStage::Downloading, now);

    // Only web downloads, and code from plain http only with a checksum to hold it to.
    if (!is_web_address(job.url)) return fail(job, {cause::kNotWeb, {}, {}});
    if (job.sha256.empty() && !is_https_address(job.url)) return fail(job, {cause::kPlainHttp, {}, {}});

    job.file = downloads / platform::path_from_utf8(download_file_name(job.app_id, job.url));
    Status writable = platform::create_dirs(downloads);
    if (writable) writable = probe_write(downloads);
    if (!writable) return fail(job, cannot_write(downloads, writable.error()));
    // A kept download is used only when its checksum says it is whole; else curl continues it.
    if (const auto size = platform::file_size_of(*job.file); size && *size > 0 && !job.sha256.empty()) {
        job.done = *size;
        job.checking_kept = true;
        return enter(job, JobStage::Verifying, now);
    }
    start_download(job, now);
}

void tick(Job& job, float seconds, platform::Instant now) {
    if (!job.outcome.running()) return;
    const float elapsed = seconds_since(job.since, now);
    switch (job.stage) {
        case JobStage::Waiting: return;
        case JobStage::Downloading: {
            if (!job.child) {
                job.done = saturating_add(job.done, static_cast<double>(seconds) * kSimulatedBytesPerSecond);
                if (job.done >= job.total) {
                    job.done = job.total;
                    enter(job, JobStage::Verifying, now);
                }
                return;
            }
            if (job.file) {
                if (const auto size = platform::file_size_of(*job.file)) {
                    job.done = *size;
                    job.total = std::max(job.total, job.done);
                }
            }
            // curl checks its size cap only against a length the server announces.
            if (const std::uint64_t cap = jobs::download_cap(job); job.done > cap) {
                job.child->terminate();
                job.child.reset();
                remove_file(writer_lock_file(*job.file));
                remove_file(headers_file(*job.file));
                remove_file(*job.file);
                return fail(job, too_large(cap));
            }
            auto polled = job.child->poll();
            if (!polled) return fail(job, {cause::kLostTrack, {}, polled.error()});
            if (!polled->has_value()) {
                if (!too_slow(job, now)) return;
                // The part stays: the next try continues it.
                job.child->terminate();
                job.child.reset();
                remove_file(writer_lock_file(*job.file));
                remove_file(headers_file(*job.file));
                return fail(job, {cause::kTooSlow,
                                  {{"rate", format_bytes(job.limits.slow_rate_bytes)},
                                   {"seconds", std::to_string(job.limits.slow_window_seconds)}},
                                  {}});
            }
            const platform::ExitStatus status = **polled;
            job.child.reset();
            return download_ended(job, status, now);
        }
        case JobStage::Verifying: {
            if (job.file && !job.sha256.empty()) {
                if (!job.verification) {
                    job.verification.reset(new Verification());
                    job.verification->file.open(*job.file, std::ios::binary);
                    if (!job.verification->file) job.verification->finished = true;
                }
                if (!hash_slice(job) || elapsed < kVerifySeconds) return;
                return finish_verification(job, now);
            }
            if (elapsed < kVerifySeconds) return;
            enter(job, JobStage::Installing, now);
            if (job.file) start_installer(job);
            return;
        }
        case JobStage::Installing: {
            if (!job.child) {
                if (elapsed >= kSimulatedInstallSeconds) job.outcome.state = JobOutcome::State::Succeeded;
                return;
            }
            auto polled = job.child->poll();
            if (!polled) return fail(job, {cause::kLostTrack, {}, polled.error()});
            if (!polled->has_value()) return;
            const platform::ExitStatus status = **polled;
            job.child.reset();
            if (job.listing) return listing_ended(job, status);
            const std::string ext = lower_extension(*job.file);
            if (ext == "zip") return status.success ? commit_unpack(job) : unpack_failed(job, status);
            if (!status.success)
                return fail(job, ext == "msi" ? msi_failure(status) : Failure{cause::kInstallerError, {}, status.text});
            job.outcome.state = JobOutcome::State::Succeeded;
            return;
        }
        case JobStage::Removing:
            if (elapsed >= kRemoveSeconds) job.outcome.state = JobOutcome::State::Succeeded;
            return;
    }
}

void cancel(Job& job) {
    auto child = std::exchange(job.child, std::nullopt);
    if (!child) return;
    child->terminate();
    if (job.stage == JobStage::Downloading && job.file) remove_file(writer_lock_file(*job.file));
    if (job.listing && job.file) remove_file(listing_file(*job.file));
    if (job.stage == JobStage::Installing && job.file && lower_extension(*job.file) == "zip")
        (void)platform::remove_what_can_be_removed(staging_folder(job.dir));
}

std::optional<std::pair<std::string, InstalledApp>> finish_interrupted_move(const std::filesystem::path& journal) {
    const Loaded<Installed> loaded = read_installed(journal);
    if (loaded.state == FileState::Missing) return std::nullopt;
    const auto forget = [&] {
        remove_file(journal);
        return std::nullopt;
    };
    if (loaded.value.apps.size() != 1) return forget();
    const auto& [id, record] = *loaded.value.apps.begin();
    if (record.path.empty()) return forget();
    const auto dir = platform::path_from_utf8(record.path);
    const auto staging = staging_folder(dir);
    const auto previous = previous_folder(dir);
    // Killed with the old version moved aside and nothing in its place: it comes back.
    if (!platform::path_exists(staging) && !platform::path_exists(dir)) {
        if (platform::path_exists(previous)) (void)platform::move_path(previous, dir);
        return forget();
    }
    bool stopped = false;
    if (Status moved = move_into_place(dir, {}, stopped); !moved || !platform::path_exists(dir)) return forget();
    return std::pair{id, record};
}

float progress(const Job& job) {
    if (job.total == 0) return 0.0f;
    return std::min(1.0f, static_cast<float>(static_cast<double>(job.done) / static_cast<double>(job.total)));
}

std::uint64_t download_cap(const Job& job) {
    return job.exact_size ? job.declared : size_cap(job.declared, job.limits);
}

std::vector<std::string> bounded_curl_arguments(const std::string& url, const std::string& protocols,
                                                const JobLimits& limits, std::uint64_t cap) {
    std::vector<std::string> args{"-q"};
    for (std::string& arg : platform::curl_system_arguments(url)) args.push_back(std::move(arg));
    args.insert(args.end(), {"-g", "-L", "--max-redirs", std::to_string(limits.max_redirects), "--proto", protocols,
                             "--proto-redir", protocols, "--connect-timeout", std::to_string(limits.connect_seconds),
                             "--speed-limit", std::to_string(limits.low_speed_bytes), "--speed-time",
                             std::to_string(limits.low_speed_seconds), "--max-filesize", std::to_string(cap)});
    return args;
}

std::uint64_t size_cap(std::uint64_t declared, const JobLimits& limits) {
    constexpr std::uint64_t kMax = std::numeric_limits<std::uint64_t>::max();
    const std::uint64_t times_four = declared > kMax / 4 ? kMax : declared * 4;
    const std::uint64_t plus_slack = declared > kMax - limits.size_slack ? kMax : declared + limits.size_slack;
    return std::max(times_four, plus_slack);
}

}  // namespace jobs

}  // namespace ov
