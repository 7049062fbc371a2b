// Windows child processes and the system's tools.
#include <cstddef>
#include <cstdio>

#include "platform/environment.h"
#include "platform/files.h"
#include "platform/process.h"
#include "platform/win32/command_line.h"
#include "platform/win32/elevate.h"
#include "platform/win32/os.h"
#include "platform/win32/text.h"

namespace ov::platform {
namespace {

// Inheritable copies of the launcher's standard handles, for one child. The
// attribute list hands that child these handles only, never any other
// inheritable handle of the process, whatever other threads are doing.
class InheritedStreams {
public:
    // `output`, when given, is an inheritable handle that becomes the child's standard
    // output; the object closes it.
    explicit InheritedStreams(HANDLE output = nullptr, HANDLE hold = nullptr) {
        const HANDLE self = GetCurrentProcess();
        // A lock the child keeps open: an inheritable copy, in the child's list only.
        if (hold && DuplicateHandle(self, hold, self, &held_, 0, TRUE, DUPLICATE_SAME_ACCESS)) list_.push_back(held_);
        const DWORD ids[3] = {STD_INPUT_HANDLE, STD_OUTPUT_HANDLE, STD_ERROR_HANDLE};
        for (int i = 0; i < 3; ++i) {
            if (i == 1 && output) {
                std_[i] = output;
                list_.push_back(output);
                continue;
            }
            const HANDLE handle = GetStdHandle(ids[i]);
            if (handle == nullptr || handle == INVALID_HANDLE_VALUE) continue;  // a GUI program has none
            if (DuplicateHandle(self, handle, self, &std_[i], 0, TRUE, DUPLICATE_SAME_ACCESS)) list_.push_back(std_[i]);
            else
                std_[i] = nullptr;
        }
        if (list_.empty()) return;
        SIZE_T size = 0;
        InitializeProcThreadAttributeList(nullptr, 1, 0, &size);
        storage_.resize(size);
        auto* attributes = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(storage_.data());
        if (!InitializeProcThreadAttributeList(attributes, 1, 0, &size)) return;
        if (!UpdateProcThreadAttribute(attributes, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST, list_.data(),
                                       list_.size() * sizeof(HANDLE), nullptr, nullptr)) {
            DeleteProcThreadAttributeList(attributes);
            return;
        }
        attributes_ = attributes;
    }

    ~InheritedStreams() {
        if (attributes_) DeleteProcThreadAttributeList(attributes_);
        for (const HANDLE handle : list_) CloseHandle(handle);
    }

    InheritedStreams(const InheritedStreams&) = delete;
    InheritedStreams& operator=(const InheritedStreams&) = delete;

