#pragma once
// Starting a program through the administrator prompt.

#include <string>

#include "platform/result.h"

namespace ov::platform::win32 {

// Whether a failed CreateProcessW is worth trying again through the administrator
// prompt: the program's manifest asks for rights the launcher does not have.
bool needs_elevation(unsigned long error);

// Starts `program` with `parameters` through ShellExecuteExW and `verb` ("runas" for the
// administrator prompt), keeping the process handle (SEE_MASK_NOCLOSEPROCESS) so that
// the caller waits for the process and reads its exit code; the caller closes it. A
// declined prompt fails with ERROR_CANCELLED as the code.
Result<void*> start_through_shell(const std::wstring& program, const std::wstring& parameters, const wchar_t* verb);

}  // namespace ov::platform::win32
