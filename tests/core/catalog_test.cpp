/*
 * Checks how catalog text in TOML becomes a Catalog of apps, how an app entry answers questions
 * about its name and releases, and what the built-in catalog text holds. Texts that should parse
 * mostly go through parse_ok, which reports a parse error and hands back the catalog; texts that
 * should fail go straight to parse_catalog so that the error message can be compared. The error
 * tests are tables of inputs with the wording and the place expected, and a loop runs every row.
 * The last tests feed the built-in text through the same parser and pin the ids, order and
 * substrings that other code relies on. No state is shared, so the tests can run in any order.
 */
#include "catalog/catalog.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "catalog/default_catalog.h"
#include "platform/text.h"

namespace ov {
namespace {

// Uses EXPECT rather than ASSERT because a fatal assertion cannot be used in a function that
// returns a value. A failed parse is therefore recorded and an empty Catalog returned, so callers
// must check the number of apps, or use at(), before they index into it.
Catalog parse_ok(std::string_view text) {
    Result<Catalog> parsed = parse_catalog(text);
    EXPECT_TRUE(parsed.ok()) << parsed.error();
    return parsed ? std::move(parsed).value() : Catalog{};
}

TEST(CatalogParse, TextsWithoutAppsGiveAnEmptyCatalog) {
    // Four ways to have no apps: no text at all, comments alone, keys and tables of other names,
    // and an "apps" array that is present but empty. Each one must be a success with an empty
    // list, not an error.
    for (std::string_view text :
         {"", "# only a comment\n\n# and another\n", "title = \"x\"\n[other]\nkey = 1\n", "apps = []\n"}) {
        EXPECT_TRUE(parse_ok(text).apps.empty()) << text;
    }
}

// Only "id" and "name" are required of an app, and only "version" of a release. This text gives
// just those, so every other value checked here comes from the defaults.
TEST(CatalogParse, AbsentKeysTakeTheirDefaults) {
    const Catalog c = parse_ok("[[apps]]\nid = \"a\"\nname = \"A\"\n");
    ASSERT_EQ(c.apps.size(), 1u);
    const AppEntry& a = c.apps[0];
    EXPECT_EQ(a.id, "a");
    EXPECT_EQ(a.name, "A");
    EXPECT_EQ(a.kind, "official");
    // The extra parentheses around Rgb{...} are needed: the preprocessor does not treat braces as
    // grouping, so the commas inside would otherwise split the macro's arguments.
    EXPECT_EQ(a.color, (Rgb{78, 123, 251}));
    EXPECT_EQ(a.ink_light, (Rgb{22, 89, 196}));
    EXPECT_EQ(a.ink_dark, (Rgb{116, 170, 255}));
    EXPECT_FALSE(a.coming_soon);
    EXPECT_TRUE(a.program_args.empty());
    EXPECT_TRUE(a.releases.empty());

    // A release has defaults of its own, so a second text adds one with nothing but a version. A
    // missing size reads as 0 and a missing date or digest as an empty string, not as an error.
    const Catalog r = parse_ok("[[apps]]\nid = \"a\"\nname = \"A\"\nreleases = [{ version = \"1\" }]\n");
    const Release& rel = r.apps.at(0).releases.at(0);
    EXPECT_EQ(rel.size_mb, 0.0f);
    EXPECT_FALSE(rel.prerelease);
    EXPECT_TRUE(rel.date.empty());
    EXPECT_TRUE(rel.sha256.empty());
}

TEST(CatalogParse, ReadsEveryFieldAndIgnoresUnknownKeys) {
    // The unknown keys sit at each level: "version" at the top, "extra" in a feature, "mirror" in
    // a release and a nested table under the app. [apps.extra] belongs to the last [[apps]] entry,
    // so it must come after that app's plain keys; a key written below it would land in the
    // sub-table instead.
    const Catalog c = parse_ok(R"(
version = 3
[[apps]]
id = "x"
name = "Orvane X"
icon = 'C:\icons\x.png'
tagline = "t"
headline = "h"
about = "a"
color = [1, 2, 3]
ink_light = [0, 0, 0]
ink_dark = [255, 255, 255]
kind = "community"
publisher = "P"
website = "https://example.test/x"
platforms = "Windows, Linux"
program = 'C:\x\x.exe'
program_args = ["--one", '%USERPROFILE%\two']
coming_soon = false
glyph = "heron"
features = [{ title = "F", text = "ft", extra = true }]
shots = [{ caption = "S", image = "s.png" }]
releases = [{ version = "2.0.0-rc1", date = "2026-01-02", size_mb = 12, notes = ["n1", "n2"], prerelease = true, download_url = "https://d/x.msi", sha256 = "ABCdef01ABCdef01ABCdef01ABCdef01ABCdef01ABCdef01ABCdef01ABCdef01", mirror = "m" }]
[apps.extra]
deep = { deeper = 1 }
)");
    ASSERT_EQ(c.apps.size(), 1u);
    const AppEntry& a = c.apps[0];
    EXPECT_EQ(a.tagline, "t");
    EXPECT_EQ(a.headline, "h");
    EXPECT_EQ(a.about, "a");
    EXPECT_EQ(a.color, (Rgb{1, 2, 3}));
    EXPECT_EQ(a.ink_light, (Rgb{0, 0, 0}));
    EXPECT_EQ(a.ink_dark, (Rgb{255, 255, 255}));
    EXPECT_EQ(a.kind, "community");
    EXPECT_EQ(a.publisher, "P");
    EXPECT_EQ(a.website, "https://example.test/x");
    EXPECT_EQ(a.platforms, "Windows, Linux");
    // The single-quoted TOML string keeps its backslashes as they are, while the C++ literal here
    // has to double them. Both sides stand for the same path with two backslashes.
    EXPECT_EQ(a.program, "C:\\x\\x.exe");
    // The parser leaves %USERPROFILE% as written; expanding it is no part of reading the catalog.
    EXPECT_EQ(a.program_args, (std::vector<std::string>{"--one", "%USERPROFILE%\\two"}));
    EXPECT_EQ(a.glyph, "heron");
    ASSERT_EQ(a.features.size(), 1u);
    EXPECT_EQ(a.features[0].title, "F");
    EXPECT_EQ(a.features[0].text, "ft");
    ASSERT_EQ(a.shots.size(), 1u);
    EXPECT_EQ(a.shots[0].caption, "S");
    ASSERT_EQ(a.releases.size(), 1u);
    const Release& r = a.releases[0];
    EXPECT_EQ(r.version, "2.0.0-rc1");
    EXPECT_EQ(r.date, "2026-01-02");
    // The text gives the integer 12, and the field is a float.
    EXPECT_EQ(r.size_mb, 12.0f);
    EXPECT_EQ(r.notes, (std::vector<std::string>{"n1", "n2"}));
    EXPECT_TRUE(r.prerelease);
    EXPECT_EQ(r.download_url, "https://d/x.msi");
    // The digest is written with upper and lower case digits mixed and comes out in lower case, so
    // "ABCdef01" becomes "abcdef01". Code that compares digests can rely on this form.
    EXPECT_EQ(r.sha256, "abcdef01abcdef01abcdef01abcdef01abcdef01abcdef01abcdef01abcdef01");
}

// Both numbers can be held exactly in a float, 12.5 as well as 12, so comparing with EXPECT_EQ
// needs no tolerance.
TEST(CatalogParse, SizeAcceptsIntegerAndDecimal) {
    const Catalog c = parse_ok(R"([[apps]]
id = "a"
name = "A"
releases = [{ version = "2", size_mb = 12.5 }, { version = "1", size_mb = 12 }]
)");
    EXPECT_EQ(c.apps.at(0).releases.at(0).size_mb, 12.5f);
    EXPECT_EQ(c.apps.at(0).releases.at(1).size_mb, 12.0f);
}

// Sub-tables under an app block and inline arrays of inline tables mean the same.
TEST(CatalogParse, SubTableFormEqualsInlineForm) {
    // Each app stands on one long line because a TOML 1.0 inline table may not contain line
    // breaks, while the array around the tables may.
    const Catalog inline_form = parse_ok(R"(
apps = [
  { id = "a", name = "A", features = [{ title = "F1", text = "t1" }, { title = "F2" }], shots = [{ caption = "S" }], releases = [{ version = "2", notes = ["n"], prerelease = true }, { version = "1", date = "2026-01-01", size_mb = 3.5 }] },
  { id = "b", name = "B" },
]
)");
    // An [[apps.features]] header adds to the most recent [[apps]] entry. The four kinds of header
    // here thus build app "a" with two features, one shot and two releases, and the second
    // [[apps]] starts "b", which gets none of them.
    const Catalog table_form = parse_ok(R"(
[[apps]]
id = "a"
name = "A"
[[apps.features]]
title = "F1"
text = "t1"
[[apps.features]]
title = "F2"
[[apps.shots]]
caption = "S"
[[apps.releases]]
version = "2"
notes = ["n"]
prerelease = true
[[apps.releases]]
version = "1"
date = "2026-01-01"
size_mb = 3.5

[[apps]]
id = "b"
name = "B"
)");
    // std::tie yields a tuple of references to the members, so one comparison covers all of them
    // and no strings are copied. The parameter must stay a reference: with a parameter taken by
    // value the tuple would point into an object that is gone when the lambda returns.
    const auto feature = [](const Feature& f) { return std::tie(f.title, f.text); };
    const auto release = [](const Release& r) {
        return std::tie(r.version, r.date, r.size_mb, r.notes, r.prerelease, r.download_url, r.sha256);
    };
    ASSERT_EQ(inline_form.apps.size(), 2u);
    ASSERT_EQ(table_form.apps.size(), 2u);
    for (std::size_t i = 0; i < 2; ++i) {
        const AppEntry& x = inline_form.apps[i];
        const AppEntry& y = table_form.apps[i];
        EXPECT_EQ(x.id, y.id);
        // The sizes are asserted before each inner loop because the loop indexes both lists by the
        // length of the first. A shorter second list would otherwise be read past its end.
        ASSERT_EQ(x.features.size(), y.features.size());
        for (std::size_t k = 0; k < x.features.size(); ++k) EXPECT_EQ(feature(x.features[k]), feature(y.features[k]));
        ASSERT_EQ(x.shots.size(), y.shots.size());
        for (std::size_t k = 0; k < x.shots.size(); ++k) EXPECT_EQ(x.shots[k].caption, y.shots[k].caption);
        ASSERT_EQ(x.releases.size(), y.releases.size());
        for (std::size_t k = 0; k < x.releases.size(); ++k) EXPECT_EQ(release(x.releases[k]), release(y.releases[k]));
    }
    // The loops would also pass if both forms lost the same entries, for example if both lists
    // were empty. The fixed counts rule that out.
    EXPECT_EQ(inline_form.apps[0].features.size(), 2u);
    EXPECT_EQ(inline_form.apps[0].releases.size(), 2u);
}

// Every error fails the whole text, and the message tells the editor where to look.
TEST(CatalogParse, ErrorsFailTheWholeTextWithAPlace) {
    // A row passes when the message contains every string in its list; the rest of the wording is
    // free. The text is a std::string because some rows are put together at run time, such as the
    // digests of 64 characters with a "g" at the end and of 65 digits.
    struct Case {
        std::string text;
        std::vector<std::string> says;
    };
    const Case cases[] = {
        {"[[apps]]\nid = \"a\"\nname = \n", {"line 3, column"}},
        {"[[apps]]\nid = \"a\"\n", {"app 1 (\"a\")", "\"name\"", "line 1, column 1"}},
        {"[[apps]]\nname = \"A\"\n", {"app 1", "\"id\""}},
        {"[[apps]]\nid = \"a\"\nname = \"A\"\n[[apps]]\nid = \"b\"\n", {"app 2 (\"b\")", "\"name\"", "line 4"}},
        {"[[apps]]\nid = \"a\"\nname = 5\n", {"\"name\"", "string", "line 3, column 8"}},
        {"[[apps]]\nid = \"a\"\nname = \"A\"\ncolor = [1, 300, 3]\n", {"\"color\"", "300", "line 4, column 13"}},
        {"[[apps]]\nid = \"a\"\nname = \"A\"\nink_dark = [1, 2]\n", {"\"ink_dark\"", "2 values", "line 4"}},
        {"[[apps]]\nid = \"a\"\nname = \"A\"\nink_light = [1, 2, 3, 4]\n", {"\"ink_light\"", "4 values"}},
        {"[[apps]]\nid = \"a\"\nname = \"A\"\ncolor = [1, 2.0, 3]\n", {"\"color\"", "float"}},
        {"[[apps]]\nid = \"a\"\nname = \"A\"\ncolor = [-1, 2, 3]\n", {"\"color\"", "-1"}},
        {"[[apps]]\nid = \"a\"\nname = \"A\"\ncoming_soon = \"yes\"\n", {"\"coming_soon\"", "boolean"}},
        {"[[apps]]\nid = \"a\"\nname = \"A\"\nprogram_args = ['x', 2]\n", {"\"program_args\"", "integer"}},
        {"[[apps]]\nid = \"a\"\nname = \"A\"\nfeatures = [{ text = \"t\" }]\n", {"feature 1", "\"title\""}},
        {"[[apps]]\nid = \"a\"\nname = \"A\"\nshots = [{}, {}]\n", {"shot 1", "\"caption\""}},
        {"[[apps]]\nid = \"a\"\nname = \"A\"\nshots = { caption = \"c\" }\n", {"\"shots\"", "table"}},
        {"[[apps]]\nid = \"a\"\nname = \"A\"\n[[apps.releases]]\nversion = \"1\"\n[[apps.releases]]\nnotes = []\n",
         {"release 2", "\"version\"", "line 6"}},
        {"[[apps]]\nid = \"a\"\nname = \"A\"\nreleases = [{ version = \"1\", date = 2026-11-16 }]\n",
         {"\"date\"", "date", "line 4"}},
        {"[[apps]]\nid = \"a\"\nname = \"A\"\nreleases = [{ version = \"1\", notes = { a = \"b\" } }]\n",
         {"\"notes\"", "table"}},
        {"[[apps]]\nid = \"a\"\nname = \"A\"\nreleases = [{ version = \"1\", size_mb = \"12\" }]\n",
         {"\"size_mb\"", "number"}},
        // A digest that can never match names its app and release.
        {"[[apps]]\nid = \"a\"\nname = \"A\"\nreleases = [{ version = \"1\", sha256 = \"abc\" }]\n",
         {"app 1 (\"a\")", "release 1", "\"sha256\"", "64 hexadecimal digits", "line 4"}},
        {"[[apps]]\nid = \"a\"\nname = \"A\"\nreleases = [{ version = \"1\", sha256 = \"" + std::string(63, 'a') +
             "g\" }]\n",
         {"app 1 (\"a\")", "\"sha256\"", "64 hexadecimal digits"}},
        {"[[apps]]\nid = \"a\"\nname = \"A\"\nreleases = [{ version = \"1\", sha256 = \"" + std::string(65, 'a') +
             "\" }]\n",
         {"\"sha256\"", "64 hexadecimal digits"}},
        {"apps = 3\n", {"\"apps\"", "line 1"}},
        {"apps = [\"a\"]\n", {"app 1", "table"}},
    };
    // ASSERT stops the whole test at the first text that parses, since there is then no error
    // message to search. The EXPECT inside lets one row report every missing piece of wording.
    for (const Case& c : cases) {
        const Result<Catalog> parsed = parse_catalog(c.text);
        ASSERT_FALSE(parsed.ok()) << c.text;
        for (const std::string& part : c.says)
            EXPECT_NE(parsed.error().find(part), std::string::npos) << parsed.error() << "\nshould say: " << part;
    }
}

// Table headers that begin with something other than a key are refused with a place,
// never handed to the TOML reader, which asserts they cannot occur.
TEST(CatalogParse, HeadersWithoutAKeyAreErrorsWithAPlace) {
    // The place is that of the first character that cannot begin a key, not of the bracket.
    // Columns count characters, not bytes: in "[ \t.a]" the space and the tab take one column
    // each, so the dot is at column 4, and a byte-order mark of three bytes takes one column,
    // which puts the dot of "[.]" at column 3. The last rows check that lines are still counted
    // correctly after a multi-line string and a multi-line array.
    const struct {
        std::string text;
        std::string place;
    } cases[] = {
        {"[.]", "line 1, column 2"},
        {"[!]", "line 1, column 2"},
        {"[..]", "line 1, column 2"},
        {"[=]", "line 1, column 2"},
        {"[#]", "line 1, column 2"},
        {"[\n]", "line 1, column 2"},
        {"[\r\n]", "line 1, column 2"},
        {"[ \t.a]", "line 1, column 4"},
        {"[[.]]", "line 1, column 3"},
        {"[[ !]]", "line 1, column 4"},
        {"[[[apps]]", "line 1, column 3"},
        {"[[ [a]]", "line 1, column 4"},
        {"[\xc3\xa9]", "line 1, column 2"},
        {"[\x01]", "line 1, column 2"},
        {"\xEF\xBB\xBF[.]", "line 1, column 3"},
        {"a = 1\n  [.]\n", "line 2, column 4"},
        {"s = \"\"\"\n\n\"\"\"\n[!]", "line 4, column 2"},
        {"a = [\n1]\n[.]", "line 3, column 2"},
    };
    for (const auto& c : cases) {
        const Result<Catalog> parsed = parse_catalog(c.text);
        ASSERT_FALSE(parsed.ok()) << c.text;
        // Wording and place are looked for separately, so the text between them may change without
        // breaking this test.
        EXPECT_NE(parsed.error().find("a table header must hold a key"), std::string::npos) << parsed.error();
        EXPECT_NE(parsed.error().find(c.place), std::string::npos) << parsed.error() << " for " << c.text;
    }
    // A "}" where an array expects a value, and Unicode line breaks outside strings: the
    // reader asserts these cannot occur.
    const struct {
        // Here the whole message is compared, place included. In "a = 1979-05-02 1" the date fills
        // columns 5 to 14 and the space is column 15, so the missing time is reported at 16; a
        // misplaced "_" is reported at the start of the value, column 5. Some literals are split
        // because a hex escape would swallow a following digit such as the "2", and one is given
        // the length 21 because it holds a zero byte, at which a plain C string would end.
        std::string text;
        std::string says;
    } others[] = {
        {"a = [}]", "expected a value or the closing ']' of the array (line 1, column 6)"},
        {"a = [ \n # c\n }]", "expected a value or the closing ']' of the array (line 3, column 2)"},
        {"a = [1, }]", "expected a value or the closing ']' of the array (line 1, column 9)"},
        {"a = [[}]]", "expected a value or the closing ']' of the array (line 1, column 7)"},
        {"a = [{}, }]", "expected a value or the closing ']' of the array (line 1, column 10)"},
        {"a = [\xE2\x80\xA8]", "a Unicode line break is allowed only in strings and comments (line 1, column 6)"},
        {"a = [\xC2\x85]", "a Unicode line break is allowed only in strings and comments (line 1, column 6)"},
        {"\xE2\x80\xA9", "a Unicode line break is allowed only in strings and comments (line 1, column 1)"},
        {"a = 1979-05-27T::", "a date followed by 'T' needs a time: HH:MM:SS (line 1, column 16)"},
        {"a = [1979-05-27t-]", "a date followed by 'T' needs a time: HH:MM:SS (line 1, column 17)"},
        {"a = [1,\n 2026-12-14T ]", "a date followed by 'T' needs a time: HH:MM:SS (line 2, column 13)"},
        {"a = 1979-05-02 1\n", "a date followed by a space needs a time: HH:MM:SS (line 1, column 16)"},
        {"a = [1979-05-2' 1 ]", "a date followed by a space needs a time: HH:MM:SS (line 1, column 17)"},
        {"a = {b = 1979-05-02 7}", "a date followed by a space needs a time: HH:MM:SS (line 1, column 21)"},
        // A value after a comment and a line break in an array (found by the fuzzer).
        {"a = [#0, 0]\n 197;-05-02 1\n]", "a date followed by a space needs a time: HH:MM:SS (line 2, column 13)"},
        {"a = [ 1, # =\n\n 1979-0_5-02 x ]", "'_' is allowed only between two digits of a number (line 3, column 2)"},
        // Ended by what the reader takes for a space: it would trip over its own assertion.
        {"c=1979-05-02 0\v", "a date followed by a space needs a time: HH:MM:SS (line 1, column 14)"},
        {"c=1979-05-02 0\f", "a date followed by a space needs a time: HH:MM:SS (line 1, column 14)"},
        {"c=1979-05-02 0\xC2\xA0", "a date followed by a space needs a time: HH:MM:SS (line 1, column 14)"},
        {"c=1979-05-02 0\xE2\x80\x8A", "a date followed by a space needs a time: HH:MM:SS (line 1, column 14)"},
        {"c=1979-05-02 0\xE3\x80\x80x", "a date followed by a space needs a time: HH:MM:SS (line 1, column 14)"},
        // The reader's white space past Unicode's: a zero-width space, a word joiner, a
        // byte-order mark, the Mongolian vowel separator (found by the fuzzer).
        {"c=1979-05-02 0\xE2\x80\x8B", "a date followed by a space needs a time: HH:MM:SS (line 1, column 14)"},
        {"c=1979-05-02 0\xE2\x81\xA0", "a date followed by a space needs a time: HH:MM:SS (line 1, column 14)"},
        {"a = 1979-05-02 1\xEF\xBB\xBF= [197-05-2' 1 s]\n?00\n",
         "a date followed by a space needs a time: HH:MM:SS (line 1, column 16)"},
        {"c=1979-05-02 0\xE1\xA0\x8E", "a date followed by a space needs a time: HH:MM:SS (line 1, column 14)"},
        // The reader counts the date in code points and leaves out "_" (found by the fuzzer).
        {"a = 1978-02-\xD2\xA8"
         "2 1\nb = 00\n",
         "a date followed by a space needs a time: HH:MM:SS (line 1, column 16)"},
        // Ten code points and their "_", then a space: with "_" enough to fill the reader's
        // look-ahead it reads past what it can step back over, with a time after the space
        // or without (each found by the fuzzer).
        {"a = 1978-0_2-02 1\n", "'_' is allowed only between two digits of a number (line 1, column 5)"},
        {"a = 1979-05-0" + std::string(115, '_') + "2 12:00:00\n",
         "'_' is allowed only between two digits of a number (line 1, column 5)"},
        {"a = 1979-0)-0" + std::string(116, '_') + std::string("2 1[397-05-2' \0]\n?00\n", 21),
         "'_' is allowed only between two digits of a number (line 1, column 5)"},
        {"a = 1979-05-0" + std::string(117, '_') + "2 x\n",
         "'_' is allowed only between two digits of a number (line 1, column 5)"},
        {"a = [1979-05-0" + std::string(117, '_') + "2 ]\n",
         "'_' is allowed only between two digits of a number (line 1, column 6)"},
    };
    for (const auto& c : others) {
        const Result<Catalog> parsed = parse_catalog(c.text);
        ASSERT_FALSE(parsed.ok()) << c.text;
        EXPECT_EQ(parsed.error(), c.says);
    }
    // The same brackets where they are no header, and headers that the reader itself refuses.
    for (const std::string_view ok :
         {"s = \"\xE2\x80\xA8\"\n# \xC2\x85\n", "a = { b = [] }\n", "a = [1, [2], {}]\n", "a = [\n[+1]]\n",
          "a = [\n[{ x = 1 }]]\n", "s = '''\n[.]\n'''\n", "# [.]\n", "['a']\n", "[\ta]\n", "[ \"b\" ]\n",
          "s = \"[.]\"\n", "a = 1979-05-27T07:32:00\n", "1979-05-27Tx = 1\n", "[1979-05-27Tx]\n",
          "s = \"1979-05-27T:\"\n", "a = 1979-05-02 07:32:00\n", "s = \"x, 1979-05-02 1 \"\n", "a = [1979-05-02, 1]\n",
          // Keys that look like dates, where a value does not start.
          "x = {a = 1, 1979-0_5-02 = 3}\n", "# a =\n1979-0_5-02 = 1\n", "a = 1\n1979-05-0_2 = 2\n"})
        EXPECT_TRUE(parse_catalog(ok).ok()) << ok;
    // For these any error will do, so the message is not checked. The list type is spelled out
    // because plain literals and joined std::strings are mixed, from which no common type could be
    // deduced. The literal with \xc2\xa0 is split since the "a" after it would be read as another
    // hex digit.
    for (const std::string& refused :
         std::initializer_list<std::string>{"[", "[[", "[ ]", "[[ ]]", "[a.]", "[a..b]", "[ [a]]",
                                            "[\xc2\xa0"
                                            "a]",
                                            // A date with "_": refused before the reader, or past its look-ahead by it.
                                            "a = 1979-05-0" + std::string(114, '_') + "2 12:00:00\n",
                                            "a = 1979-05-0" + std::string(200, '_') + "2 12:00:00\n"})
        EXPECT_FALSE(parse_catalog(refused).ok()) << refused;
}

// The name splits into a plain part and an accented part: what follows "Orvane ", or a closing
// "OV" or "Forge". The base keeps its trailing space, and a name that is nothing but the ending,
// such as "OV" or "Forge", is not split. With an accent the initials are the first character of
// each part, so "AlderOV" gives "AO"; without one they are the first two characters of the base,
// so "Notes" gives "NO". Characters are counted, not bytes.
TEST(AppEntryQueries, NamePartsAndInitials) {
    struct Case {
        const char* name;
        const char* base;
        const char* accent;
        const char* initials;
    };
    const Case cases[] = {
        {"Orvane Heron", "Orvane ", "Heron", "OH"},
        {"Orvane ", "Orvane ", "", "OR"},
        {"OV", "OV", "", "OV"},
        {"AlderOV", "Alder", "OV", "AO"},
        {"Forge", "Forge", "", "FO"},
        {"StoneForge", "Stone", "Forge", "SF"},
        {"Notes", "Notes", "", "NO"},
        {"X", "X", "", "X"},
        {"", "", "", ""},
        {"ßeta", "ßeta", "", "SSE"},       // upper-casing lengthens ß
        {"écoleOV", "école", "OV", "ÉO"},  // two-byte first character
        {"Orvane ñandú", "Orvane ", "ñandú", "OÑ"},
        {"日本", "日本", "", "日本"},
    };
    for (const Case& c : cases) {
#ifdef _WIN32
        // Without icu.dll (as under Wine) Windows maps case one character for one.
        if (std::string_view(c.initials) == "SSE" && platform::to_upper("\u00df") != "SS") continue;
#endif
        AppEntry app;
        app.name = c.name;
        const auto [base, accent] = app.name_parts();
        EXPECT_EQ(base, c.base) << c.name;
        EXPECT_EQ(accent, c.accent) << c.name;
        EXPECT_EQ(app.initials(), c.initials) << c.name;
    }
}

// Builds a release with just the fields that the lookup tests tell apart; the others keep their
// defaults.
Release release(std::string version, bool prerelease = false, std::string date = {}) {
    Release r;
    r.version = std::move(version);
    r.prerelease = prerelease;
    r.date = std::move(date);
    return r;
}

TEST(AppEntryQueries, LatestAndReleaseLookup) {
    AppEntry app;
    EXPECT_EQ(app.latest(true), nullptr);
    EXPECT_EQ(app.latest(false), nullptr);

    // With nothing but a prerelease, latest(false) must give null instead of falling back to it.
    // Callers therefore have to check the pointer even when the list is not empty.
    app.releases = {release("2.0-beta", true)};
    EXPECT_EQ(app.latest(false), nullptr);
    ASSERT_NE(app.latest(true), nullptr);
    EXPECT_EQ(app.latest(true)->version, "2.0-beta");

    // Newest first as written; nothing is sorted.
    app.releases = {release("2.0-beta", true), release("1.0"), release("1.5"), release("1.0", false, "duplicate")};
    EXPECT_EQ(app.latest(true)->version, "2.0-beta");
    // The first entry that is no prerelease wins, although "1.5" further down is the higher
    // version. Whoever writes a catalog decides the order.
    EXPECT_EQ(app.latest(false)->version, "1.0");
    // Addresses are compared, not contents, which shows that the result points into the app's own
    // list and that the first of two equal versions is taken: index 1, not the entry dated
    // "duplicate" at index 3. Such a pointer is no longer valid once the list is replaced.
    EXPECT_EQ(app.release("1.0"), &app.releases[1]);
    EXPECT_EQ(app.release("1.5"), &app.releases[2]);
    // Versions are matched as exact text, so "1.0.0" does not find "1.0", and an empty version
    // finds nothing.
    EXPECT_EQ(app.release("1.0.0"), nullptr);
    EXPECT_EQ(app.release(""), nullptr);
}

TEST(DefaultCatalog, ParsesToTheSixSuiteApps) {
    const Catalog c = parse_ok(default_catalog_text());
    std::vector<std::string> ids, initials;
    int coming_soon = 0;
    for (const AppEntry& a : c.apps) {
        ids.push_back(a.id);
        initials.push_back(a.initials());
        coming_soon += a.coming_soon;
        // Two of the six apps are complete, the others only announced. Comparing each property
        // with this flag checks both directions: a complete app must have it, and an announced one
        // must not.
        const bool full = a.id == "heron" || a.id == "plover";
        EXPECT_EQ(!a.program.empty(), full) << a.id;
        EXPECT_EQ(!a.website.empty(), full) << a.id;
        EXPECT_EQ(a.features.size(), full ? 3u : 0u) << a.id;
        EXPECT_EQ(a.releases.size(), full ? 1u : 0u) << a.id;
        EXPECT_EQ(a.coming_soon, !full) << a.id;
        EXPECT_EQ(a.kind, "official");
        EXPECT_EQ(a.publisher, "Orvane");
        EXPECT_EQ(a.glyph, a.id);
        EXPECT_FALSE(a.tagline.empty());
        EXPECT_FALSE(a.headline.empty());
    }
    // The order is part of the check, because the lines below take heron by index 0, finch by 1
    // and plover by 4.
    EXPECT_EQ(ids, (std::vector<std::string>{"heron", "finch", "linnet", "kestrel", "plover", "egret"}));
    EXPECT_EQ(initials, (std::vector<std::string>{"OH", "OF", "OL", "OK", "OP", "OE"}));
    // Six apps less the two complete ones leaves four.
    EXPECT_EQ(coming_soon, 4);

    const AppEntry& heron = c.apps.at(0);
    EXPECT_EQ(heron.program, "wscript.exe");
    // The script is an argument of wscript.exe rather than the program itself, and its
    // %USERPROFILE% is still unexpanded at this stage.
    EXPECT_EQ(heron.program_args, (std::vector<std::string>{"%USERPROFILE%\\Desktop\\orvane-heron\\Heron.vbs"}));
    ASSERT_NE(heron.latest(false), nullptr);
    EXPECT_EQ(heron.latest(false)->version, "1.0.0");
    EXPECT_EQ(heron.latest(false)->date, "2026-11-16");
    EXPECT_EQ(c.apps.at(1).latest(false), nullptr);

    const AppEntry& plover = c.apps.at(4);
    // The path contains a space in "suite OV" and still is one value. Arguments have a list of
    // their own, which is empty here, so the program must not be split at spaces.
    EXPECT_EQ(plover.program, "%USERPROFILE%\\Desktop\\suite OV\\plover-desk\\target\\release\\plover-desk.exe");
    EXPECT_TRUE(plover.program_args.empty());
    EXPECT_EQ(plover.latest(false)->version, "0.1.0");
}

// The start-up migration matches the default text by these substrings.
TEST(DefaultCatalog, CarriesTheLinesTheMigrationLooksFor) {
    const std::string_view text = default_catalog_text();
    EXPECT_NE(text.find(R"(id = "heron")"), std::string_view::npos);
    EXPECT_NE(text.find("plover-desk.exe"), std::string_view::npos);
    EXPECT_NE(text.find(heron_website_line), std::string_view::npos);
    // For the next three the sense is reversed: npos means that the text was not found, which is
    // what is wanted. Editing the default text so that one of them appears would break this test.
    EXPECT_EQ(text.find(R"(id = "willow")"), std::string_view::npos);
    EXPECT_EQ(text.find(old_heron_website_line), std::string_view::npos);
    EXPECT_EQ(text.find(old_website_host), std::string_view::npos);
    EXPECT_TRUE(text.starts_with("# "));
}

TEST(DefaultCatalog, ExampleAppsAreOutsideTheDefaultCatalog) {
    const Catalog c = parse_ok(default_catalog_text());
    // The set drops repeated ids, so the size of 12 checked below also proves that there are
    // twelve different ones. It holds views, not copies: the ids must outlive the loop that
    // collects them.
    std::set<std::string_view> ids;
    for (const ExampleApp& e : example_apps()) {
        ids.insert(e.id);
        EXPECT_FALSE(e.version.empty());
        for (const AppEntry& a : c.apps) EXPECT_NE(a.id, e.id);
    }
    EXPECT_EQ(ids.size(), 12u);
    EXPECT_TRUE(ids.contains("willow"));
}

}  // namespace
}  // namespace ov
