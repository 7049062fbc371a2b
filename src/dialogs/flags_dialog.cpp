#include "app/views.h"

namespace ov {

// Not drawn yet.
void draw_flags_dialog(LauncherApp&) {}

}  // namespace ov
