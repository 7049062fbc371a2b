// The desktop session on Windows: a balloon from the launcher's icon in the
// notification area, owned by a hidden window on a thread of its own. Clicking
// the balloon (or the icon) opens the launcher again; a second start finds the
// window by its title and asks it to bring the launcher forward. The theme needs
// no listening: it is read from the registry each frame.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/desktop.h"
#include "platform/win32/os.h"
#include "platform/win32/text.h"

#include <shellapi.h>

namespace ov::platform {
namespace {

constexpr wchar_t kWindowClass[] = L"SuiteOV.Session";
constexpr UINT kShow = WM_APP + 1;      // the session asks for its queued texts to be shown
constexpr UINT kCallback = WM_APP + 2;  // the notification area tells of a click
constexpr UINT kActivate = WM_APP + 3;  // a second start asks the launcher to come forward
constexpr UINT kHideIcon = WM_APP + 4;  // the window is back: the icon goes
constexpr UINT kIconId = 1;

// The session window's title: what a second start looks for.
std::wstring window_title(const std::string& instance) {
    return instance.empty() ? std::wstring() : L"SuiteOV-" + win32::to_wide(instance).value_or(L"");
}

template <std::size_t N>
void copy_text(wchar_t (&to)[N], const std::wstring& from) {
    const std::size_t n = std::min(from.size(), N - 1);
    std::copy_n(from.begin(), n, to);
    to[n] = L'\0';
}

}  // namespace

class DesktopSession::Impl {
public:
    Impl(std::function<void()> wake, std::string instance) : wake_(std::move(wake)), title_(window_title(instance)) {
        thread_ = std::thread([this] { run(); });
        std::unique_lock lock(mutex_);
        ready_cv_.wait(lock, [this] { return ready_; });
    }
    ~Impl() {
        if (window_) PostMessageW(window_, WM_CLOSE, 0, 0);
        if (thread_.joinable()) thread_.join();
    }
    Impl(const Impl&) = delete;
    Impl& operator=(const Impl&) = delete;

    void notify(const std::string& text) {
        const auto wide = win32::to_wide(text);
        if (!wide || !window_) return;
        {
            std::lock_guard lock(mutex_);
            queue_.push_back(*wide);
        }
        PostMessageW(window_, kShow, 0, 0);
    }
    bool take_click() { return clicked_.exchange(false); }
    bool take_activation() { return activated_.exchange(false); }
    void window_shown() {
        if (window_) PostMessageW(window_, kHideIcon, 0, 0);
    }

private:
    static LRESULT CALLBACK window_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
        auto* self = reinterpret_cast<Impl*>(GetWindowLongPtrW(window, GWLP_USERDATA));
        if (message == WM_NCCREATE) {
            self = static_cast<Impl*>(reinterpret_cast<CREATESTRUCTW*>(lparam)->lpCreateParams);
            SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
        }
        if (self && message == self->taskbar_created_ && message != 0) {
            // Explorer started again with an empty notification area.
            if (self->icon_added_) {
                self->icon_added_ = false;
                self->add_icon(window);
            }
            return 0;
        }
        if (self) {
            switch (message) {
                case kActivate: self->activated(); return 0;
                case kHideIcon: self->remove_icon(window); return 0;
                case kShow: self->show_queued(window); return 0;
                case kCallback:
                    // Without a version set, the event is the whole lparam.
                    if (lparam == NIN_BALLOONUSERCLICK || lparam == WM_LBUTTONUP) self->clicked();
                    return 0;
                case WM_CLOSE:
                    self->remove_icon(window);
                    DestroyWindow(window);
                    return 0;
                case WM_DESTROY: PostQuitMessage(0); return 0;
                default: break;
            }
        }
        return DefWindowProcW(window, message, wparam, lparam);
    }

    void run() {
        const HINSTANCE instance = GetModuleHandleW(nullptr);
        WNDCLASSEXW window_class{};
        window_class.cbSize = sizeof window_class;
        window_class.lpfnWndProc = &Impl::window_proc;
        window_class.hInstance = instance;
        window_class.lpszClassName = kWindowClass;
        RegisterClassExW(&window_class);  // fails harmlessly when a previous session registered it
        // A hidden top-level window rather than a message-only one: only top-level
        // windows hear the "TaskbarCreated" broadcast, and FindWindow finds them.
        taskbar_created_ = RegisterWindowMessageW(L"TaskbarCreated");
        HWND window = CreateWindowExW(WS_EX_TOOLWINDOW, kWindowClass, title_.c_str(), WS_POPUP, 0, 0, 0, 0, nullptr,
                                      nullptr, instance, this);
        // Without a desktop (a service, Wine without a display) only a message-only
        // window can be made; it still shows balloons and hears a second start.
        if (!window)
            window =
                CreateWindowExW(0, kWindowClass, title_.c_str(), 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, instance, this);
        if (window) {
            // An elevated launcher still hears Explorer and a second start (UIPI).
            if (taskbar_created_) ChangeWindowMessageFilterEx(window, taskbar_created_, MSGFLT_ALLOW, nullptr);
            ChangeWindowMessageFilterEx(window, kActivate, MSGFLT_ALLOW, nullptr);
        }
        {
            std::lock_guard lock(mutex_);
            window_ = window;
            ready_ = true;
        }
        ready_cv_.notify_all();
        if (!window) return;
        MSG message;
        while (GetMessageW(&message, nullptr, 0, 0) > 0) DispatchMessageW(&message);
    }

