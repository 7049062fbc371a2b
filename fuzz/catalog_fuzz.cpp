// catalog.toml is edited by hand: any text must either read whole or give a message.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "catalog/catalog.h"
#include "check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto catalog = ov::parse_catalog(text);
    if (!catalog) {
        FUZZ_CHECK(!catalog.error().empty());
        return 0;
    }
    // The views call these for every app in every frame.
    for (const ov::AppEntry& app : catalog->apps) {
        const auto [base, accent] = app.name_parts();
        FUZZ_CHECK(base.size() + accent.size() == app.name.size());
        (void)app.initials();
        const ov::Release* newest = app.latest(true);
        const ov::Release* stable = app.latest(false);
        FUZZ_CHECK(!stable || newest);
        if (newest) FUZZ_CHECK(app.release(newest->version) != nullptr);
    }
    return 0;
}
