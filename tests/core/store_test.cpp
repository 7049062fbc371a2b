/*
 * Pins down the exact JSON text of the settings and the installed apps, how that text is read
 * back, how both reach the disk, and which folders hold them. Reading has two levels: the strict
 * parsers give no value at the first fault, while the salvaging ones collect what still reads. The
 * file readers report which of the two happened through a FileState. The saving tests run the same
 * checks over both kinds of file. Tests that touch the disk work in a TempDir of their own, and
 * the folder tests set the environment variables before they resolve a path.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <limits>
#include <string_view>
#include <type_traits>

#include <nlohmann/json.hpp>

#include "platform/environment.h"
#include "platform/files.h"
#include "store/installed.h"
#include "store/paths.h"
#include "store/settings.h"
#include "support/temp_dir.h"

namespace ov {
namespace {

namespace fs = std::filesystem;
using test::ScopedEnv;
using test::TempDir;

// A failed read is recorded without ending the test, because a function that returns a value
// cannot use the ASSERT macros. The caller then gets empty text, so a comparison with real content
// fails as well.
std::string read_back(const fs::path& path) {
    auto text = platform::read_file(path);
    EXPECT_TRUE(text.ok()) << path;
    return text ? *text : std::string();
}

// ASSERT_TRUE returns from this helper alone. If the write fails, the test is marked as failed but
// the lines after the call still run.
void write(const fs::path& path, std::string_view text) { ASSERT_TRUE(platform::write_file(path, text).ok()); }

// Moves every field away from its default. A field lost by the writer or the reader would come
// back as its default and break the equality in EveryFieldRoundTrips, so a new member of Settings
// needs a value here that differs from its default.
Settings full_settings() {
    Settings s;
    // Holds backslashes, quotes and a space, so the round trip fails if escaping is wrong in
    // either direction.
    s.install_root = "C:\\Users\\Ana\\Apps \"quoted\"";
    s.view = View::Table;
    s.sort = SortKey::Author;
    s.sort_descending = true;
    s.theme = Theme::System;
    s.language = Language::Spanish;
    s.close_to_tray = false;
    s.start_at_login = true;
    s.check_every = CheckEvery::Never;
    s.auto_update = true;
    s.batch_updates = true;
    s.notify = false;
    s.prereleases = true;
    s.versions = {{"notes", "1.2.0"}, {"paint", "0.9.0-beta"}};
    s.launcher_version = LauncherChannel::Nightly;
    s.preferred_kind = PackageKind::Zip;
    // The smallest 64-bit number is written as a subtraction because 9223372036854775808, without
    // its sign, does not fit a signed 64-bit literal.
    s.last_check = -9223372036854775807 - 1;
    s.hide_community_apps = true;
    // One id has letters beyond ASCII, so the round trip covers them too.
    s.hidden = {"b", "a", "\u00e9t\u00e9"};
    // Both ends of the unsigned 32-bit range. A count of 0 is an entry in its own right and must
    // not be dropped as if the app had no count.
    s.launches = {{"notes", 4294967295u}, {"paint", 0}};
    s.pinned = {"z", "a"};
    s.launch_flags = {{"notes", "--name \"My File\""}};
    s.notified = {{"paint", "1.0.0"}};
    s.seeded_demo = true;
    return s;
}

// ---- Settings ---------------------------------------------------------------

TEST(SettingsFile, DefaultsSaveAsEveryKeyInOrder) {
    TempDir dir;
    ASSERT_TRUE(save_settings(dir / "settings.json", Settings{}));
    // The comparison is byte for byte: a fixed key order, two spaces of indent, null for an
    // install_root or last_check that is not set, and no line end after the last brace. Moving a
    // key or renaming the text of an enum value shows up here.
    EXPECT_EQ(read_back(dir / "settings.json"),
              "{\n"
              "  \"install_root\": null,\n"
              "  \"view\": \"Grid\",\n"
              "  \"sort\": \"Suite\",\n"
              "  \"sort_descending\": false,\n"
              "  \"theme\": \"Light\",\n"
              "  \"language\": \"Auto\",\n"
              "  \"close_to_tray\": true,\n"
              "  \"start_at_login\": false,\n"
              "  \"check_every\": \"Hour\",\n"
              "  \"auto_update\": false,\n"
              "  \"batch_updates\": false,\n"
              "  \"notify\": true,\n"
              "  \"prereleases\": false,\n"
              "  \"versions\": {},\n"
              "  \"launcher_version\": \"Stable\",\n"
              "  \"preferred_kind\": \"Msi\",\n"
              "  \"last_check\": null,\n"
              "  \"hide_community_apps\": false,\n"
              "  \"hidden\": [],\n"
              "  \"launches\": {},\n"
              "  \"pinned\": [],\n"
              "  \"launch_flags\": {},\n"
              "  \"notified\": {},\n"
              "  \"seeded_demo\": false\n"
              "}");
}

TEST(SettingsFile, NestedValuesIndentOneLevelMore) {
    Settings s;
    s.pinned = {"a", "b"};
    s.launches = {{"a", 3}};
    s.last_check = 1794787200;
    const std::string text = settings_to_json(s);
    // A filled list puts each element on its own line at four spaces and its closing bracket back
    // at two, whereas the empty lists in the default file stay on one line as [].
    EXPECT_NE(text.find("  \"pinned\": [\n    \"a\",\n    \"b\"\n  ],\n"), std::string::npos) << text;
    EXPECT_NE(text.find("  \"launches\": {\n    \"a\": 3\n  },\n"), std::string::npos) << text;
    EXPECT_NE(text.find("  \"last_check\": 1794787200,\n"), std::string::npos) << text;
}

TEST(SettingsFile, CompactFormHasTheSameKeysWithoutWhiteSpace) {
    const std::string text = settings_to_compact_json(Settings{});
    EXPECT_TRUE(text.starts_with("{\"install_root\":null,\"view\":\"Grid\",\"sort\":\"Suite\",")) << text;
    EXPECT_TRUE(text.ends_with(",\"notified\":{},\"seeded_demo\":false}")) << text;
    // The result is compared directly, without the value_or of the reading cases further down, so
    // a text that the parser refuses cannot pass for the defaults.
    EXPECT_EQ(settings_from_json(text), Settings{});
    // Shows that the compact text follows the values it is given: other settings must give other
    // text.
    EXPECT_NE(settings_to_compact_json(full_settings()), text);
}

TEST(SettingsFile, EveryFieldRoundTrips) {
    TempDir dir;
    const Settings s = full_settings();
    ASSERT_TRUE(save_settings(dir / "settings.json", s));
    EXPECT_EQ(load_settings(dir / "settings.json"), s);
}

// The number of members of an aggregate: the most values its braces take, each value
// turning into whatever type the next member has. A member it cannot turn into ends
// the count early, which fails the check below rather than passing it.
struct AnyValue {
    // Declared without a body because it is used just inside a requires expression, which checks
    // types and runs nothing.
    template <class T>
    operator T() const;
};
// Tries braces with one more AnyValue at each step and gives the last number that still compiled.
// For a struct of two ints, one value and two values compile but three do not, so the recursion
// ends with two types in Taken and the answer is 2.
template <class T, class... Taken>
constexpr std::size_t member_count() {
    // A requires expression turns braces that do not compile into false, so too many values lead
    // to the else branch instead of a build error.
    if constexpr (requires { T{Taken{}..., AnyValue{}}; }) {
        return member_count<T, Taken..., AnyValue>();
    } else {
        return sizeof...(Taken);
    }
}

// Members of Settings deliberately left out of the file, each with why: none so far.
constexpr std::array<std::string_view, 0> kNotSaved{};

// A member with no row in the table is never saved, and no other test notices.
TEST(SettingsFile, TheTableSavesEveryMember) {
    // With a constructor of its own, Settings would no longer take its members from the braces,
    // and the count would tell how many arguments the constructor takes.
    static_assert(std::is_aggregate_v<Settings>, "the count below needs Settings to stay an aggregate");
    // size() of a JSON object counts its top-level members, so the contents of nested maps add
    // nothing. The default text has 24 keys, so member_count must give 24 for as long as kNotSaved
    // is empty.
    const std::size_t keys = nlohmann::ordered_json::parse(settings_to_json(Settings{})).size();
    EXPECT_EQ(member_count<Settings>(), keys + kNotSaved.size())
        << "Settings has a member the file does not save: add a row for the new member to the settings table "
           "(kFields) in src/store/settings.cpp, or list it in kNotSaved here if it is deliberately not saved";
}

// Intervals are in seconds: four hours are 4 * 3600 = 14400 and a day is 24 * 3600 = 86400. Never
// gives no value rather than 0, so a caller has to handle it before doing arithmetic with the
// result.
TEST(SettingsFile, CheckIntervals) {
    EXPECT_EQ(check_interval(CheckEvery::Hour), 3600);
    EXPECT_EQ(check_interval(CheckEvery::FourHours), 14400);
    EXPECT_EQ(check_interval(CheckEvery::Day), 86400);
    EXPECT_EQ(check_interval(CheckEvery::Never), std::nullopt);
}

// Reading is all-or-nothing: any fault gives the defaults as a whole.
TEST(SettingsFile, LenientAllOrNothingReading) {
    const Settings defaults;
    // Builds an expected value from the defaults plus one change, so a case names just the fields
    // that differ.
    const auto with = [](std::function<void(Settings&)> change) {
        Settings s;
        change(s);
        return s;
    };
    struct Case {
        const char* text;
        Settings expected;
    };
    // In the faulty texts, "view": "Table" is the witness: it reads well by itself, so a parser
    // that kept the good fields would give something other than the defaults. Integers must be
    // written as integers, so 1.0 and 1e3 are refused although their values are whole. A setting
    // given twice is a fault even when both values agree.
    const Case cases[] = {
        {"", defaults},
        {"   ", defaults},
        {"null", defaults},
        {"[]", defaults},
        {"[{\"theme\": \"Dark\"}]", defaults},
        {"\"Dark\"", defaults},
        {"{}", defaults},
        {"{\"theme\": \"Dark\"}", with([](Settings& s) { s.theme = Theme::Dark; })},
        {"{\"theme\": \"dark\", \"view\": \"Table\"}", defaults},
        {"{\"view\": \"Table\", \"launches\": {\"a\": -1}}", defaults},
        {"{\"view\": \"Table\", \"launches\": {\"a\": 4294967296}}", defaults},
        {"{\"launches\": {\"a\": 4294967295, \"b\": 0}}", with([](Settings& s) {
             // 4294967295 is the largest count that fits 32 bits. The case above, with 4294967296,
             // is one too many and costs the whole text.
             s.launches = {{"a", 4294967295u}, {"b", 0}};
         })},
        {"{\"view\": \"Table\", \"launches\": {\"a\": 1.0}}", defaults},
        {"{\"view\": \"Table\", \"last_check\": 1.5}", defaults},
        {"{\"view\": \"Table\", \"last_check\": 1e3}", defaults},
        {"{\"view\": \"Table\", \"last_check\": 9223372036854775808}", defaults},
        {"{\"last_check\": 9223372036854775807}", with([](Settings& s) { s.last_check = 9223372036854775807; })},
        {"{\"last_check\": -9223372036854775808}", with([](Settings& s) { s.last_check = -9223372036854775807 - 1; })},
        {"{\"last_check\": null, \"install_root\": null}", defaults},
        {"{\"view\": \"Table\", \"install_root\": 5}", defaults},
        {"{\"view\": \"Table\", \"sort_descending\": 1}", defaults},
        {"{\"view\": \"Table\", \"notify\": null}", defaults},
        {"{\"view\": \"Table\", \"hidden\": [\"a\", 1]}", defaults},
        {"{\"view\": \"Table\", \"hidden\": null}", defaults},
        {"{\"view\": \"Table\", \"versions\": []}", defaults},
        {"{\"view\": \"Table\", \"view\": \"Table\"}", defaults},
        {"{\"versions\": {\"a\": \"1\", \"a\": \"2\"}}", with([](Settings& s) {
             // A key repeated inside a map is no fault: the last value wins, unlike a setting
             // repeated at the top level.
             s.versions = {{"a", "2"}};
         })},
        // A field name inside a map or an unknown key is no repeated setting.
        {"{\"versions\": {\"view\": \"1\"}, \"view\": \"Table\"}", with([](Settings& s) {
             s.versions = {{"view", "1"}};
             s.view = View::Table;
         })},
        {"{\"old\": 1, \"old\": [2], \"view\": \"Table\"}", with([](Settings& s) { s.view = View::Table; })},
        {"{\"view\": \"Table\", \"future\": {\"x\": [1, null]}}", with([](Settings& s) { s.view = View::Table; })},
        {"{\"view\": \"Table\"} x", defaults},
        {"{\"view\": \"Table\"} {}", defaults},
        {"{\"view\": \"Table\"}\n\t\r ", with([](Settings& s) { s.view = View::Table; })},
        {"\xEF\xBB\xBF{\"view\": \"Table\"}", defaults},
        {"{\"view\": \"Table\",}", defaults},
    };
    for (const auto& c : cases) {
        // With value_or, a refused text and a text that really says the defaults look the same.
        // The check that a damaged text gives no value at all is made in
        // DamagedFileKeepsEverySettingThatReads.
        EXPECT_EQ(settings_from_json(c.text).value_or(defaults), c.expected) << c.text;
    }
}

TEST(SettingsFile, MissingBlankOrInvalidUtf8File) {
    TempDir dir;
    const fs::path file = dir / "settings.json";
    EXPECT_EQ(read_settings(file).state, FileState::Missing);
    EXPECT_EQ(load_settings(file), Settings{});
    write(file, " \n");
    // A file holding nothing but white space counts as missing, not as damaged, so there is
    // nothing to report or rescue.
    EXPECT_EQ(read_settings(file).state, FileState::Missing);
    // The setting with the bad byte goes; the rest of the file stays.
    write(file, "{\"view\": \"Table\", \"install_root\": \"C:\\\\\xff\"}");
    // The byte 0xFF cannot occur in UTF-8, so the strict reading fails and the settings come from
    // the salvage: view is kept and install_root falls back to no value.
    const auto damaged = read_settings(file);
    EXPECT_EQ(damaged.state, FileState::Damaged);
    EXPECT_EQ(damaged.value.view, View::Table);
    EXPECT_EQ(damaged.value.install_root, std::nullopt);
    // A damaged result also carries the bytes of the file exactly as they were, the bad one
    // included, so a caller still has the original text after reading.
    EXPECT_EQ(damaged.bytes, read_back(file));
    write(file, "{\"view\": \"Table\"}");
    EXPECT_EQ(read_settings(file).state, FileState::Whole);
    EXPECT_EQ(load_settings(file).view, View::Table);
}

// A damaged file gives back every setting that reads on its own.
TEST(SettingsFile, DamagedFileKeepsEverySettingThatReads) {
    const auto with = [](std::function<void(Settings&)> change) {
        Settings s;
        change(s);
        return s;
    };
    // In the cases that expect this, the fault stands between the two settings or after both.
    // Getting pinned back from behind a fault shows that the salvage finds its place again and
    // does not stop at the first error.
    const auto kept = [](Settings& s) {
        s.view = View::Table;
        s.pinned = {"a", "b"};
    };
    struct Case {
        const char* text;
        Settings expected;
    };
    // The faults are of two sorts: broken syntax, such as a lost comma or the word nul, and sound
    // JSON with a value of the wrong type or range. Both cost just the setting concerned. An
    // object wrapped in an array is not searched, so that text gives the defaults.
    const Case cases[] = {
        {"{\"view\": \"Table\", \"pinned\": [\"a\", \"b\"],}", with(kept)},
        {"{\"view\": \"Table\", \"theme\": \"dark\", \"pinned\": [\"a\", \"b\"]}", with(kept)},
        {"{\"view\": \"Table\", \"launches\": {\"a\": -1}, \"pinned\": [\"a\", \"b\"]}", with(kept)},
        {"{\"view\": \"Table\" \"pinned\": [\"a\", \"b\"]}", with(kept)},
        {"{\"view\": \"Table\", \"notify\": nul, \"pinned\": [\"a\", \"b\"]}", with(kept)},
        {"{\"view\": \"Table\", \"hidden\": [\"x\", 1], \"pinned\": [\"a\", \"b\"]} trailing", with(kept)},
        {"{\"view\": \"Table\", \"view\": \"Table\", \"pinned\": [\"a\", \"b\"]}", with(kept)},
        // Brackets and braces inside strings do not end a value.
        {"{\"launch_flags\": {\"a\": \"--x=}]\\\"{\"}, \"bad\": , \"view\": \"Table\"}", with([](Settings& s) {
             // The quote inside the flag is escaped, so it does not end the string, and the
             // brackets and braces on both sides of it stay text. Losing count there would also
             // lose view, which comes after a second fault.
             s.launch_flags = {{"a", "--x=}]\"{"}};
             s.view = View::Table;
         })},
        // Cut off inside a value: what came before it is kept.
        {"{\"view\": \"Table\", \"pinned\": [\"a\", \"b\"], \"hidden\": [\"c\"", with(kept)},
        {"{\"view\": \"Table\", \"pinned\": [\"a\", \"b\"], \"hid", with(kept)},
        {"[{\"view\": \"Table\"}]", Settings{}},
        {"garbage", Settings{}},
    };
    for (const auto& c : cases) {
        // The strict parser must refuse each text first, otherwise the case would say nothing
        // about the salvage.
        EXPECT_FALSE(settings_from_json(c.text)) << c.text;
        EXPECT_EQ(settings_salvaged(c.text), c.expected) << c.text;
    }
}

TEST(SettingsFile, UnknownKeyIsDroppedByTheNextSave) {
    TempDir dir;
    const fs::path file = dir / "settings.json";
    write(file, "{\"view\": \"Table\", \"old_setting\": true}");
    // An unknown key is no fault when reading, but Settings has no place to hold it, so writing
    // the loaded value back leaves it out while the known settings survive.
    ASSERT_TRUE(save_settings(file, load_settings(file)));
    const std::string text = read_back(file);
    EXPECT_EQ(text.find("old_setting"), std::string::npos);
    EXPECT_NE(text.find("\"view\": \"Table\""), std::string::npos);
}

// ---- Installed apps ----------------------------------------------------------

TEST(InstalledFile, ExactLayout) {
    Installed installed;
    // With no apps the "apps" object is still written, empty, instead of leaving the file without
    // the key.
    EXPECT_EQ(installed_to_json(installed), "{\n  \"apps\": {}\n}");
    // The values go by position, in the order the keys have in the text below. Several
    // neighbouring members are texts, so swapping two of them would still compile and put values
    // under the wrong keys.
    installed.apps["notes"] = {"1.2.0", 1794787200, "C:\\Apps\\Notes", "zip", "C:\\dl\\notes.zip", false, "C:\\Apps"};
    EXPECT_EQ(installed_to_json(installed),
              "{\n"
              "  \"apps\": {\n"
              "    \"notes\": {\n"
              "      \"version\": \"1.2.0\",\n"
              "      \"installed_at\": 1794787200,\n"
              "      \"path\": \"C:\\\\Apps\\\\Notes\",\n"
              "      \"kind\": \"zip\",\n"
              "      \"package\": \"C:\\\\dl\\\\notes.zip\",\n"
              "      \"demo\": false,\n"
              "      \"install_root\": \"C:\\\\Apps\"\n"
              "    }\n"
              "  }\n"
              "}");
}

// Texts that need escaping are written as the JSON writer writes them; bytes that are
// not UTF-8 become U+FFFD rather than a broken file.
TEST(InstalledFile, EscapesInTheWrittenText) {
    Installed installed;
    installed.apps["q\"\\"] = {"1\n\t\x01\x1f", -7, "C:\\x \u00e9\u2713", "k\b\f\r", "\x7f/", true, "bad \xff\xfe"};
    EXPECT_EQ(installed_to_json(installed),
              "{\n"
              "  \"apps\": {\n"
              "    \"q\\\"\\\\\": {\n"
              "      \"version\": \"1\\n\\t\\u0001\\u001f\",\n"
              "      \"installed_at\": -7,\n"
              "      \"path\": \"C:\\\\x \u00e9\u2713\",\n"
              "      \"kind\": \"k\\b\\f\\r\",\n"
              "      \"package\": \"\x7f/\",\n"
              "      \"demo\": true,\n"
              "      \"install_root\": \"bad \ufffd\ufffd\"\n"
              "    }\n"
              "  }\n"
              "}");
    const auto back = installed_from_json(installed_to_json(installed));
    ASSERT_TRUE(back);
    // Looking up by the original id shows that the escaped key decodes too. install_root is not
    // compared, because its replaced bytes do not come back.
    EXPECT_EQ(back->find("q\"\\")->version, "1\n\t\x01\x1f");
}

TEST(InstalledFile, RoundTripAndFind) {
    TempDir dir;
    Installed installed;
    installed.apps["notes"] = {"1.2.0", 1794787200, "C:\\Apps\\Notes", "msi", "notes.msi", false, "C:\\Apps"};
    // The last member, install_root, is left out of the braces and keeps its default. A time
    // before 1970 is kept as a plain negative number.
    installed.apps["paint"] = {"0.1.0", -5, "", "demo", "", true};
    installed.apps["odd"] = {"", 0, "", "flatpak", "", false};  // any kind text is kept
    ASSERT_TRUE(save_installed(dir / "installed.json", installed));
    const Installed loaded = load_installed(dir / "installed.json");
    EXPECT_EQ(loaded, installed);
    // find gives a pointer that is null for an unknown id, so the test has to stop here before the
    // next line reads through it.
    ASSERT_NE(loaded.find("paint"), nullptr);
    EXPECT_TRUE(loaded.find("paint")->demo);
    EXPECT_EQ(loaded.find("missing"), nullptr);
}

TEST(InstalledFile, AllOrNothingReading) {
    // version and installed_at are the two fields a record cannot do without; the cases that leave
    // one out give nothing. The other fields may be absent and then read as empty text or false,
    // which is what minimal holds.
    const std::string complete = "{\"version\": \"1.0\", \"installed_at\": 7}";
    const InstalledApp minimal{"1.0", 7, "", "", "", false};
    struct Case {
        std::string text;
        std::optional<InstalledApp> only;  // the single record "a", or an empty result
    };
    // A field that is present must have the right type even when it could have been left out: a
    // null path spoils the file. installed_at takes the full signed 64-bit range, so
    // -9223372036854775808 reads and 9223372036854775808 does not. The texts with 10000 nested
    // brackets show that depth alone is no fault, while a single bracket short is one.
    const Case cases[] = {
        {"", std::nullopt},
        {"{}", std::nullopt},
        {"{\"apps\": {}}", std::nullopt},
        {"null", std::nullopt},
        {"{\"apps\": {\"a\": " + complete + "}}", minimal},
        {"{\"other\": 1, \"apps\": {\"a\": {\"version\": \"1.0\", \"installed_at\": 7, \"extra\": [1]}}}", minimal},
        {"{\"apps\": {\"a\": {\"version\": \"1.0\", \"installed_at\": 7, \"kind\": \"weird\"}}}",
         InstalledApp{"1.0", 7, "", "weird", "", false}},
        // One bad record spoils the whole file.
        {"{\"apps\": {\"a\": " + complete + ", \"b\": {\"version\": \"1.0\"}}}", std::nullopt},
        {"{\"apps\": {\"a\": " + complete + ", \"b\": {\"installed_at\": 7}}}", std::nullopt},
        {"{\"apps\": {\"a\": {\"version\": \"1.0\", \"installed_at\": 1.5}}}", std::nullopt},
        {"{\"apps\": {\"a\": {\"version\": \"1.0\", \"installed_at\": 9223372036854775808}}}", std::nullopt},
        {"{\"apps\": {\"a\": {\"version\": 1, \"installed_at\": 7}}}", std::nullopt},
        {"{\"apps\": {\"a\": {\"version\": \"1.0\", \"installed_at\": 7, \"path\": null}}}", std::nullopt},
        {"{\"apps\": {\"a\": {\"version\": \"1.0\", \"installed_at\": 7, \"demo\": \"yes\"}}}", std::nullopt},
        {"{\"apps\": {\"a\": [1]}}", std::nullopt},
        {"{\"apps\": [" + complete + "]}", std::nullopt},
        {"{\"apps\": {\"a\": " + complete + "}} trailing", std::nullopt},
        // A repeated app id keeps the last record; a repeated field or "apps" spoils the file.
        {"{\"apps\": {\"a\": {\"version\": \"0.9\", \"installed_at\": 1}, \"a\": " + complete + "}}", minimal},
        {"{\"apps\": {\"a\": {\"version\": \"1.0\", \"version\": \"1.0\", \"installed_at\": 7}}}", std::nullopt},
        {"{\"apps\": {}, \"apps\": {\"a\": " + complete + "}}", std::nullopt},
        {"{\"apps\": {\"a\": {\"version\": \"1.0\", \"installed_at\": 7, \"x\": 1, \"x\": 2}}}", minimal},
        // The records are read as the text streams by: a bad record is forgiven only when
        // a later one with its id replaces it.
        {"{\"apps\": {\"a\": 5, \"a\": " + complete + "}}", minimal},
        {"{\"apps\": {\"a\": {\"version\": 1, \"installed_at\": 7}, \"a\": " + complete + "}}", minimal},
        {"{\"apps\": {\"a\": [{}], \"a\": " + complete + "}}", minimal},
        {"{\"apps\": {\"a\": " + complete + ", \"a\": [1]}}", std::nullopt},
        {"{\"apps\": {\"a\": " + complete + ", \"a\": {\"version\": \"1.0\"}}}", std::nullopt},
        {"{\"apps\": null}", std::nullopt},
        {"[{\"apps\": {\"a\": " + complete + "}}]", std::nullopt},
        {"\xEF\xBB\xBF{\"apps\": {\"a\": " + complete + "}}", std::nullopt},
        {"{\"apps\": {\"a\": " + complete, std::nullopt},
        {"{\"apps\": {\"a\": {\"version\": \"1.0\", \"installed_at\"", std::nullopt},
        // Only the fields' own values are typed; what surrounds them may hold anything.
        {"{\"apps\": {\"a\": {\"version\": \"1.0\", \"installed_at\": 7, \"deep\": " + std::string(10000, '[') +
             std::string(10000, ']') + "}}}",
         minimal},
        {"{\"deep\": " + std::string(10000, '[') + std::string(9999, ']') + ", \"apps\": {}}", std::nullopt},
        {"{\"apps\": {\"a\": {\"version\": \"1.0\", \"installed_at\": 7, \"huge\": 123456789012345678901234567890}}}",
         minimal},
        // Past what a double holds, the number is not read at all.
        {"{\"apps\": {\"a\": " + complete + "}, \"big\": 1e400}", std::nullopt},
        {"{\"apps\": {\"a\": {\"version\": \"1.0\", \"installed_at\": 1e3}}}", std::nullopt},
        {"{\"apps\": {\"a\": {\"version\": \"1.0\", \"installed_at\": 123456789012345678901234567890}}}", std::nullopt},
        {"{\"apps\": {\"a\": {\"version\": \"1.0\", \"installed_at\": -9223372036854775808}}}",
         InstalledApp{"1.0", std::numeric_limits<std::int64_t>::min(), "", "", "", false}},
        {"{\"apps\": {\"a\": {\"version\": {\"v\": \"1.0\"}, \"installed_at\": 7}}}", std::nullopt},
        {"{\"apps\": {\"a\": {\"version\": \"1.0\", \"installed_at\": 7, \"demo\": [true]}}}", std::nullopt},
        {"{\"x\": {\"y\": 1}, \"x\": 2, \"apps\": {\"a\": " + complete + "}, \"z\": [\"apps\"]}", minimal},
        // Field names below a record's own members repeat freely.
        {"{\"apps\": {\"a\": {\"version\": \"1.0\", \"installed_at\": 7, "
         "\"extra\": {\"version\": 1, \"version\": 2, \"apps\": {}, \"apps\": 3}}}}",
         minimal},
        {"{\"apps\": {\"a\": {\"version\": \"1\\u00e9\\n\", \"installed_at\": 0, \"demo\": true, "
         "\"kind\": \"\\\"zip\\\"\"}}}",
         InstalledApp{"1\u00e9\n", 0, "", "\"zip\"", "", true}},
    };
    for (const auto& c : cases) {
        // A refused text and a text without apps both end up as an empty Installed, so a case with
        // nullopt does not tell the two apart.
        const Installed result = installed_from_json(c.text).value_or(Installed{});
        if (!c.only) {
            EXPECT_TRUE(result.apps.empty()) << c.text;
            continue;
        }
        // The size is checked along with the record, so an extra app that slipped through would
        // fail the case.
        ASSERT_EQ(result.apps.size(), 1u) << c.text;
        ASSERT_NE(result.find("a"), nullptr) << c.text;
        EXPECT_EQ(*result.find("a"), *c.only) << c.text;
    }
}

TEST(InstalledFile, MissingOrInvalidUtf8File) {
    TempDir dir;
    EXPECT_TRUE(load_installed(dir / "installed.json").apps.empty());
    // Only the version of "a" holds a byte that is not UTF-8, and that costs the record "a" as a
    // whole, while "b" is kept.
    write(dir / "installed.json",
          "{\"apps\": {\"a\": {\"version\": \"1\xff\", \"installed_at\": 7}, \"b\": {\"version\": \"2\", "
          "\"installed_at\": 8}}}");
    const auto loaded = read_installed(dir / "installed.json");
    // Damaged does not mean empty: the value beside it holds what was rescued, so a caller has to
    // look at both.
    EXPECT_EQ(loaded.state, FileState::Damaged);
    ASSERT_EQ(loaded.value.apps.size(), 1u);
    EXPECT_EQ(loaded.value.find("b")->version, "2");
}

// A damaged file gives back every record that reads on its own.
TEST(InstalledFile, DamagedFileKeepsEveryRecordThatReads) {
    // The first record fills in optional fields as well, so the salvage is seen to give back whole
    // records and not just the two required values.
    const std::string a =
        "\"a\": {\"version\": \"1.0\", \"installed_at\": 7, \"path\": \"/apps/A\", \"kind\": \"zip\"}";
    const std::string c = "\"c\": {\"version\": \"3.0\", \"installed_at\": 9}";
    // Where "b" appears it carries the fault and must go, even when its two versions agree. In the
    // other texts the fault is a comma, one too many or one lost, and no record goes with it.
    const std::string cases[] = {
        "{\"apps\": {" + a + ", " + c + ",}}",
        "{\"apps\": {" + a + ", \"b\": {\"version\": \"2.0\"}, " + c + "}}",
        "{\"apps\": {" + a + ", \"b\": {\"version\": 2, \"installed_at\": 8}, " + c + "}}",
        "{\"apps\": {" + a + ", \"b\": {\"version\": \"2\", \"version\": \"2\", \"installed_at\": 8}, " + c + "}}",
        "{\"apps\": {" + a + ", \"b\": [1], " + c + "}} trailing",
        "{\"apps\": {" + a + " " + c + "}}",
        "{\"apps\": {" + a + ", \"b\": {\"version\": \"2\", \"installed_at\": 8,, }, " + c + "}}",
        // Cut off in the middle of a third record.
        "{\"apps\": {" + a + ", " + c + ", \"b\": {\"version\": \"2\", \"inst",
    };
    for (const auto& text : cases) {
        EXPECT_FALSE(installed_from_json(text)) << text;
        const Installed kept = installed_salvaged(text);
        ASSERT_EQ(kept.apps.size(), 2u) << text;
        EXPECT_EQ(*kept.find("a"), (InstalledApp{"1.0", 7, "/apps/A", "zip", "", false})) << text;
        EXPECT_EQ(kept.find("c")->version, "3.0") << text;
    }
}

// ---- Saving -------------------------------------------------------------------

struct Saver {
    const char* file;
    std::function<Status(const fs::path&)> save;
};

std::vector<Saver> savers() {
    Settings settings;
    settings.view = View::Table;
    Installed installed;
    installed.apps["a"] = {"1.0", 7, "", "demo", "", true};
    // The lambdas capture copies, because settings and installed are locals that are gone by the
    // time a test calls save.
    return {
        {"settings.json", [settings](const fs::path& p) { return save_settings(p, settings); }},
        {"installed.json", [installed](const fs::path& p) { return save_installed(p, installed); }},
    };
}

TEST(SaveJson, ReplacesTheTargetAndLeavesNoTemporaryFile) {
    for (const auto& saver : savers()) {
        // Made anew for each saver, so the count of files at the end starts from an empty folder.
        TempDir dir;
        const fs::path target = dir / saver.file;
        write(target, "old");
        ASSERT_TRUE(saver.save(target)) << saver.file;
        // The old content is gone and the new text begins as indented JSON, an open brace followed
        // by a key at two spaces.
        EXPECT_TRUE(read_back(target).starts_with("{\n  \"")) << saver.file;
        // Only the target remains.
        EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1) << saver.file;
    }
}

TEST(SaveJson, ATargetThatCannotBeReplacedIsLeftAloneWithNoTemporaryFile) {
    // A folder in the target's place: the save fails, says why, and the temporary
    // "<name>.<process id>.json.tmp" goes; the change stays with the caller.
    for (const auto& saver : savers()) {
        TempDir dir;
        const fs::path target = dir / saver.file;
        // The folder is not empty, and the check for "inside" after the save would reveal a save
        // that made room by deleting what stood there.
        ASSERT_TRUE(platform::create_dirs(target / "inside").ok());
        const Status saved = saver.save(target);
        EXPECT_FALSE(saved) << saver.file;
        EXPECT_FALSE(saved.error().empty());
        EXPECT_TRUE(fs::is_directory(target / "inside"));
        // The one entry is the folder in the target's place; a temporary file left behind would
        // make it two.
        EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1) << saver.file;
    }
}

TEST(SaveJson, AnotherProcesssTemporaryFileIsLeftAlone) {
    // Another launcher is half-way through its own save of the same file.
    for (const auto& saver : savers()) {
        TempDir dir;
        const fs::path target = dir / saver.file;
        // One more than our own process id gives a name this save does not use itself. With
        // process id 4120, ours is settings.4120.json.tmp and theirs is settings.4121.json.tmp.
        // Removing files by the pattern alone would destroy the other save.
        const fs::path theirs = dir / (fs::path(saver.file).stem().string() + "." +
                                       std::to_string(platform::process_id() + 1) + ".json.tmp");
        write(theirs, "their half-written text");
        write(dir / (fs::path(saver.file).stem().string() + ".json.tmp"), "an older launcher's");
        ASSERT_TRUE(saver.save(target)) << saver.file;
        EXPECT_TRUE(read_back(target).starts_with("{\n  \"")) << saver.file;
        EXPECT_EQ(read_back(theirs), "their half-written text");
        // Three entries: the target, the other process's file and the one without a process id in
        // its name, which must be left alone too.
        EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 3) << saver.file;
    }
}

TEST(SaveJson, CreatesMissingFolders) {
    for (const auto& saver : savers()) {
        TempDir dir;
        // Both "a" and "b" are absent, so the save has to create more than one level.
        const fs::path target = dir / "a" / "b" / saver.file;
        ASSERT_TRUE(saver.save(target)) << saver.file;
        EXPECT_TRUE(fs::is_regular_file(target)) << saver.file;
    }
}

TEST(SaveJson, FailureIsReportedAndChangesNothing) {
    for (const auto& saver : savers()) {
        TempDir dir;
        write(dir / "file", "x");
        // No folder can be made below a regular file, so the save has to fail before there is
        // anywhere to write. The file in the way must keep its content.
        EXPECT_FALSE(saver.save(dir / "file" / saver.file)) << saver.file;  // the parent is a file
        EXPECT_EQ(read_back(dir / "file"), "x");
    }
}

// ---- Data folders --------------------------------------------------------------

TEST(Paths, BothVariablesSet) {
    TempDir dir;
    // c_str() gives the platform's own character type for paths. The path it points into is a
    // temporary that ends with this statement.
    ScopedEnv appdata("APPDATA", (dir / "Roaming").c_str());
    ScopedEnv local("LOCALAPPDATA", (dir / "Local").c_str());
    // The variables have to be set before this call, which works out both base folders from them.
    const Paths paths = Paths::make();
    EXPECT_EQ(paths.roaming, dir / "Roaming" / "SuiteOV");
    EXPECT_EQ(paths.local, dir / "Local" / "SuiteOV");
    EXPECT_EQ(paths.catalog(), dir / "Roaming" / "SuiteOV" / "catalog.toml");
    EXPECT_EQ(paths.settings(), dir / "Roaming" / "SuiteOV" / "settings.json");
    // The settings and the catalog lie under the roaming folder, but the installed records and the
    // downloads lie under the local one.
    EXPECT_EQ(paths.installed(), dir / "Local" / "SuiteOV" / "installed.json");
    EXPECT_EQ(paths.downloads(), dir / "Local" / "SuiteOV" / "downloads");
    // Resolving creates nothing.
    EXPECT_FALSE(fs::exists(dir / "Roaming"));
    EXPECT_FALSE(fs::exists(dir / "Local"));
}

TEST(Paths, UnsetVariableFallsBackToThePlatformFolder) {
    TempDir dir;
    ScopedEnv appdata("APPDATA", nullptr);
    ScopedEnv local("LOCALAPPDATA", (dir / "Local").c_str());
    const Paths paths = Paths::make();
    // The fallback depends on the machine and the user, so the expected folder is asked from the
    // platform and not written out.
    EXPECT_EQ(paths.roaming, platform::roaming_base() / "SuiteOV");
    EXPECT_FALSE(paths.roaming.empty());
    // The two variables are resolved apart from each other: leaving APPDATA unset does not disturb
    // the local side.
    EXPECT_EQ(paths.installed(), dir / "Local" / "SuiteOV" / "installed.json");
}

TEST(Paths, DefaultInstallRootIsReadAnewUnderTheLocalBase) {
    TempDir dir;
    ScopedEnv local("LOCALAPPDATA", (dir / "Local").c_str());
    // Apps go to "Programs" directly under the local base, beside the launcher's own "SuiteOV"
    // folder and not inside it.
    EXPECT_EQ(Paths::default_install_root(), dir / "Local" / "Programs");
    ScopedEnv other("LOCALAPPDATA", (dir / "Other").c_str());
    // A result remembered from the first call would still point under "Local", so this fails if
    // the folder is ever cached.
    EXPECT_EQ(Paths::default_install_root(), dir / "Other" / "Programs");
}

}  // namespace
}  // namespace ov
