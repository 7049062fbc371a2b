// uiautomationcore.dll, loaded for the provider's lifetime.
#include "platform/win32/uia_api.h"

namespace ov::platform::win32::uia {
namespace {

// Fn is deduced from the member passed in, so nothing checks its signature against the DLL. A name
// the DLL does not export leaves out null.
template <class Fn>
void look_up(HMODULE module, const char* name, Fn& out) {
    out = reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}

}  // namespace

// Searches System32 only. If loading fails, every entry point keeps its null default, so one null
// check covers both an absent DLL and an absent function.
Api::Api() : module_(LoadLibraryExW(L"uiautomationcore.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32)) {
    if (!module_) return;
    look_up(module_, "UiaReturnRawElementProvider", return_raw_element_provider);
    look_up(module_, "UiaHostProviderFromHwnd", host_provider_from_hwnd);
    look_up(module_, "UiaRaiseAutomationEvent", raise_automation_event);
    look_up(module_, "UiaRaiseAutomationPropertyChangedEvent", raise_property_changed_event);
    look_up(module_, "UiaRaiseStructureChangedEvent", raise_structure_changed_event);
    look_up(module_, "UiaRaiseNotificationEvent", raise_notification_event);
    look_up(module_, "UiaClientsAreListening", clients_are_listening);
    look_up(module_, "UiaDisconnectProvider", disconnect_provider);
}

// The looked-up pointers must not be called after this.
Api::~Api() {
    if (module_) FreeLibrary(module_);
}

}  // namespace ov::platform::win32::uia
