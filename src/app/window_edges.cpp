#include "app/views.h"

namespace ov {

// Not drawn yet.
void handle_window_edges(LauncherApp&, ui::Frame&, const ui::Rect&) {}

}  // namespace ov
