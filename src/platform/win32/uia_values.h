#pragma once
// Values as UI Automation passes them: BSTRs, VARIANTs and SAFEARRAYs of elements.

#include <string_view>
#include <vector>

#include "platform/win32/uia_api.h"

namespace ov::platform::win32::uia {

// A new BSTR for the UTF-8 text (empty where it is not UTF-8); null where memory ran out.
BSTR bstr(std::string_view utf8);

VARIANT text_variant(std::string_view utf8);
VARIANT bool_variant(bool value);
VARIANT int_variant(int value);
VARIANT double_variant(double value);

// A SAFEARRAY of VT_UNKNOWN holding the elements, which it takes over (one reference
// each); null, with the elements released, where memory ran out.
SAFEARRAY* element_array(const std::vector<IRawElementProviderSimple*>& elements);

}  // namespace ov::platform::win32::uia
