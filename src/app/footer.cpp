#include "app/views.h"

namespace ov {

// Not drawn yet.
void draw_footer(LauncherApp&, const ui::Rect&) {}

}  // namespace ov
