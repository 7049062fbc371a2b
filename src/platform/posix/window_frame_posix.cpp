// X11 and Wayland window managers already give a borderless window their sizing and
// moving through the hit test, so there is nothing to add here.
#include "platform/window_frame.h"

namespace ov::platform {

struct WindowFrame::Impl {};

WindowFrame::WindowFrame(void*) {}

WindowFrame::~WindowFrame() = default;

void WindowFrame::set_maximize_button(const std::optional<PixelRect>&) {}

}  // namespace ov::platform
