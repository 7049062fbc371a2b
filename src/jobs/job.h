#pragma once
// One install, update, reinstall or uninstall, driven through child processes
// that are polled once per frame and never waited for.

#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "jobs/causes.h"
#include "platform/clock.h"
#include "platform/process.h"
#include "store/installed.h"

namespace ov {

enum class JobKind { Install, Update, Reinstall, Uninstall };
enum class JobStage { Waiting, Downloading, Verifying, Installing, Removing };

struct JobOutcome {
    enum class State { Running, Succeeded, Failed };
    State state = State::Running;
    Failure failure;  // for Failed

    bool running() const { return state == State::Running; }
    // The failure as the user reads it.
    std::string text(bool spanish = false) const { return failure_text(failure, spanish); }
};

// The hashing of a downloaded file, a slice per frame; only the job functions see into it.
struct Verification;
struct VerificationDeleter {
    void operator()(Verification* verification) const;
};

// Bounds on a download and an unpack, so that no server or archive can hold a job or fill the disk. Tests
// lower them through the job so that a stalled download fails in seconds.
struct JobLimits {
    int connect_seconds = 30;
    // Slower than this many bytes per second for this many seconds fails the download.
    int low_speed_bytes = 1024;
    int low_speed_seconds = 30;
    int max_redirects = 10;
    // The declared size is an estimate: a download may reach
    // max(4 × declared, declared + size_slack) bytes.
    std::uint64_t size_slack = 256ull * 1024 * 1024;
    // An archive whose files add up to more than this is not unpacked.
    std::uint64_t unpacked_max = 64ull * 1024 * 1024 * 1024;
    // A download whose average over any `slow_window_seconds` stays under this many bytes
    // per second fails: a server that drips just fast enough cannot hold the queue for days.
    std::uint64_t slow_rate_bytes = 16 * 1024;
    int slow_window_seconds = 300;
    // A catalog feed and its signature arrive within this many seconds, or the check fails.
    int fetch_total_seconds = 120;
};

// The steps of moving an unpacked version into the app's folder, in order.
enum class MoveStep { Journal, Aside, Into, CarryOver, Cleanup };

struct Job {
    std::optional<platform::Child> child;
    std::string app_id;
    std::string version;
    std::string url;  // empty: a simulated job
    std::filesystem::path dir;
    std::optional<std::filesystem::path> file;
    JobOutcome outcome;
    platform::Instant since;
    std::uint64_t done = 0;
    std::uint64_t total = 0;
    JobKind kind = JobKind::Install;
    JobStage stage = JobStage::Waiting;
    std::string sha256;  // expected digest of the download, lower-case hex; may be empty
    std::unique_ptr<Verification, VerificationDeleter> verification;
    // The install root in force when the app was first installed; empty when unknown.
    std::filesystem::path root;
    // A download found in the downloads folder is being checked before any request.
    bool checking_kept = false;
    // Bytes the file already held when curl was asked to continue it; 0: from the start.
    std::uint64_t resumed_from = 0;
    // The download was started once more from zero after the server refused to continue it.
    bool restarted = false;
    // The size the catalog declares, before the download raises `total`.
    std::uint64_t declared = 0;
    // The declared size is the release's exact size in bytes: the download may not pass it.
    bool exact_size = false;
    JobLimits limits;
    // The tools the job starts; tests put stand-ins in their place.
    platform::Tools tools = platform::tools();
    // The child is the archive tool listing the archive, before anything is unpacked.
    bool listing = false;
    // Where the move into place is written down before it begins; empty: nowhere.
    std::filesystem::path journal;
    // (moment, bytes downloaded) about once a second, over the last slow window.
    std::deque<std::pair<platform::Instant, std::uint64_t>> rate_samples;
    // For tests: the move stops before a step for which this returns true, as a kill there would.
    std::function<bool(MoveStep)> halt_before;

