// The window's controls for UI Automation (Narrator, NVDA, JAWS). The window answers
// WM_GETOBJECT with a fragment root whose elements read the last published tree; a
// client's first request makes the bridge want trees, and it keeps wanting them while
// any client listens for events. A client's invoke, toggle, select or focus waits as a
// request, and the window is woken to carry it out at its next frame.
#include <atomic>
#include <memory>
#include <mutex>
#include <utility>

#include "platform/access_bridge.h"
#include "platform/win32/com.h"
#include "platform/win32/uia_events.h"
#include "platform/win32/uia_root.h"
#include "platform/win32/uia_shared.h"

#include <commctrl.h>

namespace ov::platform {
namespace {

namespace uia = win32::uia;

// The subclass's id among others on the window (the frame's, SDL's).
constexpr UINT_PTR kSubclassId = 0x55494131;  // "UIA1"
// Where the window keeps its connection, for bridge_root.
constexpr wchar_t kProperty[] = L"SuiteOV.Uia";

// What the window procedure reaches through the subclass.
struct Connection {
    std::shared_ptr<uia::Shared> shared;
    win32::Com<IRawElementProviderFragmentRoot> root;
    win32::Com<IRawElementProviderSimple> root_element;
    std::atomic<bool> asked{false};  // a client asked for the root since the last quiet publish

    void wake() {
        std::lock_guard lock(shared->mutex);
        if (shared->alive && shared->wake) shared->wake();
    }
};

LRESULT CALLBACK procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam, UINT_PTR, DWORD_PTR data) {
    auto* connection = reinterpret_cast<Connection*>(data);
    const uia::Api& api = connection->shared->api;
    // The id is a DWORD in a wider LPARAM: compared as one.
    if (message == WM_GETOBJECT && static_cast<LONG>(lparam) == uia::kRootObjectId && api.return_raw_element_provider &&
        connection->root_element.p) {
        if (!connection->asked.exchange(true)) connection->wake();
        return api.return_raw_element_provider(window, wparam, lparam, connection->root_element.p);
    }
    // The window goes before the bridge: clients let go of its provider now.
    if (message == WM_NCDESTROY) {
        if (api.return_raw_element_provider) api.return_raw_element_provider(window, 0, 0, nullptr);
        RemovePropW(window, kProperty);
        RemoveWindowSubclass(window, procedure, kSubclassId);
    }
    return DefSubclassProc(window, message, wparam, lparam);
}

}  // namespace

struct AccessBridge::Impl {
    HWND window = nullptr;
    Connection connection;
    bool hooked = false;

    ~Impl() {
        const uia::Api& api = connection.shared->api;
        if (hooked && IsWindow(window)) {
            RemoveWindowSubclass(window, procedure, kSubclassId);
            RemovePropW(window, kProperty);
            if (api.return_raw_element_provider) api.return_raw_element_provider(window, 0, 0, nullptr);
        }
        {
            std::lock_guard lock(connection.shared->mutex);
            connection.shared->alive = false;
            connection.shared->root = nullptr;
            connection.shared->snapshot = {};
        }
        if (api.disconnect_provider && connection.root_element.p) api.disconnect_provider(connection.root_element.p);
    }
};

AccessBridge::AccessBridge(void* native, std::function<void()> wake) : impl_(std::make_unique<Impl>()) {
    const auto window = static_cast<HWND>(native);
    auto shared = std::make_shared<uia::Shared>();
    shared->window = window;
    shared->wake = std::move(wake);
    impl_->window = window;
    impl_->connection.shared = shared;
    if (!window || !IsWindow(window) || !shared->api.return_raw_element_provider) return;
    impl_->connection.root.p = uia::make_root(shared);
    if (!impl_->connection.root.p) return;
    impl_->connection.root->QueryInterface(uia::kIidSimple, impl_->connection.root_element.out());
    shared->root = impl_->connection.root.p;
    if (!SetPropW(window, kProperty, &impl_->connection)) return;
    impl_->hooked =
        SetWindowSubclass(window, procedure, kSubclassId, reinterpret_cast<DWORD_PTR>(&impl_->connection)) != FALSE;
    if (!impl_->hooked) RemovePropW(window, kProperty);
}

AccessBridge::~AccessBridge() = default;

bool AccessBridge::wanted() const { return impl_->connection.asked.load(); }

void AccessBridge::publish(AccessibleTree tree) {
    Connection& connection = impl_->connection;
    uia::Snapshot before;
    uia::Snapshot after = uia::make_snapshot(std::move(tree));
    {
        std::lock_guard lock(connection.shared->mutex);
        before = std::exchange(connection.shared->snapshot, std::move(after));
    }
    if (!connection.asked.load()) return;
    // Nobody listens any more: no events, and no trees until a client asks again.
    if (!connection.shared->api.listening()) {
        if (connection.asked.exchange(false)) connection.wake();
        return;
    }
    uia::raise_events(connection.shared, before, connection.shared->snapshot);
}

std::vector<AccessRequest> AccessBridge::take_requests() {
    std::lock_guard lock(impl_->connection.shared->mutex);
    return std::exchange(impl_->connection.shared->requests, {});
}

namespace win32::uia {

IRawElementProviderFragmentRoot* bridge_root(HWND window) {
    const auto* connection = static_cast<const Connection*>(GetPropW(window, kProperty));
    if (!connection || !connection->root.p) return nullptr;
    connection->root.p->AddRef();
    return connection->root.p;
}

}  // namespace win32::uia

}  // namespace ov::platform
