#include "app/views.h"

namespace ov {

// Not drawn yet.
void draw_uninstall_dialog(LauncherApp&) {}

}  // namespace ov