    // Points `info` at the streams; false when there is nothing to pass on, and
    // the child then gets the system's defaults.
    bool apply(STARTUPINFOEXW& info) const {
        if (!attributes_) return false;
        info.StartupInfo.cb = sizeof info;
        info.StartupInfo.dwFlags |= STARTF_USESTDHANDLES;
        info.StartupInfo.hStdInput = std_[0];
        info.StartupInfo.hStdOutput = std_[1];
        info.StartupInfo.hStdError = std_[2];
        info.lpAttributeList = attributes_;
        return true;
    }

private:
    HANDLE std_[3] = {};
    HANDLE held_ = nullptr;
    std::vector<HANDLE> list_;
    std::vector<std::byte> storage_;
    LPPROC_THREAD_ATTRIBUTE_LIST attributes_ = nullptr;
};

Error error_of(DWORD code) { return Error{win32::error_text(code), static_cast<std::uint32_t>(code)}; }

Result<std::wstring> wide_argument(const std::string& arg) {
    auto wide = win32::to_wide(arg);
    if (!wide) return error_of(ERROR_NO_UNICODE_TRANSLATION);
    if (wide->find(L'\0') != std::wstring::npos) return error_of(ERROR_INVALID_PARAMETER);
    return std::move(*wide);
}

Result<PROCESS_INFORMATION> create_process(const std::string& program, const std::vector<std::string>& args,
                                           DWORD flags, const ChildOptions& options = {}) {
    const auto wide_program = win32::to_wide(program);
    if (!wide_program) return error_of(ERROR_NO_UNICODE_TRANSLATION);
    // No file name holds a double quote, and a NUL would cut the command line short.
    if (wide_program->find_first_of(std::wstring_view(L"\"\0", 2)) != std::wstring::npos)
        return error_of(ERROR_INVALID_NAME);
    std::vector<std::wstring> wide_args;
    wide_args.reserve(args.size());
    for (const auto& arg : args) {
        auto wide = wide_argument(arg);
        if (!wide) return Error{wide.error(), wide.error_code()};
        wide_args.push_back(std::move(*wide));
    }
    std::wstring parameters = win32::join_arguments(wide_args);
    for (const auto& [name, value] : options.msi_properties) {
        auto wide_name = wide_argument(name);
        auto wide_value = wide_argument(value);
        if (!wide_name) return Error{wide_name.error(), wide_name.error_code()};
        if (!wide_value) return Error{wide_value.error(), wide_value.error_code()};
        if (!parameters.empty()) parameters += L' ';
        parameters += win32::msi_property(*wide_name, *wide_value);
    }
    std::wstring command_line = win32::build_command_line(*wide_program, {});
    if (!parameters.empty()) command_line += L' ' + parameters;

    HANDLE output = nullptr;
    if (options.output) {
        SECURITY_ATTRIBUTES inheritable{static_cast<DWORD>(sizeof(SECURITY_ATTRIBUTES)), nullptr, TRUE};
        output = CreateFileW(options.output->c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inheritable, CREATE_ALWAYS,
                             FILE_ATTRIBUTE_NORMAL, nullptr);
        if (output == INVALID_HANDLE_VALUE) return error_of(GetLastError());
    }
    InheritedStreams streams(output, options.hold ? reinterpret_cast<HANDLE>(options.hold->native()) : nullptr);
    STARTUPINFOEXW info{};
    info.StartupInfo.cb = sizeof info.StartupInfo;
    const bool inherit = streams.apply(info);
    PROCESS_INFORMATION process{};
    // Without an application name CreateProcessW takes the program from the command
    // line and searches for it (the launcher's folder, the current folder, the system
    // folders, then PATH), adding ".exe" when the name has no extension.
    if (CreateProcessW(nullptr, command_line.data(), nullptr, nullptr, inherit,
                       flags | (inherit ? EXTENDED_STARTUPINFO_PRESENT : 0), nullptr, nullptr, &info.StartupInfo,
                       &process))
        return process;
    const DWORD error = GetLastError();
    // An installer or app whose manifest asks for administrator rights: through the
    // prompt, which cannot pass on streams or a lock.
    if (!win32::needs_elevation(error) || options.output || options.hold) return error_of(error);
    auto elevated = win32::start_through_shell(*wide_program, parameters, L"runas");
    if (!elevated) return Error{elevated.error(), elevated.error_code()};
    process.hProcess = static_cast<HANDLE>(*elevated);
    process.hThread = nullptr;
    process.dwProcessId = GetProcessId(process.hProcess);
    return process;
}

ExitStatus exit_status(DWORD code) {
    // Codes with the high bit set are NTSTATUS values (0xc0000005: access violation).
    char text[32];
    std::snprintf(text, sizeof text, (code & 0x80000000u) ? "exit code: 0x%lx" : "exit code: %lu",
                  static_cast<unsigned long>(code));
    return {code == 0, text, static_cast<std::uint32_t>(code)};
}

// Reads the status of an ended process and closes its handle.
Result<ExitStatus> reap(void*& handle) {
    DWORD code = 0;
    if (!GetExitCodeProcess(handle, &code)) return Error{win32::last_error_text()};
    CloseHandle(handle);
    handle = nullptr;
    return exit_status(code);
}

}  // namespace

Result<Child> Child::start(const std::string& program, const std::vector<std::string>& args,
                           const ChildOptions& options) {
    // The tools the launcher drives (curl, tar, msiexec, reg) are console programs:
    // without this each would flash a console window over the launcher.
    auto process = create_process(program, args, CREATE_NO_WINDOW, options);
    if (!process) return Error{process.error(), process.error_code()};
    if (process->hThread) CloseHandle(process->hThread);
    Child child;
    child.pid_ = static_cast<long>(process->dwProcessId);
    child.handle_ = process->hProcess;
    child.reaped_ = false;
    return child;
}

Child::Child(Child&& other) noexcept { *this = std::move(other); }

Child& Child::operator=(Child&& other) noexcept {
    if (this != &other) {
        release();
        pid_ = other.pid_;
        handle_ = other.handle_;
        reaped_ = other.reaped_;
        other.pid_ = 0;
        other.handle_ = nullptr;
        other.reaped_ = true;
    }
    return *this;
}

Child::~Child() { release(); }

void Child::release() {
    // Closing the handle leaves a running process alone.
    if (handle_) CloseHandle(handle_);
    handle_ = nullptr;
    pid_ = 0;
    reaped_ = true;
}

Result<std::optional<ExitStatus>> Child::poll() {
    if (reaped_) return Error{"the process was already reaped"};
    const DWORD state = WaitForSingleObject(handle_, 0);
    if (state == WAIT_TIMEOUT) return std::optional<ExitStatus>{};
    if (state != WAIT_OBJECT_0) return Error{win32::last_error_text()};
    auto status = reap(handle_);
    if (!status) return Error{status.error()};
    reaped_ = true;
    return std::optional<ExitStatus>{std::move(*status)};
}

Result<ExitStatus> Child::wait() {
    if (reaped_) return Error{"the process was already reaped"};
    if (WaitForSingleObject(handle_, INFINITE) != WAIT_OBJECT_0) return Error{win32::last_error_text()};
    auto status = reap(handle_);
    if (status) reaped_ = true;
    return status;
}

void Child::terminate() {
    if (reaped_ || !handle_) return;
    // TerminateProcess only starts the end; waiting makes sure the child's files are
    // closed before anyone removes them.
    if (TerminateProcess(handle_, 1)) WaitForSingleObject(handle_, INFINITE);
    CloseHandle(handle_);
    handle_ = nullptr;
    reaped_ = true;
}

long Child::pid() const { return pid_; }

bool process_alive(long pid) {
    if (pid <= 0) return false;
    HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, static_cast<DWORD>(pid));
    // Denied access means a process of another user runs with that id.
    if (!process) return GetLastError() == ERROR_ACCESS_DENIED;
    DWORD code = 0;
    const bool running = GetExitCodeProcess(process, &code) && code == STILL_ACTIVE;
    CloseHandle(process);
    return running;
}

