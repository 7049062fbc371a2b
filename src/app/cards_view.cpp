#include "app/cards_view.h"

namespace ov {

// Not drawn yet.
void draw_cards(LauncherApp&, const ui::Rect&) {}

}  // namespace ov
