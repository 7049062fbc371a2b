#include "app/views.h"

namespace ov {

// Not drawn yet.
void draw_picture_viewer(LauncherApp&, const ui::Rect&) {}

}  // namespace ov
