// The text helpers, which have two builds: ICU on Linux, the system and a
// table of their own on Windows. Both must agree.
#include "base/unicode.h"
#include "platform/text.h"

#include <gtest/gtest.h>

#include <string>

namespace ov {
namespace {

TEST(Unicode, Utf8Validity) {
    const struct {
        std::string text;
        bool valid;
    } cases[] = {
        {"", true},
        {"plain", true},
        {"caf\xc3\xa9 \xe6\x97\xa5 \xf0\x9f\x99\x82", true},
        {"\xef\xbf\xbd", true},          // U+FFFD itself
        {std::string("a\0b", 3), true},  // NUL is a character
        {"caf\xe9", false},              // Latin-1
        {"\xc3", false},                 // cut short
        {"\xc0\xaf", false},             // overlong
        {"\xed\xa0\x80", false},         // surrogate
        {"\xf4\x90\x80\x80", false},     // past U+10FFFF
        {"\x80", false},                 // stray continuation byte
    };
    for (const auto& c : cases) EXPECT_EQ(is_valid_utf8(c.text), c.valid) << c.text;
}

TEST(Unicode, TrimRemovesUnicodeWhiteSpaceOnly) {
    const struct {
        std::string text;
        std::string trimmed;
    } cases[] = {
        {"", ""},
        {" \t\r\n", ""},
        {"  a b  ", "a b"},
        {"\xc2\xa0name\xe3\x80\x80", "name"},      // no-break and ideographic spaces
        {"\xe2\x80\x8bname", "\xe2\x80\x8bname"},  // zero-width space is not white space
        {" \xe9 ", "\xe9"},                        // malformed bytes stay
    };
    for (const auto& c : cases) EXPECT_EQ(trim(c.text), c.trimmed) << c.text;
    EXPECT_TRUE(is_space(U'\u2009'));
    EXPECT_FALSE(is_space(U'x'));
}

TEST(Unicode, CaseMappingCoversMoreThanAscii) {
    EXPECT_EQ(platform::to_upper("caf\xc3\xa9 \xc3\xb1"), "CAF\xc3\x89 \xc3\x91");
    EXPECT_EQ(platform::to_lower("\xc3\x89"
                                 "DITOR \xce\xa3"),
              "\xc3\xa9"
              "ditor \xcf\x83");
    EXPECT_EQ(platform::to_upper(""), "");
    EXPECT_EQ(platform::to_upper("\xe6\x97\xa5"), "\xe6\x97\xa5");
}

}  // namespace
}  // namespace ov
