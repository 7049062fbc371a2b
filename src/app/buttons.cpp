#include "app/buttons.h"

namespace ov {

// Not drawn yet.
void main_button(LauncherApp&, ImGuiID, const ui::Rect&, const AppEntry&, bool) {}
void more_button(LauncherApp&, const ui::Rect&, const AppEntry&) {}

}  // namespace ov
