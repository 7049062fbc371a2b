#pragma once
// One install, update, reinstall or uninstall, driven through child processes
// that are polled once per frame and never waited for.

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>

#include "platform/platform.h"

namespace ov {

enum class JobKind { Install, Update, Reinstall, Uninstall };
enum class JobStage { Waiting, Downloading, Verifying, Installing, Removing };

struct JobOutcome {
    enum class State { Running, Succeeded, Failed };
    State state = State::Running;
    std::string message;  // for Failed

    bool running() const { return state == State::Running; }
};

// Hashing of the downloaded file, a slice per frame.
struct Verification {
    std::ifstream file;
    platform::Sha256 hash;
    std::string buffer;
    bool finished = false;
};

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
    std::unique_ptr<Verification> verification;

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

// Begins the first working stage of a waiting job.
void start(Job& job, const std::filesystem::path& downloads, platform::Instant now);
// Advances the job; `seconds` is the time since the previous frame.
void tick(Job& job, float seconds, platform::Instant now);
// Stops the child process, if any.
void cancel(Job& job);
// Downloaded fraction, 0..1.
float progress(const Job& job);

// The file's extension without its dot, ASCII letters in lower case.
std::string lower_extension(const std::filesystem::path& file);

// The file name a download is stored under: app id, "-", the address's last path part.
std::string download_file_name(std::string_view app_id, std::string_view url);

}  // namespace ov
