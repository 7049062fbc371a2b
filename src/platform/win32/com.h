#pragma once
// COM for the platform layer's Windows files: interface pointers and the apartment.

#include "platform/win32/os.h"

#include <objbase.h>

namespace ov::platform::win32 {

// One COM interface pointer, released with the object.
template <class T>
struct Com {
    T* p = nullptr;
    Com() = default;
    Com(const Com&) = delete;
    Com& operator=(const Com&) = delete;
    ~Com() {
        if (p) p->Release();
    }
    T* operator->() const { return p; }
    void** out() { return reinterpret_cast<void**>(&p); }
};

// COM on this thread while the object lives; a thread that already has it (in
// another mode, as SDL may set it up) keeps it.
struct ComScope {
    HRESULT hr = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    bool usable() const { return SUCCEEDED(hr) || hr == RPC_E_CHANGED_MODE; }
    ~ComScope() {
        if (SUCCEEDED(hr)) CoUninitialize();
    }
};

}  // namespace ov::platform::win32
