#pragma once
// Small pure functions that turn catalog and user text into values: release dates,
// times, byte sizes, versions and launch flags. Several views must agree on them exactly.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ov {

namespace platform {
struct Clock;
}

// No range is imposed on month or day: "2026-13-40" reads as such.
struct Date {
    std::int64_t year = 0;
    std::uint32_t month = 0;
    std::uint32_t day = 0;

    bool operator==(const Date&) const = default;
};

// "year-month-day"; parts after the third are ignored. Absent when a part is missing,
// empty, not a decimal number (an optional leading "+" is allowed) or too large.
std::optional<Date> parse_date(std::string_view text);

// Seconds from the epoch to 00:00 UTC of the date (proleptic Gregorian); 0 when the text
// is not a date. Out-of-range months and days still give a number.
std::int64_t date_to_unix(std::string_view text);
std::int64_t date_to_unix(const Date& date);
// The calendar date of a day count since 1970-01-01.
Date civil_from_days(std::int64_t days);

// Whole seconds since the epoch; 0 when the clock reads earlier.
std::int64_t now(const platform::Clock& clock);

// "1 KB" up to "1024 KB", then "3 MB", then "1.5 GB" (halves round to even).
std::string format_bytes(std::uint64_t bytes);

// An absent pre-release and an empty one ("1.0-") are different values.
struct Version {
    std::uint64_t major = 0;
    std::uint64_t minor = 0;
    std::uint64_t patch = 0;
    std::optional<std::string> pre;

    bool operator==(const Version&) const = default;
};

// Never fails: numbers that do not read are 0, so "V7" is 7.0.0 and "" is 0.0.0.
Version parse_version(std::string_view text);
// True when `a` is newer than `b`: numbers first, then a release beats its pre-releases,
// then pre-release texts in byte order ("rc.10" is not newer than "rc.9").
bool version_newer(std::string_view a, std::string_view b);

// Cuts a launch-options line into arguments at white space outside double quotes.
// Quotes group and are dropped; there are no escapes. Absent when a quote is left open.
std::optional<std::vector<std::string>> split_flags(std::string_view text);

}  // namespace ov
