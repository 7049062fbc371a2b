// The system's frame for the launcher's borderless window. The window keeps the
// styles of a normal one (sizing frame, caption, minimise and maximise boxes), so
// Windows still resizes it from its edges, snaps it, draws its shadow and rounded
// corners and animates minimise and maximise; the frame itself is removed in
// WM_NCCALCSIZE, so the launcher's own chrome covers the whole window.
#include <cstdlib>

#include "platform/win32/os.h"
#include "platform/window_frame.h"

#include <dwmapi.h>
#include <shellapi.h>
#include <windowsx.h>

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
    const auto get_version =
        reinterpret_cast<RtlGetVersionFn>(reinterpret_cast<void*>(GetProcAddress(ntdll, "RtlGetVersion")));
    OSVERSIONINFOW info{};
    info.dwOSVersionInfoSize = sizeof info;
    return get_version && get_version(&info) == 0 && info.dwMajorVersion >= 10 && info.dwBuildNumber >= 22000;
}

// Whether an auto-hidden taskbar sits on `edge` of this monitor.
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
    std::optional<POINT> caption_press;        // a press on the title bar, not yet a move

    static LRESULT CALLBACK procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
        auto* self = static_cast<Impl*>(GetPropW(window, kProperty));
        if (!self) return DefWindowProcW(window, message, wparam, lparam);
        switch (message) {
            case WM_NCCALCSIZE: return 0;  // no frame: the whole window is the launcher's
            case WM_GETMINMAXINFO: {
                const LRESULT result = CallWindowProcW(self->previous, window, message, wparam, lparam);
                self->maximize_to_work_area(*reinterpret_cast<MINMAXINFO*>(lparam));
                return result;
            }
            case WM_NCHITTEST:
                if (self->over_maximize_button(lparam)) return HTMAXBUTTON;
                break;
            case WM_NCLBUTTONDOWN:
                // Over HTMAXBUTTON the system would draw and press a button of its own.
                if (wparam == HTMAXBUTTON) return 0;
                // The system's move would start on the press and swallow the second
                // click of a double click: the press stays ours until it drags.
                if (wparam == HTCAPTION) {
                    self->caption_press = POINT{GET_X_LPARAM(lparam), GET_Y_LPARAM(lparam)};
                    SetCapture(window);
                    return 0;
                }
                break;
            case WM_MOUSEMOVE:
                if (self->caption_press) {
                    self->follow_caption_press();
                    return 0;
                }
                break;
            case WM_LBUTTONUP:
                if (self->caption_press) {
                    self->caption_press.reset();
                    ReleaseCapture();
                    return 0;
                }
                break;
            case WM_CAPTURECHANGED: self->caption_press.reset(); break;
            case WM_NCLBUTTONDBLCLK:
                if (wparam == HTMAXBUTTON) return 0;
                // The system's answer to a double click on a caption: maximise or restore.
                if (wparam == HTCAPTION) return DefWindowProcW(window, message, wparam, lparam);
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

    // Past the system's drag threshold the press becomes the system's move, which
    // also snaps the window to the screen's edges and restores a maximised one.
    void follow_caption_press() {
        POINT now{};
        GetCursorPos(&now);
        if (std::abs(now.x - caption_press->x) <= GetSystemMetrics(SM_CXDRAG) &&
            std::abs(now.y - caption_press->y) <= GetSystemMetrics(SM_CYDRAG))
            return;
        const POINT from = *caption_press;
        caption_press.reset();
        ReleaseCapture();
        DefWindowProcW(window, WM_NCLBUTTONDOWN, HTCAPTION, MAKELPARAM(from.x, from.y));
    }

    // Maximised, the window is exactly its monitor's work area: the taskbar stays
    // free, and nothing of it lies off the monitor. The place is relative to the
    // monitor, as the system reads it.
    void maximize_to_work_area(MINMAXINFO& info) const {
        MONITORINFO monitor{};
        monitor.cbSize = sizeof monitor;
        if (!GetMonitorInfoW(MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST), &monitor)) return;
        RECT area = monitor.rcWork;
        // An auto-hidden taskbar needs a pixel of its edge left uncovered, or the
        // pointer could never call it up over a maximised window.
        if (EqualRect(&monitor.rcWork, &monitor.rcMonitor)) {
            if (autohide_taskbar_on(ABE_BOTTOM, monitor.rcMonitor)) area.bottom -= 1;
            else if (autohide_taskbar_on(ABE_TOP, monitor.rcMonitor))
                area.top += 1;
            else if (autohide_taskbar_on(ABE_LEFT, monitor.rcMonitor))
                area.left += 1;
            else if (autohide_taskbar_on(ABE_RIGHT, monitor.rcMonitor))
                area.right -= 1;
        }
        info.ptMaxPosition = POINT{area.left - monitor.rcMonitor.left, area.top - monitor.rcMonitor.top};
        info.ptMaxSize = POINT{area.right - area.left, area.bottom - area.top};
    }

    bool over_maximize_button(LPARAM lparam) {
        if (!snap_layouts) return false;
        POINT point{GET_X_LPARAM(lparam), GET_Y_LPARAM(lparam)};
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
    SetWindowLongPtrW(
        window, GWL_STYLE,
        (style & ~LONG_PTR(WS_POPUP)) | WS_THICKFRAME | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_MAXIMIZEBOX);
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
