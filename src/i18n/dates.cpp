/*
 * Turns times in seconds into short English or Spanish text. The relative form measures the gap
 * between two times and picks a phrase by its size, taking the wording from the translation table.
 * From 30 days on it converts the older time to a calendar day and hands that to the date
 * formatter, which uses the month names kept here. Nothing is stored between calls.
 */
#include "i18n/dates.h"

#include <array>
#include <string_view>

#include "i18n/translate.h"
#include "store/values.h"

namespace ov {
namespace {

constexpr std::array<std::string_view, 12> kMonthsEnglish = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                             "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
// The periods are part of the names, so format_date adds none. Both month arrays share one index
// and must keep calendar order.
constexpr std::array<std::string_view, 12> kMonthsSpanish = {"ene.", "feb.", "mar.",  "abr.", "may.", "jun.",
                                                             "jul.", "ago.", "sept.", "oct.", "nov.", "dic."};

constexpr std::int64_t kMinute = 60;
constexpr std::int64_t kHour = 3600;
constexpr std::int64_t kDay = 86400;

// Rounds toward minus infinity; `b` is positive.
constexpr std::int64_t floor_div(std::int64_t a, std::int64_t b) { return a / b - (a % b < 0 ? 1 : 0); }

std::string count_text(bool spanish, std::string_view key, std::int64_t n) {
    return fill(tr(spanish, key), {{"n", std::to_string(n)}});
}

}  // namespace

std::string format_date(bool spanish, std::int64_t year, std::uint32_t month, std::uint32_t day) {
    // Clamped so the index stays within 0 to 11: month 1 gives 0, month 12 gives 11, and 0 or 13
    // land on the nearest end instead of outside the array.
    const std::size_t index = month == 0 ? 0 : (month >= 12 ? 11 : month - 1);
    const std::string d = std::to_string(day);
    const std::string y = std::to_string(year);
    if (spanish) return d + " " + std::string(kMonthsSpanish[index]) + " " + y;
    return std::string(kMonthsEnglish[index]) + " " + d + ", " + y;
}

std::string ago(bool spanish, std::int64_t then, std::int64_t now) {
    if (then > now) return std::string(tr(spanish, "just now"));
    // Unsigned, so the gap is exact even when it does not fit a signed value.
    const auto gap = static_cast<std::uint64_t>(now) - static_cast<std::uint64_t>(then);
    // This test comes before the cast to signed below: a gap under 30 days is less than 2,592,000
    // seconds and fits.
    if (gap >= static_cast<std::uint64_t>(30 * kDay)) {
        // Floor division matters before 1970: for `then` = -1 it gives day -1, 31 December 1969,
        // where plain division would give day 0.
        const Date date = civil_from_days(floor_div(then, kDay));
        return format_date(spanish, date.year, date.month, date.day);
    }
    const auto d = static_cast<std::int64_t>(gap);
    if (d < kMinute) return std::string(tr(spanish, "just now"));
    if (d < kHour) return count_text(spanish, "{n} min ago", d / kMinute);
    if (d < kDay) return count_text(spanish, "{n} h ago", d / kHour);
    // Counts elapsed time, not calendar days: 24 hours up to just under 48 read as "yesterday", so
    // the line below starts at 2 days and ends at 29.
    if (d < 2 * kDay) return std::string(tr(spanish, "yesterday"));
    return count_text(spanish, "{n} days ago", d / kDay);
}

}  // namespace ov
