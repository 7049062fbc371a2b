#pragma once
// Child processes, the system's tools they are started from, and what curl needs on
// this system.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/result.h"

namespace ov::platform {

namespace fs = std::filesystem;

class FileLock;  // files.h

struct ExitStatus {
    bool success = false;
    std::string text;                        // "exit code: N" (or "signal: N" on POSIX)
    std::optional<std::uint32_t> code = {};  // absent when a signal ended the process
};

struct ChildOptions {
    // Standard output goes to this file, created or truncated; absent: inherited.
    std::optional<fs::path> output = std::nullopt;
    // The child holds this lock too, until it ends.
    const FileLock* hold = nullptr;
    // Windows Installer properties, after the arguments: on Windows each is written
    // NAME="value" as msiexec documents it (msiexec reads its command line by rules of
    // its own), elsewhere it is the one argument NAME=value.
    std::vector<std::pair<std::string, std::string>> msi_properties = {};
};

// The error code of a start that the user refused at the administrator prompt
// (ERROR_CANCELLED); it never comes on other systems.
inline constexpr std::uint32_t kDeclinedPrompt = 1223;

// A child process. Owning it means owning its handle: destroying a Child
// releases the handle but never stops the process.
class Child {
public:
    // Starts `program` (searched on PATH when it has no folder part) with
    // `args`, without a shell; streams and working folder are inherited. On Windows a
    // program that needs administrator rights is started again through the
    // administrator prompt; the child is then that process, without inherited streams
    // or lock, and a declined prompt fails with the code kDeclinedPrompt.
    static Result<Child> start(const std::string& program, const std::vector<std::string>& args,
                               const ChildOptions& options = {});

    Child(Child&& other) noexcept;
    Child& operator=(Child&& other) noexcept;
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;
    ~Child();

    // Never waits. An absent status means the child is still running.
    // Once an exit status has been returned the child is reaped.
    Result<std::optional<ExitStatus>> poll();
    // Waits for the child to end.
    Result<ExitStatus> wait();
    // Stops the child at once and reaps it; errors are ignored.
    void terminate();

    long pid() const;

private:
    Child() = default;
    void release();

    long pid_ = 0;
    [[maybe_unused]] void* handle_ = nullptr;  // process handle on Windows
    bool reaped_ = true;
};

// Whether a process with this id runs now (an id the system refuses to say about counts as running).
bool process_alive(long pid);

// Starts a program that lives on by itself: never waited for, never a zombie. On
// Windows through the administrator prompt when the program needs it, as Child::start.
Status start_detached(const std::string& program, const std::vector<std::string>& args);

// Options curl needs on this system ahead of a transfer of `url`. On Windows:
// --ssl-revoke-best-effort, and --proxy with the proxy the user's Internet settings
// give for `url` (automatic configuration included) unless the environment names one
// for curl (http_proxy, https_proxy, ALL_PROXY). None elsewhere.
std::vector<std::string> curl_system_arguments(const std::string& url);

// The system's tools. On Windows each is a full path in the system folder
// (GetSystemDirectoryW): a program started by bare name is searched for in the
// launcher's folder and the current folder first, where any file of that name would
// run instead. Elsewhere they are names found on PATH.
struct Tools {
    std::string curl;
    std::string tar;  // must unpack .zip archives
    std::string msiexec;
    std::string editor;  // opens a text file for the user
};
const Tools& tools();
// The same tools in `folder`: where tests put their stand-ins.
Tools tools_in(const fs::path& folder);
// The system folder the tools come from; empty where tools are found on PATH.
fs::path system_folder();

// True where programs made for Windows (a .exe, a path with backslashes) start natively.
bool runs_windows_programs();

}  // namespace ov::platform
