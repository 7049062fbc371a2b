#include "app/views.h"

namespace ov {

// Not drawn yet.
void draw_title_bar(LauncherApp&, ui::Frame&, const ui::Rect&) {}

}  // namespace ov
