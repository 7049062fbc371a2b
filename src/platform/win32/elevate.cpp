// The administrator prompt, through the shell.
#include "platform/win32/elevate.h"

#include "platform/win32/com.h"
#include "platform/win32/os.h"
#include "platform/win32/text.h"

#include <shellapi.h>

namespace ov::platform::win32 {

namespace {

// ERROR_ELEVATION_REQUIRED, which MinGW's headers lack.
constexpr DWORD kElevationRequired = 740;

}  // namespace

bool needs_elevation(unsigned long error) { return error == kElevationRequired; }

Result<void*> start_through_shell(const std::wstring& program, const std::wstring& parameters, const wchar_t* verb) {
    // The shell may hand the start to an extension, which needs COM on this thread.
    ComScope com;
    SHELLEXECUTEINFOW info{};
    info.cbSize = sizeof info;
    // NOASYNC: the launch is complete when the call returns, whatever this thread does
    // next. FLAG_NO_UI: failures come back as codes instead of the shell's message boxes
    // (the administrator prompt itself still shows).
    info.fMask = SEE_MASK_NOCLOSEPROCESS | SEE_MASK_NOASYNC | SEE_MASK_FLAG_NO_UI;
    info.lpVerb = verb;
    info.lpFile = program.c_str();
    info.lpParameters = parameters.empty() ? nullptr : parameters.c_str();
    info.nShow = SW_SHOWNORMAL;
    if (!ShellExecuteExW(&info)) {
        const DWORD error = GetLastError();
        return Error{error_text(error), static_cast<std::uint32_t>(error)};
    }
    // The shell may hand the request to a running program instead (DDE): nothing to wait for.
    if (!info.hProcess) return Error{error_text(ERROR_INVALID_HANDLE), ERROR_INVALID_HANDLE};
    return static_cast<void*>(info.hProcess);
}

}  // namespace ov::platform::win32
