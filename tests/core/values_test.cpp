/*
 * Checks the small value helpers: dates, the clock reading, byte sizes, versions and command-line
 * flags. Most tests walk a table of inputs and expected results with EXPECT_EQ, so one bad row
 * doesn't hide the rows after it, and the streamed input tells which row failed. The helpers build
 * on one another: text that parses as a date becomes seconds, civil_from_days is held to be the
 * inverse of that step, and versions are compared by what parse_version reads from them. Malformed
 * input has a defined result throughout, so a changed fallback shows up here.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

#include "platform/clock.h"
#include "store/values.h"

namespace ov {
namespace {

constexpr std::int64_t kInt64Max = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t kInt64Min = std::numeric_limits<std::int64_t>::min();

TEST(ParseDate, Table) {
    struct Case {
        const char* text;
        std::optional<Date> expected;
    };
    // The first three "-" parts are read and later ones ignored, so "2026-11-16-x" passes. A part
    // may carry one leading "+", but an empty part, a space or a second sign rejects the whole
    // text. Only the integer type limits a part: 2026-13-40 is accepted, while 4294967296 as a
    // month no longer fits 32 bits and gives nullopt.
    const Case cases[] = {
        {"2026-11-16", Date{2026, 11, 16}},
        {"+2026-+1-+2", Date{2026, 1, 2}},
        {"2026-11-16-x", Date{2026, 11, 16}},
        {"2026-13-40", Date{2026, 13, 40}},
        {"0-0-0", Date{0, 0, 0}},
        {"9223372036854775807-4294967295-1", Date{kInt64Max, 4294967295u, 1}},
        {"2026-11", std::nullopt},
        {"2026", std::nullopt},
        {"", std::nullopt},
        {"2026-11-16 ", std::nullopt},
        {" 2026-11-16", std::nullopt},
        {"2026-11-", std::nullopt},
        {"2026--16", std::nullopt},
        {"-2026-11-16", std::nullopt},
        {"2026-1a-16", std::nullopt},
        {"++2026-1-1", std::nullopt},
        {"+-1-1", std::nullopt},
        {"2026-1.0-1", std::nullopt},
        {"9223372036854775808-1-1", std::nullopt},
        {"2026-4294967296-1", std::nullopt},
        {"2026-1-4294967296", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(parse_date(c.text), c.expected) << c.text;
}

TEST(DateToUnix, Table) {
    struct Case {
        const char* text;
        std::int64_t expected;
    };
    // Text that doesn't parse gives 0, the same result as 1970-01-01, so a caller can't tell the
    // two apart by the number.
    const Case cases[] = {
        {"1970-01-01", 0},
        {"1969-12-31", -86400},
        {"2000-03-01", 951868800},
        {"2026-11-16", 1794787200},
        {"2026-11-16-extra", 1794787200},
        {"bad", 0},
        {"2026-11", 0},
        // Out-of-range parts still count: month 13 is January of the next year,
        // month 0 December of the previous one.
        {"2026-13-01", 1798761600},
        {"2026-00-01", 1764547200},
        {"2026-4294967295-4294967295", 11726293271788800},
        // Absurd years wrap around instead of overflowing.
        {"9223372036854775807-1-1", -62198793216},
    };
    for (const auto& c : cases) EXPECT_EQ(date_to_unix(c.text), c.expected) << c.text;

    // Negative years are only reachable as a Date: "-" separates the parts.
    EXPECT_EQ(date_to_unix(Date{0, 1, 1}), -62167219200);
    // Year 0 counts as a leap year and year -1 doesn't, so this lies 31536000 seconds, or 365
    // days, before the value for year 0.
    EXPECT_EQ(date_to_unix(Date{-1, 1, 1}), -62198755200);
    // The result isn't a multiple of 86400, which shows that it has wrapped; it is no real
    // midnight.
    EXPECT_EQ(date_to_unix(Date{kInt64Min, 1, 1}), -62167257216);
}

TEST(CivilFromDays, InvertsDateToUnix) {
    EXPECT_EQ(civil_from_days(0), (Date{1970, 1, 1}));
    EXPECT_EQ(civil_from_days(1794787200 / 86400), (Date{2026, 11, 16}));
    EXPECT_EQ(civil_from_days(-719528), (Date{0, 1, 1}));
    // The range spans more than ten 400-year calendar cycles and reaches years below 0. The step
    // of 97 shares no factor with the 146097 days of a cycle, so samples fall on different places
    // in each one.
    for (std::int64_t days = -800000; days <= 800000; days += 97) {
        const Date date = civil_from_days(days);
        ASSERT_EQ(date_to_unix(date), days * 86400) << days;
        // The round trip alone would not prove this, since date_to_unix also accepts months and
        // days outside the calendar.
        ASSERT_TRUE(date.month >= 1 && date.month <= 12 && date.day >= 1 && date.day <= 31) << days;
    }
    // The ends of the range must not overflow.
    EXPECT_EQ(civil_from_days(kInt64Max).month, 7u);
    // No result is compared: the call is here so that an overflow check in the build can catch
    // signed overflow, which is undefined behaviour.
    civil_from_days(kInt64Min);
}

TEST(Now, WholeSecondsAndNeverBeforeTheEpoch) {
    // Replacing wall fixes the time, so the first two results don't depend on the machine. The
    // last check uses an untouched Clock and does need a machine whose time is set.
    platform::Clock clock;
    clock.wall = [] { return std::int64_t{1794787200}; };
    EXPECT_EQ(now(clock), 1794787200);
    clock.wall = [] { return std::int64_t{-5}; };
    EXPECT_EQ(now(clock), 0);
    EXPECT_GT(now(platform::Clock{}), 1700000000);
}

TEST(FormatBytes, Table) {
    struct Case {
        std::uint64_t bytes;
        const char* expected;
    };
    // Sizes count in steps of 1024, with a floor of 1 KB, whole numbers for KB and MB, and one
    // decimal for GB. The unit is chosen before rounding: 1048575 bytes is still below 1 MB, so it
    // rounds to "1024 KB" instead of moving up.
    const Case cases[] = {
        {0, "1 KB"},
        {1, "1 KB"},
        {1023, "1 KB"},
        {1536, "2 KB"},  // 1.5 rounds to even
        {2560, "2 KB"},  // 2.5 rounds to even
        {3584, "4 KB"},
        {1048575, "1024 KB"},
        {1048576, "1 MB"},
        {2621440, "2 MB"},  // 2.5 MB
        {1073741823, "1024 MB"},
        {1073741824, "1.0 GB"},
        {1610612736, "1.5 GB"},
        {1342177280, "1.2 GB"},  // exactly 1.25: the even neighbour
        {std::numeric_limits<std::uint64_t>::max(), "17179869184.0 GB"},
    };
    for (const auto& c : cases) EXPECT_EQ(format_bytes(c.bytes), c.expected) << c.bytes;
}

TEST(ParseVersion, Table) {
    struct Case {
        const char* text;
        Version expected;
    };
    // Outer white space and any run of leading "v" or "V" go first, then the first "-" starts the
    // pre-release, so "rc-1" stays whole. A number that is missing, malformed or too large becomes
    // 0 without spoiling the others: "18446744073709551616.1.2" gives 0, 1, 2. In "v 1.2.3" the
    // space is left inside the first number, which therefore reads as 0.
    const Case cases[] = {
        {"1.4.0-beta.2", {1, 4, 0, "beta.2"}},
        {"V7", {7, 0, 0, std::nullopt}},
        {"vV1.2", {1, 2, 0, std::nullopt}},
        {"1.2.x", {1, 2, 0, std::nullopt}},
        {"", {0, 0, 0, std::nullopt}},
        {"garbage", {0, 0, 0, std::nullopt}},
        {"1.0.0-rc-1", {1, 0, 0, "rc-1"}},
        {"1.0-", {1, 0, 0, ""}},
        {"-rc", {0, 0, 0, "rc"}},
        {" \u00a0\t1.2.3\u3000\n", {1, 2, 3, std::nullopt}},
        {"v 1.2.3", {0, 2, 3, std::nullopt}},
        {"+1.+2.+3", {1, 2, 3, std::nullopt}},
        {"1..3", {1, 0, 3, std::nullopt}},
        {"1.2.3.4", {1, 2, 3, std::nullopt}},
        {"18446744073709551615.1", {18446744073709551615u, 1, 0, std::nullopt}},
        {"18446744073709551616.1.2", {0, 1, 2, std::nullopt}},
    };
    for (const auto& c : cases) EXPECT_EQ(parse_version(c.text), c.expected) << c.text;
}

// The comparison is strict, so equal versions give false both ways. Numbers decide first; on a
// tie, a release beats a pre-release, and two pre-releases compare as text, where a prefix such as
// "rc" sorts before "rc.1".
TEST(VersionNewer, Table) {
    struct Case {
        const char* a;
        const char* b;
        bool expected;
    };
    const Case cases[] = {
        {"1.10.0", "1.9.9", true},
        {"1.9.9", "1.10.0", false},
        {"2.0.0", "1.99.99", true},
        {"1.0", "1.0.0", false},
        {"1.0.0", "1.0", false},
        {"2.0.0", "2.0.0", false},
        {"1.0.0-rc.10", "1.0.0-rc.9", false},  // byte order, not numeric
        {"1.0.0-rc.9", "1.0.0-rc.10", true},
        {"1.0.0-beta", "1.0.0-alpha.5", true},
        {"1.2.0", "1.2.0-rc.1", true},
        {"1.2.0-rc.1", "1.2.0", false},
        {"V1.2.1", " 1.2.0 ", true},
        {"garbage", "0.0.0", false},
        {"0.0.1", "garbage", true},
        {"garbage", "junk", false},
        // An empty pre-release is still a pre-release.
        {"1.0.0", "1.0.0-", true},
        {"1.0.0-", "1.0.0", false},
        {"1.0.0-a", "1.0.0-", true},
        {"1.0.0-rc", "1.0.0-rc.1", false},
        // Bytes compare as unsigned: "é" (0xC3 0xA9) sorts after "z".
        {"1.0.0-\u00e9", "1.0.0-z", true},
    };
    for (const auto& c : cases) EXPECT_EQ(version_newer(c.a, c.b), c.expected) << c.a << " vs " << c.b;
}

TEST(SplitFlags, Table) {
    using Args = std::vector<std::string>;
    // An empty list means there were no flags, while nullopt means a quote was left open; the two
    // must stay distinct.
    struct Case {
        const char* text;
        std::optional<Args> expected;
    };
    const Case cases[] = {
        {"", Args{}},
        {"   ", Args{}},
        {"--a  --b", Args{"--a", "--b"}},
        {"  --a  ", Args{"--a"}},
        {"--name \"My File\"", Args{"--name", "My File"}},
        {"a\"b c\"d", Args{"ab cd"}},
        {"\"\"", Args{""}},
        {"\"\" \"\"", Args{"", ""}},
        {"\" a \"", Args{" a "}},
        {"--a\t--b\n--c\r\n", Args{"--a", "--b", "--c"}},
        {"a\u00a0b\u3000c", Args{"a", "b", "c"}},  // Unicode white space separates
        {"\"a\u00a0b\"", Args{"a\u00a0b"}},
        {"C:\\dir\\x \\\"", std::nullopt},  // a backslash escapes nothing
        {"C:\\dir\\x", Args{"C:\\dir\\x"}},
        {"\u00e9t\u00e9 \u00fc", Args{"\u00e9t\u00e9", "\u00fc"}},
        {"a\xff b", Args{"a\xff", "b"}},  // a stray byte is an ordinary character
        {"x \"y", std::nullopt},
        {"\"", std::nullopt},
        {"\"a\" \"", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(split_flags(c.text), c.expected) << c.text;
}

}  // namespace
}  // namespace ov
