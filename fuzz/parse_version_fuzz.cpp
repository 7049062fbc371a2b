// Version texts from the catalog and installed.json: parsed and compared without fault.
// The input is two versions separated by the first line break.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "check.h"
#include "store/values.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const std::size_t cut = text.find('\n');
    const std::string_view a = text.substr(0, cut);
    const std::string_view b = cut == std::string_view::npos ? std::string_view{} : text.substr(cut + 1);
    // "Newer" is a strict order: never both ways, never against itself.
    FUZZ_CHECK(!ov::version_newer(a, a));
    FUZZ_CHECK(!(ov::version_newer(a, b) && ov::version_newer(b, a)));
    return 0;
}
