#pragma once
// A section heading of the settings window and the details drawer.

#include <string_view>

#include "base/palette.h"

namespace ov {

// 16 points of space, the title in capitals over a hairline on a 22-point row,
// then 8 points of space; laid out at the current window's cursor.
void section(std::string_view title, const Palette& palette);

}  // namespace ov
