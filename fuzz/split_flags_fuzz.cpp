// Launch options typed by the user: split into arguments or refused for an open quote.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "check.h"
#include "store/values.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto args = ov::split_flags(text);
    if (!args) return 0;
    // Every argument quoted whole and joined by spaces splits back into the same list.
    std::string line;
    for (const std::string& arg : *args) {
        FUZZ_CHECK(arg.find('"') == std::string::npos);
        line += line.empty() ? "\"" : " \"";
        line += arg;
        line += '"';
    }
    FUZZ_CHECK(ov::split_flags(line) == args);
    return 0;
}
