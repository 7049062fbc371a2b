// settings.json may be edited or damaged by anyone: reading is strict and never crashes,
// and whatever reads is written back to a text that reads the same.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "check.h"
#include "store/settings.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto settings = ov::settings_from_json(text);
    if (!settings) return 0;
    FUZZ_CHECK(ov::settings_from_json(ov::settings_to_json(*settings)) == settings);
    FUZZ_CHECK(ov::settings_from_json(ov::settings_to_compact_json(*settings)) == settings);
    return 0;
}
