#include "app/views.h"

namespace ov {

// Not drawn yet.
void draw_details(LauncherApp&, const ui::Rect&) {}

}  // namespace ov
