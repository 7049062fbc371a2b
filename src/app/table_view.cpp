#include "app/table_view.h"

namespace ov {

// Not drawn yet.
void draw_table(LauncherApp&, const ui::Rect&) {}

}  // namespace ov
