#include "app/views.h"

namespace ov {

// Not drawn yet.
void draw_toasts(LauncherApp&, const ui::Rect&) {}

}  // namespace ov
