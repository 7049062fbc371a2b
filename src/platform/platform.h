#pragma once
// Operating-system services. Nothing outside src/platform includes an OS header;
// everything the launcher needs from the system goes through these functions.
// Texts are UTF-8 at this interface on every platform.

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/result.h"

namespace ov::platform {

namespace fs = std::filesystem;

// ---- Environment -----------------------------------------------------------

// The variable's value; absent when it is unset or not valid UTF-8.
std::optional<std::string> env(const char* name);
// For tests and child set-up; an absent value unsets the variable.
void set_env(const char* name, const std::optional<std::string>& value);

// ---- Folders ---------------------------------------------------------------

fs::path temp_dir();
// Base of the roaming data folder: APPDATA, else the desktop's config folder.
fs::path roaming_base();
// Base of the local data folder: LOCALAPPDATA, else the desktop's data folder.
fs::path local_base();
// Path of the running program.
Result<fs::path> executable_path();

// ---- Language --------------------------------------------------------------

// Primary-language part of the user's UI language (Windows LANGID numbering);
// 0 when unknown.
unsigned ui_primary_language();
inline constexpr unsigned kPrimaryLanguageSpanish = 0x0A;
inline constexpr unsigned kPrimaryLanguageEnglish = 0x09;

// ---- Clocks ----------------------------------------------------------------

using Instant = std::chrono::steady_clock::time_point;

Instant monotonic_now();
// Seconds since 1970-01-01 00:00 UTC, negative when the clock reads earlier.
std::int64_t wall_seconds();

// The clocks the launcher reads; tests replace them to control time.
struct Clock {
    std::function<Instant()> monotonic = monotonic_now;
    std::function<std::int64_t()> wall = wall_seconds;
};

// ---- Files -----------------------------------------------------------------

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

// ---- Processes -------------------------------------------------------------

struct ExitStatus {
    bool success = false;
    std::string text;                        // "exit code: N" (or "signal: N" on POSIX)
    std::optional<std::uint32_t> code = {};  // absent when a signal ended the process
};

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

// This process's id.
long process_id();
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

// Opens a web address with the system's browser.
Status open_url(const std::string& url);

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

// ---- Login item ------------------------------------------------------------

// Starts the launcher at log-in (Run key on Windows, XDG autostart entry elsewhere).
Status set_login_item(bool enable);

// ---- Desktop ---------------------------------------------------------------

// Font files for the launcher's faces; an absent face is left out.
struct FontFiles {
    std::optional<fs::path> regular;
    std::optional<fs::path> bold;
    std::optional<fs::path> mono;
    std::optional<fs::path> symbols;  // fallback for arrows and other symbols
};
FontFiles find_fonts();

// ---- Desktop session -------------------------------------------------------

// The desktop session while the object lives (the session bus on Linux, the
// notification area on Windows): its light/dark preference and clicks on the
// launcher's notifications. `wake` is called from another thread after either
// changed, to wake the window's loop. Without a session nothing happens and
// nothing is reported.
class DesktopSession {
public:
    // `instance` (launcher_instance_id) lets a second start of the same user's
    // launcher reach this one (activate_running_launcher); empty: nobody can.
    explicit DesktopSession(std::function<void()> wake, std::string instance = {});
    ~DesktopSession();
    DesktopSession(const DesktopSession&) = delete;
    DesktopSession& operator=(const DesktopSession&) = delete;

