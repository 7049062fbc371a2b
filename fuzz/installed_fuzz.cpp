// installed.json: strict reading that never crashes, and a record that survives a save.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "check.h"
#include "store/installed.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto installed = ov::installed_from_json(text);
    if (!installed) return 0;
    FUZZ_CHECK(ov::installed_from_json(ov::installed_to_json(*installed)) == installed);
    return 0;
}
