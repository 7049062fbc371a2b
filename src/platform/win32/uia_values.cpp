// BSTRs, VARIANTs and SAFEARRAYs for the providers.
#include "platform/win32/uia_values.h"

#include <limits>

#include "platform/win32/text.h"

namespace ov::platform::win32::uia {

// Builds the values that providers hand to UI Automation, each owned by whoever receives it.
// text_variant wraps a string from bstr and stays an empty variant if that gives null; the other
// variants need no allocation.
BSTR bstr(std::string_view utf8) {
    const std::wstring wide = to_wide(utf8).value_or(std::wstring());
    if (wide.size() > std::numeric_limits<UINT>::max()) return SysAllocString(L"");
    return SysAllocStringLen(wide.data(), static_cast<UINT>(wide.size()));
}

VARIANT text_variant(std::string_view utf8) {
    VARIANT out;
    VariantInit(&out);
    if (BSTR text = bstr(utf8)) {
        out.vt = VT_BSTR;
        out.bstrVal = text;
    }
    return out;
}

VARIANT bool_variant(bool value) {
    VARIANT out;
    VariantInit(&out);
    out.vt = VT_BOOL;
    // VARIANT_TRUE is -1, not 1, so a plain bool must not be stored here.
    out.boolVal = value ? VARIANT_TRUE : VARIANT_FALSE;
    return out;
}

VARIANT int_variant(int value) {
    VARIANT out;
    VariantInit(&out);
    out.vt = VT_I4;
    out.lVal = value;
    return out;
}

VARIANT double_variant(double value) {
    VARIANT out;
    VariantInit(&out);
    out.vt = VT_R8;
    out.dblVal = value;
    return out;
}

SAFEARRAY* element_array(const std::vector<IRawElementProviderSimple*>& elements) {
    SAFEARRAY* out = SafeArrayCreateVector(VT_UNKNOWN, 0, static_cast<ULONG>(elements.size()));
    for (LONG i = 0; i < LONG(elements.size()); ++i) {
        IRawElementProviderSimple* element = elements[std::size_t(i)];
        // SafeArrayPutElement takes a reference of its own.
        if (out && element && FAILED(SafeArrayPutElement(out, &i, static_cast<IUnknown*>(element)))) {
            // Destroying the array drops the references it already took. The loop still runs on:
            // if the second of three fails, the caller's references to the second and third are
            // released below as well.
            SafeArrayDestroy(out);
            out = nullptr;
        }
        if (element) element->Release();
    }
    return out;
}

}  // namespace ov::platform::win32::uia
