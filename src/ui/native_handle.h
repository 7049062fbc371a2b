#pragma once
// The system's own handle of an SDL window, for the platform layer's window services.

struct SDL_Window;

namespace ov::ui {

// The HWND on Windows; null elsewhere, where the platform layer needs none.
void* native_handle(SDL_Window* window);

// The X11 Display* and Window of an SDL window on X11, for GLX; null elsewhere.
struct X11Window {
    void* display = nullptr;
    unsigned long window = 0;
};
X11Window x11_window(SDL_Window* window);

}  // namespace ov::ui
