/*
 * These tests pin down how the launcher's texts come out in English and Spanish: the table lookup,
 * the choice of language from the environment, the filling of tokens, calendar dates, relative
 * times and the catalog reader's messages. Many of them walk a small table of inputs and expected
 * texts and print the row on a mismatch. Others walk the whole translation table and compare each
 * Spanish text with its key. The locale variables belong to the whole process, so tests that
 * change them do it through a guard object that restores them.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <iterator>
#include <limits>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "catalog/catalog.h"
#include "i18n/dates.h"
#include "i18n/reader_text.h"
#include "i18n/translate.h"
#include "platform/environment.h"

namespace ov {
namespace {

// Collects each "{...}" slice as a view into `text`, so `text` must outlive the result. Sorting
// makes two texts comparable when a translation puts its tokens in another order, and repeats stay
// in the list, so their number counts too. A brace that is not closed ends the scan.
std::vector<std::string_view> placeholders(std::string_view text) {
    std::vector<std::string_view> found;
    // The search goes on one character after the opening brace, not after the closing one, so
    // nested braces give overlapping slices: "{{n}}" yields "{{n}" and then "{n}".
    for (std::size_t open = text.find('{'); open != std::string_view::npos; open = text.find('{', open + 1)) {
        const std::size_t close = text.find('}', open);
        if (close == std::string_view::npos) break;
        found.push_back(text.substr(open, close - open + 1));
    }
    std::sort(found.begin(), found.end());
    return found;
}

TEST(Translate, EnglishModeReturnsTheKeyItself) {
    for (std::string_view key : {"Open", "just now", "Not a text of the launcher", ""}) {
        const std::string_view text = tr(false, key);
        EXPECT_EQ(text, key);
        // Equal pointers show that English mode hands back the caller's own characters without a
        // copy, so the result lives as long as the key's buffer.
        EXPECT_EQ(text.data(), key.data());
    }
}

TEST(Translate, SpanishLookupIsExact) {
    struct Case {
        std::string_view key;
        std::string_view spanish;
    };
    // Where both columns are equal the lookup is expected to give the key back unchanged, which is
    // what a caller sees for a text that has no exact match.
    const Case cases[] = {
        {"Open", "Abrir"},
        {"open", "open"},    // case matters
        {"Open ", "Open "},  // no trimming
        {" Open", " Open"},
        {"Suite", "Suite"},
        {"Nightly", "Nightly"},
        {"Uninstall…", "Desinstalar…"},
        {"Uninstall...", "Uninstall..."},  // three dots are not an ellipsis
        {"Checked {ago} · using {sources}", "Comprobado {ago} · con {sources}"},
        {"Name (A–Z)", "Nombre (A–Z)"},
        {"Name (A-Z)", "Name (A-Z)"},  // hyphen, not the en dash
        {"Uninstall {name}?", "¿Desinstalar {name}?"},
        {"installed: {name} {v}", "instalada: {name} {v}"},
        {"{version} (latest release)", "{version} (última versión)"},
        {"Not a text of the launcher", "Not a text of the launcher"},
        {"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(tr(true, c.key), c.spanish) << c.key;
}

// Fixes what the returned view points at, and so how long it may be used. On a miss it is the
// caller's buffer and ends with it; on a hit it is the table's row and does not depend on the
// caller's string.
TEST(Translate, ResultViewsTheTableOrTheKey) {
    const std::string missing = "Not a text of the launcher";
    EXPECT_EQ(tr(true, missing).data(), missing.data());

    const std::string found = "Open";  // a separate buffer from the table's key
    const std::string_view text = tr(true, found);
    const auto table = translation_table();
    EXPECT_TRUE(std::any_of(table.begin(), table.end(),
                            [&](const Translation& row) { return row.spanish.data() == text.data(); }));
}

// Two rows with the same English key but different Spanish texts fail here, since one lookup can
// match only one of them. The key is copied into a new string first, so the match has to come from
// the characters and not from the address.
TEST(Translate, EveryKeyFindsItsOwnRow) {
    for (const Translation& row : translation_table()) {
        EXPECT_EQ(tr(true, std::string(row.english)), row.spanish) << row.english;
    }
}

TEST(Translate, SpanishKeepsExactlyThePlaceholdersOfItsKey) {
    // The comparison of key and translation cannot notice a token misspelt the same way in both.
    // This list catches that, so a text with a new token needs the token added here.
    const std::set<std::string_view> known = {
        "{name}",    "{v}",       "{e}",      "{n}",      "{count}",   "{date}",    "{version}", "{done}",  "{total}",
        "{ago}",     "{sources}", "{status}", "{folder}", "{program}", "{example}", "{size}",    "{limit}", "{free}",
        "{seconds}", "{host}",    "{serial}", "{last}",   "{file}",    "{copy}",    "{url}",     "{entry}", "{rate}"};
    for (const Translation& row : translation_table()) {
        const auto in_key = placeholders(row.english);
        EXPECT_EQ(placeholders(row.spanish), in_key) << row.english;
        for (std::string_view token : in_key) EXPECT_TRUE(known.contains(token)) << row.english;
    }
}

TEST(Translate, SpanishKeepsATrailingEllipsis) {
    for (const Translation& row : translation_table()) {
        // Compares two yes-or-no answers, so an ellipsis that is present in just one of the two
        // texts fails in either direction.
        EXPECT_EQ(row.spanish.ends_with("…"), row.english.ends_with("…")) << row.english;
    }
}

// Sets the locale variables for one test and puts the old values back.
class LocaleEnv {
public:
    // Saves all four variables before it changes the first. An empty optional stands for an unset
    // variable; LC_MESSAGES and LANG are cleared so that the locale of the machine running the
    // tests cannot decide the result.
    LocaleEnv(std::optional<std::string> language, std::optional<std::string> lc_all) {
        for (std::size_t i = 0; i < std::size(kNames); ++i) saved_[i] = platform::env(kNames[i]);
        platform::set_env("LANGUAGE", language);
        platform::set_env("LC_ALL", lc_all);
        platform::set_env("LC_MESSAGES", std::nullopt);
        platform::set_env("LANG", std::nullopt);
    }
    ~LocaleEnv() {
        for (std::size_t i = 0; i < std::size(kNames); ++i) platform::set_env(kNames[i], saved_[i]);
    }
    // A copy would write the saved values back a second time at its own end, possibly over the
    // settings of a later test.
    LocaleEnv(const LocaleEnv&) = delete;
    LocaleEnv& operator=(const LocaleEnv&) = delete;

private:
    // The position in this list ties a name to its slot in `saved_`, whose size is taken from it.
    static constexpr const char* kNames[] = {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"};
    std::optional<std::string> saved_[std::size(kNames)];
};

TEST(Resolve, ExplicitLanguagesIgnoreTheSystem) {
    // The system is set to Spanish, so the English answer below can only come from the explicit
    // choice.
    const LocaleEnv env("es_MX.UTF-8", "es_MX.UTF-8");
    EXPECT_TRUE(resolve(Language::Spanish));
    EXPECT_FALSE(resolve(Language::English));
}

TEST(Resolve, AutoFollowsTheUiLanguage) {
#ifdef _WIN32
    GTEST_SKIP() << "Windows takes the UI language from the system, not from these variables";
#endif
    struct Case {
        std::optional<std::string> language;
        std::optional<std::string> lc_all;
        bool spanish;
    };
    // The fourth row shows the precedence: LANGUAGE is English and LC_ALL is Spanish, and the
    // answer is not Spanish. With nothing set the result is English.
    const Case cases[] = {
        {"es_MX.UTF-8", std::nullopt, true},  // Spanish (Mexico)
        {"es", std::nullopt, true},
        {std::nullopt, "es_ES.UTF-8", true},
        {"en_US.UTF-8", "es_ES.UTF-8", false},
        {"fr_FR.UTF-8", std::nullopt, false},
        {std::nullopt, std::nullopt, false},
    };
    for (const Case& c : cases) {
        // Built anew in each round, so the variables are back to their old values before the next
        // row sets its own.
        const LocaleEnv env(c.language, c.lc_all);
        EXPECT_EQ(resolve(Language::Auto), c.spanish)
            << c.language.value_or("(unset)") << " / " << c.lc_all.value_or("(unset)");
    }
}

TEST(Fill, ReplacesTokens) {
    EXPECT_EQ(fill("{name} {v} is available", {{"name", "Lumen"}, {"v", "2.1"}}), "Lumen 2.1 is available");
    EXPECT_EQ(fill("{n}, {n} and {n}", {{"n", "7"}}), "7, 7 and 7");
    EXPECT_EQ(fill("{name}{name}", {{"name", "ab"}}), "abab");
    // Values are inserted as they are, never scanned for tokens again.
    EXPECT_EQ(fill("{a} {b}", {{"a", "{b}"}, {"b", "x"}}), "{b} x");
    // A value that contains its own token would be replaced without end if inserted text were
    // scanned again.
    EXPECT_EQ(fill("{a}", {{"a", "{a}"}}), "{a}");
    // Unknown tokens and stray braces stay.
    EXPECT_EQ(fill("{other} {n", {{"n", "1"}}), "{other} {n");
    // The outer braces are plain text around the token "{n}", so they survive on both sides of the
    // 1.
    EXPECT_EQ(fill("{{n}}", {{"n", "1"}}), "{1}");
    EXPECT_EQ(fill("no tokens", {}), "no tokens");
    EXPECT_EQ(fill("", {{"n", "1"}}), "");
    // An empty value is still a value: the token disappears instead of staying as an unknown one.
    EXPECT_EQ(fill("{n}", {{"n", ""}}), "");
}

TEST(FormatDate, BothLanguages) {
    struct Case {
        bool spanish;
        std::int64_t year;
        std::uint32_t month;
        std::uint32_t day;
        std::string_view text;
    };
    // Months outside 1 to 12 are pulled to the nearest end: 0 reads as January, 13 and the largest
    // 32-bit number as December. The year is written as it is, with a minus sign or a single digit
    // if need be.
    const Case cases[] = {
        {false, 2026, 11, 16, "Nov 16, 2026"},
        {true, 2026, 11, 16, "16 nov. 2026"},
        {false, 2026, 9, 1, "Sep 1, 2026"},
        {true, 2026, 9, 1, "1 sept. 2026"},
        {false, 2026, 0, 5, "Jan 5, 2026"},
        {true, 2026, 0, 5, "5 ene. 2026"},
        {false, 2026, 12, 31, "Dec 31, 2026"},
        {false, 2026, 13, 31, "Dec 31, 2026"},
        {true, 2026, 13, 31, "31 dic. 2026"},
        {false, 2026, std::numeric_limits<std::uint32_t>::max(), 2, "Dec 2, 2026"},
        {false, -44, 3, 15, "Mar 15, -44"},
        {true, 7, 5, 9, "9 may. 7"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(format_date(c.spanish, c.year, c.month, c.day), c.text) << c.text;
    }
}

TEST(Ago, ThresholdsOnBothSides) {
    constexpr std::int64_t then = 1'000'000'000;  // 2001-09-09 01:46:40 UTC
    struct Case {
        std::int64_t d;
        std::string_view english;
        std::string_view spanish;
    };
    // Most rows sit in pairs around a limit. Units round down: 3599 seconds are 59 minutes and
    // 2591999 seconds are 29 days. From 2592000 seconds, 30 days, the date takes over. A negative
    // difference is a time in the future and reads as "just now".
    const Case cases[] = {
        {std::numeric_limits<std::int64_t>::min() / 2, "just now", "justo ahora"},
        {-100'000, "just now", "justo ahora"},
        {-1, "just now", "justo ahora"},
        {0, "just now", "justo ahora"},
        {59, "just now", "justo ahora"},
        {60, "1 min ago", "hace 1 min"},
        {3599, "59 min ago", "hace 59 min"},
        {3600, "1 h ago", "hace 1 h"},
        {86399, "23 h ago", "hace 23 h"},
        {86400, "yesterday", "ayer"},
        {172799, "yesterday", "ayer"},
        {172800, "2 days ago", "hace 2 días"},
        {2591999, "29 days ago", "hace 29 días"},
        {2592000, "Sep 9, 2001", "9 sept. 2001"},
        {1'000'000'000, "Sep 9, 2001", "9 sept. 2001"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ago(false, then, then + c.d), c.english) << c.d;
        EXPECT_EQ(ago(true, then, then + c.d), c.spanish) << c.d;
    }
}

// Zero is an ordinary time here, not a mark for an unknown one. The first `now` is exactly 30 days
// later, the earliest moment at which a date is shown.
TEST(Ago, EpochIsItsDateAtAnyLaterTime) {
    for (std::int64_t now :
         {std::int64_t{2592000}, std::int64_t{1'700'000'000}, std::numeric_limits<std::int64_t>::max()}) {
        EXPECT_EQ(ago(false, 0, now), "Jan 1, 1970");
        EXPECT_EQ(ago(true, 0, now), "1 ene. 1970");
    }
}

// Plain integer division rounds toward zero, which would put second -1 on day 0, January 1.
// Rounding down gives day -1 for both -1 and -86400, and day -2 for -86401.
TEST(Ago, DatesBeforeTheEpochRoundDown) {
    constexpr std::int64_t now = 1'700'000'000;
    EXPECT_EQ(ago(false, -1, now), "Dec 31, 1969");
    EXPECT_EQ(ago(false, -86400, now), "Dec 31, 1969");
    EXPECT_EQ(ago(false, -86401, now), "Dec 30, 1969");
    EXPECT_EQ(ago(false, 951'782'400, now), "Feb 29, 2000");
}

// The distance from the smallest to the largest value does not fit in 64 signed bits, so it cannot
// simply be subtracted. The expected year does not fit in 32 bits either.
TEST(Ago, ExtremeTimesDoNotOverflow) {
    constexpr auto min = std::numeric_limits<std::int64_t>::min();
    constexpr auto max = std::numeric_limits<std::int64_t>::max();
    EXPECT_EQ(ago(false, min, max), "Jan 27, -292277022657");
    EXPECT_EQ(ago(false, min, 0), "Jan 27, -292277022657");
    EXPECT_EQ(ago(false, max, min), "just now");
}

TEST(Ago, CalendarDatesAgreeWithTheStandardLibrary) {
    using namespace std::chrono;
    // About 2190 years to each side of 1970, which takes in negative years. The step is a prime
    // number of days, so the samples wander through months and weekdays.
    for (std::int64_t days = -800'000; days <= 800'000; days += 997) {
        const year_month_day date{sys_days{std::chrono::days{days}}};
        const std::string expected =
            format_date(false, static_cast<int>(date.year()), static_cast<unsigned>(date.month()),
                        static_cast<unsigned>(date.day()));
        const std::int64_t then = days * 86400 + 86399;  // last second of the day
        // Forty days later is past the 30-day limit, so the answer is the date and not a count of
        // days.
        EXPECT_EQ(ago(false, then, then + 40 * 86400), expected) << days;
    }
}

}  // namespace
}  // namespace ov

namespace ov {
namespace {

// The catalog reader's messages, as real broken catalogs give them, read in Spanish.
TEST(ReaderText, TheCatalogReadersCommonMessagesReadInSpanish) {
    struct Case {
        std::string toml;
        std::string_view spanish;
    };
    // Positions in the messages count from 1 and point at the offending value: in "name = 3" the 3
    // stands in column 8. A key that is absent has no place of its own, so the error points at the
    // table's header.
    const Case cases[] = {
        {"a = 1979-05-0" + std::string(115, '_') + "2 12:00:00\n",
         "'_' solo se admite entre dos cifras de un número (línea 1, columna 5)"},
        {"[[apps]]\nid = \"mine\"\nname = \n",
         "Error al leer un par clave-valor: se esperaba un valor, pero hay \'\\n\' (línea 3, columna 8)"},
        {"[[apps]]\nid = \"mine\"\n",
         "aplicación 1 (\"mine\"): falta la clave obligatoria \"name\" (línea 1, columna 1)"},
        {"[[apps]]\nid = \"mine\"\nname = 3\n",
         "aplicación 1 (\"mine\"): la clave \"name\" debe ser un texto, no un número entero (línea 3, columna 8)"},
        {"[[apps]]\nid = \"key app\"\nname = \"a\"\ncolor = [1, 2]\n",
         "aplicación 1 (\"key app\"): la clave \"color\" debe ser tres enteros de 0 a 255, no 2 valores (línea 4, "
         "columna 9)"},
        {"[[apps]]\nid = \"x\"\nname = \"a\"\nreleases = [{ version = \"1\", sha256 = \"zz\" }]\n",
         "aplicación 1 (\"x\"), versión 1: la clave \"sha256\" debe ser 64 cifras hexadecimales (línea 4, columna 39)"},
        {"apps = [1, 2,\n", "Error al leer una lista: el archivo termina antes de tiempo (línea 1, columna 15)"},
        {"[[apps]]\nid = \"x\"\nname = \"a\"\n[[apps]]\nid = \"y\"\nname = \"b\"\nfeatures = 4\n",
         "aplicación 2 (\"y\"): la clave \"features\" debe ser una lista de tablas, no un número entero (línea 7, "
         "columna 12)"},
        {"[apps]\n[apps]\n",
         "Error al leer el encabezado de una tabla: no se puede definir otra vez la tabla \'apps\' (línea 2, columna "
         "1)"},
        {"x = \"abc\n",
         "Error al leer un texto: no se admiten caracteres de control sin escapar, salvo el tabulador (U+0009) (línea "
         "1, columna 9)"},
        {"apps = 7\n", "la clave \"apps\" debe ser una lista de tablas, no un número entero (línea 1, columna 8)"},
    };
    for (const Case& c : cases) {
        // The English message comes from the real reader and not from a copy in the test, so a
        // change of wording there shows up here as a text left untranslated.
        const auto parsed = parse_catalog(c.toml);
        // A successful parse has no error to translate, so the test must stop before the lines
        // below ask for one.
        ASSERT_FALSE(parsed) << c.toml;
        EXPECT_EQ(reader_text(true, parsed.error()), c.spanish);
        EXPECT_EQ(reader_text(false, parsed.error()), parsed.error());
    }
}

}  // namespace
}  // namespace ov
