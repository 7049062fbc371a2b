// The system's frame for the launcher's borderless window. The window keeps the
// styles of a normal one (sizing frame, caption, minimise and maximise boxes), so
// Windows still resizes it from its edges, snaps it, draws its shadow and rounded
// corners and animates minimise and maximise; the frame itself is removed in
// WM_NCCALCSIZE, so the launcher's own chrome covers the whole window.
#include "platform/platform.h"
#include "platform/win32/os.h"

#include <dwmapi.h>
#include <shellapi.h>

namespace ov::platform {
namespace {

constexpr wchar_t kProperty[] = L"SuiteOV.WindowFrame";

// Snap Layouts open over HTMAXBUTTON from Windows 11 (build 22000) on. Before it,
// answering HTMAXBUTTON would only take the button's hover and press from the
// launcher's own drawing.
bool offers_snap_layouts() {
    using RtlGetVersionFn = LONG(WINAPI*)(OSVERSIONINFOW*);
    const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    if (!ntdll) return false;
    const auto get_version = reinterpret_cast<RtlGetVersionFn>(
        reinterpret_cast<void*>(GetProcAddress(ntdll, "RtlGetVersion")));
    OSVERSIONINFOW info{};
    info.dwOSVersionInfoSize = sizeof info;
    return get_version && get_version(&info) == 0 && info.dwMajorVersion >= 10 && info.dwBuildNumber >= 22000;
}

// An auto-hidden taskbar on `edge` of this monitor needs a pixel of it left
// uncovered, or the pointer could never call it up over a maximised window.
bool autohide_taskbar_on(UINT edge, const RECT& monitor) {
    APPBARDATA data{};
    data.cbSize = sizeof data;
    data.uEdge = edge;
    data.rc = monitor;
    return SHAppBarMessage(ABM_GETAUTOHIDEBAREX, &data) != 0;
}

}  // namespace

struct WindowFrame::Impl {
    HWND window = nullptr;
    WNDPROC previous = nullptr;
    bool snap_layouts = false;
    std::optional<PixelRect> maximize_button;  // both read and set on the window's thread

    static LRESULT CALLBACK procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
        auto* self = static_cast<Impl*>(GetPropW(window, kProperty));
        if (!self) return DefWindowProcW(window, message, wparam, lparam);
        switch (message) {
            case WM_NCCALCSIZE: return self->calc_size(wparam, lparam);
            case WM_GETMINMAXINFO: {
                // The system's own maximised place (its work area, on any monitor);
                // SDL's answer would cover the whole primary screen.
                auto* info = reinterpret_cast<MINMAXINFO*>(lparam);
                const MINMAXINFO system = *info;
                const LRESULT result = CallWindowProcW(self->previous, window, message, wparam, lparam);
                info->ptMaxSize = system.ptMaxSize;
                info->ptMaxPosition = system.ptMaxPosition;
                return result;
            }
            case WM_NCHITTEST:
                if (self->over_maximize_button(lparam)) return HTMAXBUTTON;
                break;
            // Over HTMAXBUTTON the system would draw and press a button of its own.
            case WM_NCLBUTTONDOWN:
            case WM_NCLBUTTONDBLCLK:
                if (wparam == HTMAXBUTTON) return 0;
                break;
            case WM_NCLBUTTONUP:
                if (wparam == HTMAXBUTTON) {
                    ShowWindow(window, IsZoomed(window) ? SW_RESTORE : SW_MAXIMIZE);
                    return 0;
                }
                break;
            default: break;
        }
        return CallWindowProcW(self->previous, window, message, wparam, lparam);
    }

    // The whole window is client area; maximised, it is the monitor's work area,
    // since the system places a maximised window's sizing frame off the monitor.
    LRESULT calc_size(WPARAM wparam, LPARAM lparam) const {
        if (!wparam) return 0;
        auto* params = reinterpret_cast<NCCALCSIZE_PARAMS*>(lparam);
        if (!IsZoomed(window)) return 0;
        MONITORINFO info{};
        info.cbSize = sizeof info;
        if (!GetMonitorInfoW(MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST), &info)) return 0;
        RECT& client = params->rgrc[0];
        client = info.rcWork;
        if (EqualRect(&info.rcWork, &info.rcMonitor)) {
            if (autohide_taskbar_on(ABE_BOTTOM, info.rcMonitor)) client.bottom -= 1;
            else if (autohide_taskbar_on(ABE_TOP, info.rcMonitor)) client.top += 1;
            else if (autohide_taskbar_on(ABE_LEFT, info.rcMonitor)) client.left += 1;
            else if (autohide_taskbar_on(ABE_RIGHT, info.rcMonitor)) client.right -= 1;
        }
        return 0;
    }

    bool over_maximize_button(LPARAM lparam) {
        if (!snap_layouts) return false;
        POINT point{static_cast<short>(LOWORD(lparam)), static_cast<short>(HIWORD(lparam))};
        if (!ScreenToClient(window, &point)) return false;
        return maximize_button && point.x >= maximize_button->left && point.x < maximize_button->right &&
               point.y >= maximize_button->top && point.y < maximize_button->bottom;
    }
};

WindowFrame::WindowFrame(void* native) {
    const auto window = static_cast<HWND>(native);
    if (!window || !IsWindow(window)) return;
    auto impl = std::make_unique<Impl>();
    impl->window = window;
    impl->snap_layouts = offers_snap_layouts();
    if (!SetPropW(window, kProperty, impl.get())) return;
    impl->previous = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&Impl::procedure)));
    if (!impl->previous) {
        RemovePropW(window, kProperty);
        return;
    }
    // A normal window's styles, not a pop-up's: sizing, Snap, the animations.
    const LONG_PTR style = GetWindowLongPtrW(window, GWL_STYLE);
    SetWindowLongPtrW(window, GWL_STYLE,
                      (style & ~LONG_PTR(WS_POPUP)) | WS_THICKFRAME | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX |
                          WS_MAXIMIZEBOX);
    // A line of frame inside the client area brings back the system's shadow.
    const MARGINS margins{0, 0, 1, 0};
    DwmExtendFrameIntoClientArea(window, &margins);
    SetWindowPos(window, nullptr, 0, 0, 0, 0,
                 SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOOWNERZORDER);
    impl_ = std::move(impl);
}

WindowFrame::~WindowFrame() {
    if (!impl_) return;
    if (IsWindow(impl_->window)) {
        SetWindowLongPtrW(impl_->window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(impl_->previous));
        RemovePropW(impl_->window, kProperty);
    }
}

void WindowFrame::set_maximize_button(const std::optional<PixelRect>& rect) {
    if (!impl_) return;
    impl_->maximize_button = rect;
}

}  // namespace ov::platform
