// POSIX implementation of the platform services.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unicode/utf8.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "platform/desktop.h"
#include "platform/environment.h"
#include "platform/files.h"
#include "platform/menu.h"
#include "platform/process.h"

extern char** environ;

namespace ov::platform {
namespace {

Error errno_error(int err) { return Error{std::strerror(err)}; }

// Well-formed UTF-8 (ICU's decoder: no overlong forms, surrogates or values past U+10FFFF).
bool is_utf8(std::string_view text) {
    const auto length = static_cast<int32_t>(text.size());
    for (int32_t i = 0; i < length;) {
        UChar32 c;
        U8_NEXT(reinterpret_cast<const uint8_t*>(text.data()), i, length, c);
        if (c < 0) return false;
    }
    return true;
}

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

std::optional<fs::path> home() {
    if (auto h = env("HOME"); h && !h->empty()) return fs::path(*h);
    return std::nullopt;
}

// An XDG base folder: the variable when it holds an absolute path, else HOME joined
// with the fallback, else the temporary folder.
fs::path xdg_folder(const char* variable, const char* fallback) {
    if (auto v = env(variable); v && !v->empty() && fs::path(*v).is_absolute()) return *v;
    if (auto h = home()) return *h / fallback;
    return temp_dir();
}

fs::path autostart_entry() { return xdg_folder("XDG_CONFIG_HOME", ".config") / "autostart" / "suite-ov.desktop"; }

// Quotes one Exec= argument by the desktop-entry rules: the quoting escapes first,
// then the string-value escape of backslashes, and %% for a literal percent.
std::string desktop_exec_quote(std::string_view arg) {
    std::string quoted = "\"";
    for (char c : arg) {
        if (c == '"' || c == '`' || c == '$' || c == '\\') quoted += '\\';
        quoted += c;
    }
    quoted += '"';
    std::string out;
    for (char c : quoted) {
        if (c == '\\') out += "\\\\";
        else if (c == '%')
            out += "%%";
        else
            out += c;
    }
    return out;
}

}  // namespace

std::optional<std::string> env(const char* name) {
    const char* value = std::getenv(name);
    if (!value || !is_utf8(value)) return std::nullopt;
    return std::string(value);
}

void set_env(const char* name, const std::optional<std::string>& value) {
    if (value) ::setenv(name, value->c_str(), 1);
    else
        ::unsetenv(name);
}

fs::path temp_dir() {
    std::error_code ec;
    auto dir = fs::temp_directory_path(ec);
    return ec ? fs::path("/tmp") : dir;
}

fs::path roaming_base() {
    if (auto v = env("APPDATA"); v && !v->empty()) return *v;
    return xdg_folder("XDG_CONFIG_HOME", ".config");
}

fs::path local_base() {
    if (auto v = env("LOCALAPPDATA"); v && !v->empty()) return *v;
    return xdg_folder("XDG_DATA_HOME", ".local/share");
}

Result<fs::path> executable_path() {
    std::error_code ec;
    auto path = fs::read_symlink("/proc/self/exe", ec);
    if (ec) return Error{ec.message()};
    return path;
}

unsigned ui_primary_language() {
    for (const char* name : {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"}) {
        auto value = env(name);
        if (!value || value->empty()) continue;
        // "es_MX.UTF-8", "es:en", "es@euro": the language is the leading letters.
        const auto end = value->find_first_of("_.@:-");
        const std::string lang = value->substr(0, end);
        if (lang == "es") return kPrimaryLanguageSpanish;
        if (lang == "en") return kPrimaryLanguageEnglish;
        return 0;
    }
    return 0;
}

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
        handle_ = std::exchange(other.handle_, -1);
    }
    return *this;
}

// Closing releases the lock unless a child still holds the same open file.
FileLock::~FileLock() {
    if (handle_ >= 0) ::close(static_cast<int>(handle_));
}

Result<std::optional<InstanceLock>> InstanceLock::try_acquire(const fs::path& lock_file) {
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
    fs::path at = path;
    while (!path_exists(at) && at.has_relative_path()) at = at.parent_path();
    struct statvfs info {};
    if (::statvfs(at.c_str(), &info) != 0) return errno_error(errno);
    return static_cast<std::uint64_t>(info.f_bavail) * static_cast<std::uint64_t>(info.f_frsize);
}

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

long process_id() { return static_cast<long>(::getpid()); }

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

Status open_url(const std::string& url) { return start_detached("xdg-open", {url}); }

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

Status set_login_item(bool enable) {
    const fs::path entry = autostart_entry();
    if (!enable) {
        std::error_code ec;
        fs::remove(entry, ec);
        if (ec) return Error{ec.message()};
        return {};
    }
    auto program = executable_path();
    if (!program) return Error{program.error()};
    const std::string path = program->string();
    if (path.find_first_of("\r\n") != std::string::npos)
        return Error{"the program path cannot be written to a desktop entry"};
    const std::string text =
        "[Desktop Entry]\n"
        "Type=Application\n"
        "Name=Suite OV\n"
        "Icon=suite-ov-launcher\n"
        "Exec=" +
        desktop_exec_quote(path) +
        "\n"
        "X-GNOME-Autostart-enabled=true\n";
    return replace_file(entry, text);
}