Status start_detached(const std::string& program, const std::vector<std::string>& args) {
    // Opened apps are the user's: a console program gets its console.
    auto process = create_process(program, args, 0);
    if (!process) return Error{process.error(), process.error_code()};
    // Windows keeps no zombies: with both handles closed the program lives on by itself.
    if (process->hThread) CloseHandle(process->hThread);
    CloseHandle(process->hProcess);
    return {};
}

fs::path system_folder() {
    std::wstring buffer(MAX_PATH, L'\0');
    for (;;) {
        const UINT n = GetSystemDirectoryW(buffer.data(), static_cast<UINT>(buffer.size()));
        if (n == 0) break;
        if (n < buffer.size()) {
            buffer.resize(n);
            return fs::path(buffer);
        }
        buffer.resize(n);  // too small: n is the size needed, with the NUL
    }
    // Without an answer the Windows folder's usual system folder, never a bare name.
    fs::path windows = L"C:\\Windows";
    if (auto folder = env("WINDIR"); folder && !folder->empty()) windows = path_from_utf8(*folder);
    return windows / L"System32";
}

Tools tools_in(const fs::path& folder) {
    const auto in = [&](const wchar_t* name) { return path_to_utf8(folder / name); };
    return {in(L"curl.exe"), in(L"tar.exe"), in(L"msiexec.exe"), in(L"notepad.exe")};
}

const Tools& tools() {
    static const Tools kTools = tools_in(system_folder());
    return kTools;
}

bool runs_windows_programs() { return true; }

}  // namespace ov::platform
