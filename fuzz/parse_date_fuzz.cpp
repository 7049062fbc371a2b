// Release dates from the catalog: read, turned into times, and back for real dates.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "check.h"
#include "store/values.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto date = ov::parse_date(text);
    const std::int64_t seconds = ov::date_to_unix(text);
    if (!date) {
        FUZZ_CHECK(seconds == 0);
        return 0;
    }
    FUZZ_CHECK(seconds == ov::date_to_unix(*date));
    // Within a calendar's plain range the day count converts back to the same date.
    const bool plain = date->year > -1'000'000'000 && date->year < 1'000'000'000 && date->month >= 1 &&
                       date->month <= 12 && date->day >= 1 && date->day <= 28;
    if (plain) FUZZ_CHECK(ov::civil_from_days(seconds / 86400) == *date);
    return 0;
}