namespace {

// A desktop-entry string value: backslashes and line breaks escaped, other control
// characters dropped, so one key stays one line.
std::string desktop_string(std::string_view text) {
    std::string out;
    for (char c : text) {
        if (c == '\\') out += "\\\\";
        else if (c == '\n')
            out += "\\n";
        else if (c == '\t')
            out += "\\t";
        else if (c == '\r')
            out += "\\r";
        else if (static_cast<unsigned char>(c) >= 0x20 && c != 0x7f)
            out += c;
    }
    return out;
}

bool has_control(std::string_view text) {
    for (char c : text)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) return true;
    return false;
}

// The part of a file name made from an app id: letters, digits, "-" and "_". An id
// that had to be cleaned gets a short hash of itself, so that "a.b" and "a_b" never
// share a file.
std::string id_part(std::string_view id) {
    std::string out;
    for (char c : id) {
        const bool plain =
            (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
        out += plain ? c : '_';
    }
    if (!id.empty() && out == id) return out;
    std::uint32_t hash = 2166136261u;  // FNV-1a
    for (const char c : id) hash = (hash ^ static_cast<unsigned char>(c)) * 16777619u;
    char hex[9];
    std::snprintf(hex, sizeof hex, "%08x", static_cast<unsigned>(hash));
    return (out.empty() ? "_" : out) + "-" + hex;
}

fs::path menu_icon_path(std::string_view id) {
    return xdg_folder("XDG_DATA_HOME", ".local/share") / "icons" / "hicolor" / "256x256" / "apps" /
           ("suiteov-" + id_part(id) + ".png");
}

// True when `path` lies strictly below `folder`, both as written and with links resolved.
bool strictly_inside(const fs::path& path, const fs::path& folder) {
    const auto below = [](const fs::path& p, const fs::path& root) {
        const auto rel = p.lexically_normal().lexically_relative(root.lexically_normal());
        return !rel.empty() && *rel.begin() != ".." && *rel.begin() != ".";
    };
    if (!path.is_absolute() || !folder.is_absolute() || !below(path, folder)) return false;
    std::error_code ec;
    const fs::path real_path = fs::canonical(path, ec);
    if (ec) return false;
    const fs::path real_folder = fs::canonical(folder, ec);
    return !ec && below(real_path, real_folder);
}

}  // namespace

fs::path menu_entry_path(std::string_view id) {
    return xdg_folder("XDG_DATA_HOME", ".local/share") / "applications" / ("suiteov-" + id_part(id) + ".desktop");
}

Status add_menu_entry(const MenuEntry& entry) {
    if (!strictly_inside(entry.program, entry.folder)) return Error{"the program is not inside the app's folder"};
    const std::string program = entry.program.string();
    if (has_control(program) || has_control(entry.folder.string()))
        return Error{"the app's path cannot be written to a desktop entry"};
    // GLib looks for the program before it undoes "%%": a path with "%" starts through
    // the shell, which gets the path as an argument, where "%%" is undone.
    std::string exec =
        program.find('%') == std::string::npos
            ? desktop_exec_quote(program)
            : "/bin/sh -c " + desktop_exec_quote("exec \"$0\" \"$@\"") + " " + desktop_exec_quote(program);
    for (const std::string& arg : entry.args) {
        if (has_control(arg)) return Error{"an argument of the app cannot be written to a desktop entry"};
        exec += ' ' + desktop_exec_quote(arg);
    }
    const std::string name = desktop_string(entry.name);
    std::string text =
        "[Desktop Entry]\n"
        "Type=Application\n"
        "Version=1.4\n"
        "Name=" +
        (name.empty() ? id_part(entry.id) : name) + "\n";
    if (const std::string comment = desktop_string(entry.comment); !comment.empty())
        text += "Comment=" + comment + "\n";
    text += "TryExec=" + desktop_string(program) + "\n";
    text += "Exec=" + exec + "\n";
    text += "Path=" + desktop_string(entry.folder.string()) + "\n";
    if (!entry.icon_png.empty()) {
        const fs::path icon = menu_icon_path(entry.id);
        if (auto written = replace_file(icon, entry.icon_png); !written) return written;
        text += "Icon=" + desktop_string(icon.string()) + "\n";
    }
    text += "Terminal=false\n";
    return replace_file(menu_entry_path(entry.id), text);
}

void remove_menu_entry(std::string_view id, const fs::path&) {
    std::error_code ec;
    fs::remove(menu_entry_path(id), ec);
    fs::remove(menu_icon_path(id), ec);
}

}  // namespace ov::platform
