#include "app/views.h"

namespace ov {

// Not drawn yet.
void draw_settings_window(LauncherApp&) {}

}  // namespace ov
