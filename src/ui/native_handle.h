#pragma once
// The system's own handle of an SDL window, for the platform layer's window services.

struct SDL_Window;

namespace ov::ui {

// The HWND on Windows; null elsewhere, where the platform layer needs none.
void* native_handle(SDL_Window* window);

}  // namespace ov::ui
