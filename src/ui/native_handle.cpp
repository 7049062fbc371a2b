/*
 * Asks SDL for a window's system handles, returning null ones when the query fails or another
 * video driver is running.
 */
#include "ui/native_handle.h"

#include <SDL.h>
#include <SDL_syswm.h>

namespace ov::ui {

void* native_handle(SDL_Window* window) {
#if defined(SDL_VIDEO_DRIVER_WINDOWS)
    SDL_SysWMinfo info;
    // SDL checks this version to know the struct's layout, so it must be set before the query.
    SDL_VERSION(&info.version);
    if (SDL_GetWindowWMInfo(window, &info) && info.subsystem == SDL_SYSWM_WINDOWS) return info.info.win.window;
#else
    (void)window;
#endif
    return nullptr;
}

X11Window x11_window(SDL_Window* window) {
#if defined(SDL_VIDEO_DRIVER_X11)
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWindowWMInfo(window, &info) && info.subsystem == SDL_SYSWM_X11)
        return {info.info.x11.display, info.info.x11.window};
#else
    (void)window;
#endif
    return {};
}

}  // namespace ov::ui