    // What the session last said of light and dark: true for dark; absent when it
    // said nothing.
    std::optional<bool> prefers_dark() const;
    // ... of high contrast and of less motion, the same way.
    std::optional<bool> prefers_high_contrast() const;
    std::optional<bool> prefers_reduced_motion() const;
    // Shows `text` in a desktop notification whose click opens the launcher again;
    // `open_label` names that click where the desktop shows it. Does nothing
    // without a notification service.
    void notify(const std::string& text, const std::string& open_label);
    // True once after the user clicked one of the launcher's notifications.
    bool take_notification_click();
    // True once after a second start of the launcher asked this one to come forward.
    bool take_activation();
    // The window is on screen again: what stood in for it while away (the icon in
    // Windows' notification area) goes.
    void window_shown();

private:
    class Impl;
    std::unique_ptr<Impl> impl_;
};

// Names the launcher of one data folder (its lock file) to a second start: the same
// 16 hexadecimal digits on every platform.
std::string launcher_instance_id(const fs::path& lock_file);
// Asks the running launcher `instance` to show, restore and raise its window, and
// lets it take the foreground. Waits a few seconds for a launcher that is still
// starting. Fails when there is none to reach (no session bus, or it never answered).
Status activate_running_launcher(const std::string& instance);

// The desktop's light/dark preference: true for dark; absent when it has none.
// SUITEOV_SYSTEM_THEME ("dark", "light") and GTK_THEME (":dark") come first, then
// what `session` last said; on Windows, the apps' theme in the system settings.
std::optional<bool> system_prefers_dark(const DesktopSession* session = nullptr);
// The system's high-contrast setting: SUITEOV_SYSTEM_CONTRAST ("high", "normal") first,
// then what `session` last said; on Windows, the accessibility setting.
bool system_high_contrast(const DesktopSession* session = nullptr);
// The system's wish for less motion (animations off): SUITEOV_SYSTEM_MOTION ("reduce",
// "full") first, then what `session` last said; on Windows, the animation setting.
bool system_reduces_motion(const DesktopSession* session = nullptr);

// ---- Window frame ----------------------------------------------------------

struct PixelRect {
    int left = 0, top = 0, right = 0, bottom = 0;
};

// The system's frame behaviour for a borderless window that draws its own chrome,
// for as long as the object lives. On Windows: resizing from the edges, Snap, the
// shadow and rounded corners, the minimise and maximise animations, and a
// maximised window that leaves the taskbar free. Elsewhere nothing: the window
// manager already treats the window as a normal one.
class WindowFrame {
public:
    // `native` is the window's system handle (an HWND on Windows).
    explicit WindowFrame(void* native);
    ~WindowFrame();
    WindowFrame(const WindowFrame&) = delete;
    WindowFrame& operator=(const WindowFrame&) = delete;

    // The launcher's maximise button in window pixels, where Windows 11 offers its
    // Snap Layouts; absent while it is not shown.
    void set_maximize_button(const std::optional<PixelRect>& rect);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// ---- Menu entries ----------------------------------------------------------

// A program of an installed app, shown in the desktop's application menu.
struct MenuEntry {
    std::string id;    // app id; only letters, digits, "-" and "_" reach the file name
    std::string name;  // shown in the menu
    std::string comment;
    fs::path folder;   // the app's install folder
    fs::path program;  // must lie inside `folder`
    std::vector<std::string> args;
    std::string icon_png;  // PNG bytes; empty: no icon
};

// Where the entry of app `id` is written: $XDG_DATA_HOME/applications/suiteov-<id>.desktop
// on Linux; on Windows the Start-menu folder whose shortcuts bear the apps' names.
fs::path menu_entry_path(std::string_view id);
// Writes or replaces the entry and its icon. Refuses a program outside the folder.
Status add_menu_entry(const MenuEntry& entry);
// Removes the entry of app `id`, installed in `folder`, and its icon; nothing to do
// when there is none.
void remove_menu_entry(std::string_view id, const fs::path& folder);

// ---- Text ------------------------------------------------------------------

// Full Unicode case mapping of UTF-8 text in the root locale (one character may
// become several, "ß" → "SS"); text that cannot be mapped comes back unchanged.
std::string to_upper(std::string_view text);
std::string to_lower(std::string_view text);

// ---- Hashing ---------------------------------------------------------------

// Incremental SHA-256.
class Sha256 {
public:
    Sha256();
    ~Sha256();
    Sha256(const Sha256&) = delete;
    Sha256& operator=(const Sha256&) = delete;

    void update(std::string_view bytes);
    // Lower-case hex digest; the object cannot be updated afterwards.
    std::string finish();

private:
    void* state_ = nullptr;
};

}  // namespace ov::platform