    NOTIFYICONDATAW icon_data(HWND window) const {
        NOTIFYICONDATAW data{};
        data.cbSize = sizeof data;
        data.hWnd = window;
        data.uID = kIconId;
        return data;
    }

    void show_queued(HWND window) {
        std::vector<std::wstring> texts;
        {
            std::lock_guard lock(mutex_);
            texts.swap(queue_);
        }
        for (const std::wstring& text : texts) {
            if (!icon_added_ && !add_icon(window)) return;
            NOTIFYICONDATAW data = icon_data(window);
            data.uFlags = NIF_INFO;
            data.dwInfoFlags = NIIF_INFO;
            copy_text(data.szInfoTitle, L"Suite OV");
            copy_text(data.szInfo, text);
            Shell_NotifyIconW(NIM_MODIFY, &data);
        }
    }

    bool add_icon(HWND window) {
        NOTIFYICONDATAW data = icon_data(window);
        data.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
        data.uCallbackMessage = kCallback;
        // The program's own icon (its first icon resource), else the system's.
        data.hIcon = LoadIconW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(1));
        if (!data.hIcon) data.hIcon = LoadIconW(nullptr, MAKEINTRESOURCEW(32512));  // IDI_APPLICATION
        copy_text(data.szTip, L"Suite OV");
        icon_added_ = Shell_NotifyIconW(NIM_ADD, &data) != FALSE;
        return icon_added_;
    }

    void activated() {
        activated_ = true;
        if (wake_) wake_();
    }

    void remove_icon(HWND window) {
        if (!icon_added_) return;
        NOTIFYICONDATAW data = icon_data(window);
        Shell_NotifyIconW(NIM_DELETE, &data);
        icon_added_ = false;
    }

    void clicked() {
        clicked_ = true;
        if (wake_) wake_();
    }

    std::function<void()> wake_;
    std::wstring title_;
    UINT taskbar_created_ = 0;
    std::mutex mutex_;
    std::condition_variable ready_cv_;
    bool ready_ = false;
    HWND window_ = nullptr;
    std::vector<std::wstring> queue_;
    bool icon_added_ = false;  // only the session's thread touches it
    std::atomic<bool> clicked_{false};
    std::atomic<bool> activated_{false};
    std::thread thread_;
};

DesktopSession::DesktopSession(std::function<void()> wake, std::string instance)
    : impl_(std::make_unique<Impl>(std::move(wake), std::move(instance))) {}

DesktopSession::~DesktopSession() = default;

// Read from the registry each frame instead (system_prefers_dark).
std::optional<bool> DesktopSession::prefers_dark() const { return std::nullopt; }

// The accessibility settings are cheap to ask for, so they are asked each frame.
std::optional<bool> DesktopSession::prefers_high_contrast() const {
    HIGHCONTRASTW contrast{};
    contrast.cbSize = sizeof contrast;
    if (!SystemParametersInfoW(SPI_GETHIGHCONTRAST, sizeof contrast, &contrast, 0)) return std::nullopt;
    return (contrast.dwFlags & HCF_HIGHCONTRASTON) != 0;
}

// "Show animations in Windows" off.
std::optional<bool> DesktopSession::prefers_reduced_motion() const {
    BOOL animations = TRUE;
    if (!SystemParametersInfoW(SPI_GETCLIENTAREAANIMATION, 0, &animations, 0)) return std::nullopt;
    return animations == FALSE;
}

void DesktopSession::notify(const std::string& text, const std::string&) { impl_->notify(text); }

bool DesktopSession::take_notification_click() { return impl_->take_click(); }

bool DesktopSession::take_activation() { return impl_->take_activation(); }

void DesktopSession::window_shown() { impl_->window_shown(); }

Status activate_running_launcher(const std::string& instance) {
    const std::wstring title = window_title(instance);
    if (title.empty()) return Error{"no launcher to reach"};
    // A launcher still starting has its mutex before its window: look again for a while.
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    const auto find = [&] {
        const HWND top_level = FindWindowW(kWindowClass, title.c_str());
        return top_level ? top_level : FindWindowExW(HWND_MESSAGE, nullptr, kWindowClass, title.c_str());
    };
    HWND window = nullptr;
    while (!(window = find())) {
        if (std::chrono::steady_clock::now() > give_up) return Error{"the running launcher has no window yet"};
        Sleep(100);
    }
    // Only the process the user just started may hand the foreground on.
    DWORD pid = 0;
    GetWindowThreadProcessId(window, &pid);
    if (pid) AllowSetForegroundWindow(pid);
    DWORD_PTR answer = 0;
    if (!SendMessageTimeoutW(window, kActivate, 0, 0, SMTO_ABORTIFHUNG, 5000, &answer))
        return Error{win32::last_error_text()};
    return {};
}

}  // namespace ov::platform