    static Job make(std::string app_id, JobKind kind, std::string version, std::uint64_t total, std::string url,
                    std::filesystem::path dir, std::string sha256, platform::Instant now);
};

// Seconds of the fixed pauses.
inline constexpr float kVerifySeconds = 0.8f;
inline constexpr float kSimulatedInstallSeconds = 1.6f;
inline constexpr float kRemoveSeconds = 1.0f;
// Bytes per second of a simulated download.
inline constexpr double kSimulatedBytesPerSecond = 18.0 * 1024 * 1024;
// Bytes hashed per frame while verifying, so that no frame blocks for long.
inline constexpr std::size_t kHashSliceBytes = 2 * 1024 * 1024;

// The steps of one job, apart from the queue's (run_job_queue, cancel_job), which
// calls them for the app whose turn it is.
namespace jobs {

// Begins the first working stage of a waiting job.
void start(Job& job, const std::filesystem::path& downloads, platform::Instant now);
// Advances the job; `seconds` is the time since the previous frame.
void tick(Job& job, float seconds, platform::Instant now);
// Stops the child process, if any; a half-unpacked archive goes with it.
void cancel(Job& job);
// Downloaded fraction, 0..1.
float progress(const Job& job);
// Finishes a move into place that a kill interrupted, from its journal: the app id and
// record to store when the new version is in place; absent when there was no move or
// the old version was put back (the journal is then removed). The caller removes the
// journal once the record is saved.
std::optional<std::pair<std::string, InstalledApp>> finish_interrupted_move(const std::filesystem::path& journal);
// The most bytes a download of `declared` bytes may have.
std::uint64_t size_cap(std::uint64_t declared, const JobLimits& limits);
// The most bytes this job's download may have: its exact size, or the cap of its estimate.
std::uint64_t download_cap(const Job& job);
// curl's first arguments for every transfer, a job's download or a feed's: no
// configuration file (-q), the system's own options for `url` (a proxy), the address
// taken literally (-g), every request, redirects included, kept to `protocols`
// ("=https"), and the transfer bounded in time and to `cap` bytes.
std::vector<std::string> bounded_curl_arguments(const std::string& url, const std::string& protocols,
                                                const JobLimits& limits, std::uint64_t cap);

}  // namespace jobs

// The installed-apps record of a finished install, update or reinstall made at `at`.
InstalledApp installed_record(const Job& job, std::int64_t at);

// The file's extension without its dot, ASCII letters in lower case.
std::string lower_extension(const std::filesystem::path& file);

// The file name a download is stored under: app id, "-", the address's last path part.
std::string download_file_name(std::string_view app_id, std::string_view url);

// What an archive's listing (bsdtar -tv --numeric-owner) says its files add up to;
// absent when the listing cannot be read.
std::optional<std::uint64_t> unpacked_size(std::string_view listing);
// The first entry of an archive's listing (bsdtar -tv) that unpacking must not make:
// anything but a regular file or folder (device nodes, fifos, sockets), a file with
// the set-user or set-group bit, or a link whose target leaves the app's folder.
// Absent when every entry is plain.
std::optional<std::string> unsafe_entry(std::string_view listing);
// Whether the file starts with a zip archive's signature.
bool has_zip_signature(const std::filesystem::path& file);

// The lock that the one curl writing a download holds, beside it.
std::filesystem::path writer_lock_file(const std::filesystem::path& download);
// Where the archive tool writes an archive's listing, beside it.
std::filesystem::path listing_file(const std::filesystem::path& download);

// Where curl writes the response headers of a download, beside it.
std::filesystem::path headers_file(const std::filesystem::path& download);
// The folders beside an app's folder that an archive is unpacked into, and that the
// previous version waits in while the new one moves into place.
std::filesystem::path staging_folder(const std::filesystem::path& dir);
std::filesystem::path previous_folder(const std::filesystem::path& dir);

}  // namespace ov
