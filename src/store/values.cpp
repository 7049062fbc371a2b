/*
 * Parses and formats dates, sizes, versions and launch options without keeping any state between
 * calls. Dates go through day counts in a calendar whose year starts in March, and the two
 * conversions undo each other for real dates. Number parsing is shared: a date rejects a part that
 * does not read, whereas a version turns it into 0. Launch options are walked by code point, so
 * that white space beyond ASCII also separates arguments.
 */
#include "store/values.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <tuple>
#include <utility>

#include "base/unicode.h"
#include "platform/clock.h"

namespace ov {
namespace {

// A decimal number with an optional leading "+"; absent for anything else or on overflow.
template <class T>
std::optional<T> parse_number(std::string_view text) {
    // std::from_chars accepts no plus sign, so one is removed here; "++5" still fails on the
    // second.
    if (text.starts_with('+')) text.remove_prefix(1);
    if (text.empty()) return std::nullopt;
    T value{};
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    // The end check rejects trailing characters: "12a" stops at the "a" with no error code set.
    // Overflow arrives through ec.
    if (ec != std::errc{} || ptr != end) return std::nullopt;
    return value;
}

// Floor division and remainder for a positive divisor, without overflow.
std::int64_t floor_div(std::int64_t a, std::int64_t b) { return a / b - (a % b < 0 ? 1 : 0); }
// For a = -1 and b = 400 the quotient is -1 and the remainder 399, where plain division would give
// 0 and -1.
std::int64_t floor_mod(std::int64_t a, std::int64_t b) { return a % b + (a % b < 0 ? b : 0); }

struct CodePoint {
    char32_t value;
    std::size_t length;
};

// Decodes the UTF-8 sequence at `i`. A malformed byte reads as U+FFFD of length 1,
// so it is carried through unchanged and never counts as white space.
CodePoint decode(std::string_view text, std::size_t i) {
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char lead = byte(i);
    if (lead < 0x80) return {lead, 1};
    std::size_t length = 0;
    char32_t value = 0;
    // The smallest value that needs this many bytes. It rejects overlong forms: C0 A2 would decode
    // to 0x22, a double quote, but 0x22 is below 0x80.
    char32_t min = 0;
    if ((lead & 0xE0) == 0xC0) length = 2, value = lead & 0x1F, min = 0x80;
    else if ((lead & 0xF0) == 0xE0)
        length = 3, value = lead & 0x0F, min = 0x800;
    else if ((lead & 0xF8) == 0xF0)
        length = 4, value = lead & 0x07, min = 0x10000;
    else
        return {U'\uFFFD', 1};
    // Must precede the loop, which reads up to length - 1 bytes past the lead.
    if (i + length > text.size()) return {U'\uFFFD', 1};
    for (std::size_t k = 1; k < length; ++k) {
        if ((byte(i + k) & 0xC0) != 0x80) return {U'\uFFFD', 1};
        value = (value << 6) | (byte(i + k) & 0x3F);
    }
    if (value < min || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return {U'\uFFFD', 1};
    return {value, length};
}

}  // namespace

std::optional<Date> parse_date(std::string_view text) {
    std::string_view parts[3];
    for (std::size_t i = 0; i < 3; ++i) {
        const std::size_t dash = text.find('-');
        if (dash == std::string_view::npos && i < 2) return std::nullopt;
        // Without a further dash the third part takes the whole rest, since substr accepts npos as
        // a length. A leading dash makes the first part empty, so text never yields a negative
        // year.
        parts[i] = text.substr(0, dash);
        if (dash != std::string_view::npos) text.remove_prefix(dash + 1);
    }
    const auto year = parse_number<std::int64_t>(parts[0]);
    const auto month = parse_number<std::uint32_t>(parts[1]);
    const auto day = parse_number<std::uint32_t>(parts[2]);
    if (!year || !month || !day) return std::nullopt;
    return Date{*year, *month, *day};
}

std::int64_t date_to_unix(std::string_view text) {
    const auto date = parse_date(text);
    // 1970-01-01 also gives 0; use parse_date where the difference matters.
    return date ? date_to_unix(*date) : 0;
}

std::int64_t date_to_unix(const Date& date) {
    // The days-from-civil rule. Unsigned arithmetic wraps instead of overflowing on
    // absurd years; every division is of a non-negative value, so the result matches
    // the signed computation wherever that one fits.
    using U = std::uint64_t;
    // January and February count as months of the previous year, which puts the leap day at the
    // very end of the year.
    const auto y = static_cast<std::int64_t>(static_cast<U>(date.year) - (date.month <= 2 ? 1 : 0));
    const auto era = static_cast<U>(floor_div(y, 400));
    const auto yoe = static_cast<U>(floor_mod(y, 400));
    const U month = date.month > 2 ? U{date.month} - 3 : U{date.month} + 9;
    // Days since 1 March. The fraction yields the days before each month, with March as 0: 0, 31,
    // 61 and so on.
    const U doy = (153 * month + 2) / 5 + date.day - 1;
    const U doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // For 1970-01-01, era is 4, yoe 369, doy 306 and doe 135080, so 584388 + 135080 - 719468 = 0.
    const U days = era * 146097 + doe - 719468;
    return static_cast<std::int64_t>(days * 86400);
}

Date civil_from_days(std::int64_t days) {
    // days + 719468 split so that nothing overflows near the ends of the range.
    const std::int64_t shifted = floor_mod(days, 146097) + 719468;
    const std::int64_t era = floor_div(days, 146097) + shifted / 146097;
    const std::int64_t doe = shifted % 146097;
    // Removes the leap days so that dividing by 365 gives the year of the era. The last term
    // matters on the final day only: for doe 146096 the sum would be 146000, giving year 400
    // instead of 399.
    const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const std::int64_t mp = (5 * doy + 2) / 153;
    const auto day = static_cast<std::uint32_t>(doy - (153 * mp + 2) / 5 + 1);
    const auto month = static_cast<std::uint32_t>(mp < 10 ? mp + 3 : mp - 9);
    return Date{yoe + era * 400 + (month <= 2 ? 1 : 0), month, day};
}

std::int64_t now(const platform::Clock& clock) {
    const std::int64_t seconds = clock.wall();
    return seconds < 0 ? 0 : seconds;
}

std::string format_bytes(std::uint64_t bytes) {
    // printf rounds exactly, an exact half going to the even neighbour.
    constexpr double kMiB = 1024.0 * 1024.0;
    constexpr double kGiB = kMiB * 1024.0;
    const auto n = static_cast<double>(bytes);
    char text[64];
    // The unit is chosen before rounding, so 1048575 bytes print as "1024 KB", not "1 MB". Zero
    // bytes are raised to "1 KB" below.
    if (n >= kGiB) std::snprintf(text, sizeof text, "%.1f GB", n / kGiB);
    else if (n >= kMiB)
        std::snprintf(text, sizeof text, "%.0f MB", n / kMiB);
    else
        std::snprintf(text, sizeof text, "%.0f KB", std::max(n / 1024.0, 1.0));
    return text;
}

Version parse_version(std::string_view text) {
    std::string_view rest = trim(text);
    while (rest.starts_with('v') || rest.starts_with('V')) rest.remove_prefix(1);
    Version version;
    // The pre-release is cut off before the numbers are split because it may hold dots itself:
    // "1.2.0-rc.1" gives 1, 2, 0 and "rc.1".
    if (const std::size_t dash = rest.find('-'); dash != std::string_view::npos) {
        version.pre = std::string(rest.substr(dash + 1));
        rest = rest.substr(0, dash);
    }
    std::uint64_t* numbers[] = {&version.major, &version.minor, &version.patch};
    // Parts that are missing keep their 0, a fourth is ignored, and an unreadable one does not
    // stop the rest: "1.x.3" is 1.0.3.
    for (std::uint64_t* number : numbers) {
        const std::size_t dot = rest.find('.');
        *number = parse_number<std::uint64_t>(rest.substr(0, dot)).value_or(0);
        if (dot == std::string_view::npos) break;
        rest.remove_prefix(dot + 1);
    }
    return version;
}

bool version_newer(std::string_view a, std::string_view b) {
    const Version x = parse_version(a);
    const Version y = parse_version(b);
    const auto x_numbers = std::tie(x.major, x.minor, x.patch);
    const auto y_numbers = std::tie(y.major, y.minor, y.patch);
    if (x_numbers != y_numbers) return x_numbers > y_numbers;
    // With equal numbers, a release is newer only than a pre-release; two releases are equal,
    // hence false.
    if (!x.pre) return y.pre.has_value();
    if (!y.pre) return false;
    // std::string compares bytes as unsigned values, the longer text winning a tie.
    return *x.pre > *y.pre;
}

std::optional<std::vector<std::string>> split_flags(std::string_view text) {
    std::vector<std::string> args;
    std::string current;
    bool quoted = false;
    bool started = false;  // an argument exists even while still empty ("")
    for (std::size_t i = 0; i < text.size();) {
        const CodePoint c = decode(text, i);
        // A quote toggles grouping without ending the argument, so "b c"d becomes the single
        // argument b cd.
        if (c.value == U'"') {
            quoted = !quoted;
            started = true;
        } else if (!quoted && is_space(c.value)) {
            // The flag keeps runs of white space from producing empty arguments, and the exchange
            // leaves the buffer empty for the next one.
            if (started) args.push_back(std::exchange(current, {}));
            started = false;
        } else {
            current.append(text.substr(i, c.length));
            started = true;
        }
        i += c.length;
    }
    if (quoted) return std::nullopt;
    // The last argument has no white space after it to push it.
    if (started) args.push_back(std::move(current));
    return args;
}

}  // namespace ov
