#pragma once
// What the desktop session last said, shared inside the POSIX platform layer.

#include <optional>

namespace ov::platform {

// The portal's colour-scheme preference; absent without a session, portal or preference.
std::optional<bool> session_prefers_dark();

}  // namespace ov::platform
