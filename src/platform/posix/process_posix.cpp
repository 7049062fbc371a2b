// POSIX child processes and the system's tools.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <utility>

#include "platform/files.h"
#include "platform/posix/common.h"
#include "platform/process.h"

extern char** environ;

namespace ov::platform {
namespace {

using posix::errno_error;

// argv for exec: the program name first, then the arguments, null-terminated.
struct Argv {
    std::vector<std::string> storage;
    std::vector<char*> pointers;

    Argv(const std::string& program, const std::vector<std::string>& args) {
        storage.reserve(args.size() + 1);
        storage.push_back(program);
        storage.insert(storage.end(), args.begin(), args.end());
        for (auto& s : storage) pointers.push_back(s.data());
        pointers.push_back(nullptr);
    }
};

ExitStatus exit_status(int status) {
    if (WIFEXITED(status)) {
        const int code = WEXITSTATUS(status);
        return {code == 0, "exit code: " + std::to_string(code), static_cast<std::uint32_t>(code)};
    }
    if (WIFSIGNALED(status)) return {false, "signal: " + std::to_string(WTERMSIG(status))};
    return {false, "unknown status"};
}

}  // namespace

// ---- Child -------------------------------------------------------------------

// Where a child finds a lock it holds for the launcher.
constexpr int kHeldFd = 3;

// Actions for posix_spawn, freed with the object.
class SpawnActions {
public:
    SpawnActions() { ok_ = ::posix_spawn_file_actions_init(&actions_) == 0; }
    ~SpawnActions() {
        if (ok_) ::posix_spawn_file_actions_destroy(&actions_);
    }
    SpawnActions(const SpawnActions&) = delete;
    SpawnActions& operator=(const SpawnActions&) = delete;

    bool ok() const { return ok_; }
    posix_spawn_file_actions_t* get() { return &actions_; }

private:
    posix_spawn_file_actions_t actions_{};
    bool ok_ = false;
};

Result<Child> Child::start(const std::string& program, const std::vector<std::string>& args,
                           const ChildOptions& options) {
    std::vector<std::string> all = args;
    for (const auto& [name, value] : options.msi_properties) all.push_back(name + "=" + value);
    Argv argv(program, all);
    SpawnActions actions;
    if (!actions.ok()) return errno_error(ENOMEM);
    if (options.hold) {
        // Any number other than its own: a descriptor dup2'ed onto itself would keep close-on-exec.
        const int fd = static_cast<int>(options.hold->native());
        const int err = ::posix_spawn_file_actions_adddup2(actions.get(), fd, fd == kHeldFd ? kHeldFd + 1 : kHeldFd);
        if (err != 0) return errno_error(err);
    }
    if (options.output) {
        const int err = ::posix_spawn_file_actions_addopen(actions.get(), STDOUT_FILENO, options.output->c_str(),
                                                           O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (err != 0) return errno_error(err);
    }
    pid_t pid = 0;
    const int err = ::posix_spawnp(&pid, program.c_str(), actions.get(), nullptr, argv.pointers.data(), environ);
    if (err != 0) return errno_error(err);
    Child child;
    child.pid_ = pid;
    child.reaped_ = false;
    return child;
}

Child::Child(Child&& other) noexcept { *this = std::move(other); }

Child& Child::operator=(Child&& other) noexcept {
    if (this != &other) {
        release();
        pid_ = other.pid_;
        reaped_ = other.reaped_;
        other.pid_ = 0;
        other.reaped_ = true;
    }
    return *this;
}

Child::~Child() { release(); }

void Child::release() {
    // Reap it when it has already ended; a running child is left alone and is
    // inherited by init when the launcher exits.
    if (!reaped_ && pid_ > 0) {
        int status = 0;
        ::waitpid(static_cast<pid_t>(pid_), &status, WNOHANG);
    }
    pid_ = 0;
    reaped_ = true;
}

Result<std::optional<ExitStatus>> Child::poll() {
    if (reaped_) return Error{"the process was already reaped"};
    int status = 0;
    pid_t r;
    do {
        r = ::waitpid(static_cast<pid_t>(pid_), &status, WNOHANG);
    } while (r < 0 && errno == EINTR);
    if (r < 0) return errno_error(errno);
    if (r == 0) return std::optional<ExitStatus>{};
    reaped_ = true;
    return std::optional<ExitStatus>{exit_status(status)};
}

Result<ExitStatus> Child::wait() {
    if (reaped_) return Error{"the process was already reaped"};
    int status = 0;
    pid_t r;
    do {
        r = ::waitpid(static_cast<pid_t>(pid_), &status, 0);
    } while (r < 0 && errno == EINTR);
    if (r < 0) return errno_error(errno);
    reaped_ = true;
    return exit_status(status);
}

void Child::terminate() {
    if (reaped_ || pid_ <= 0) return;
    ::kill(static_cast<pid_t>(pid_), SIGKILL);
    int status = 0;
    while (::waitpid(static_cast<pid_t>(pid_), &status, 0) < 0 && errno == EINTR) {
    }
    reaped_ = true;
}

long Child::pid() const { return pid_; }

bool process_alive(long pid) {
    if (pid <= 0) return false;
    // Signal 0 only checks; EPERM means it runs as another user.
    return ::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM;
}

Status start_detached(const std::string& program, const std::vector<std::string>& args) {
    Argv argv(program, args);
    int pipe_fds[2];
    if (::pipe2(pipe_fds, O_CLOEXEC) != 0) return errno_error(errno);

    // Double fork: the program is adopted by init, so it never lingers as our zombie.
    const pid_t middle = ::fork();
    if (middle < 0) {
        const int err = errno;
        ::close(pipe_fds[0]);
        ::close(pipe_fds[1]);
        return errno_error(err);
    }
    if (middle == 0) {
        ::close(pipe_fds[0]);
        ::setsid();
        const pid_t grandchild = ::fork();
        if (grandchild < 0) {
            const int err = errno;
            (void)!::write(pipe_fds[1], &err, sizeof err);
            ::_exit(1);
        }
        if (grandchild == 0) {
            ::execvp(argv.pointers[0], argv.pointers.data());
            const int err = errno;
            (void)!::write(pipe_fds[1], &err, sizeof err);
            ::_exit(127);
        }
        ::_exit(0);
    }
    ::close(pipe_fds[1]);
    int status = 0;
    while (::waitpid(middle, &status, 0) < 0 && errno == EINTR) {
    }
    // The pipe closes on a successful exec; an error number arrives otherwise.
    int exec_error = 0;
    ssize_t n;
    do {
        n = ::read(pipe_fds[0], &exec_error, sizeof exec_error);
    } while (n < 0 && errno == EINTR);
    ::close(pipe_fds[0]);
    if (n == static_cast<ssize_t>(sizeof exec_error)) return errno_error(exec_error);
    return {};
}

// curl finds the proxy in the environment here.
std::vector<std::string> curl_system_arguments(const std::string&) { return {}; }

const Tools& tools() {
    // GNU tar cannot unpack .zip files; bsdtar takes the same arguments.
    static const Tools kTools{"curl", "bsdtar", "msiexec", "xdg-open"};
    return kTools;
}

Tools tools_in(const fs::path& folder) {
    const Tools& names = tools();
    return {path_to_utf8(folder / names.curl), path_to_utf8(folder / names.tar), path_to_utf8(folder / names.msiexec),
            path_to_utf8(folder / names.editor)};
}

fs::path system_folder() { return {}; }

bool runs_windows_programs() { return false; }

}  // namespace ov::platform
