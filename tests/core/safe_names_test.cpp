/*
 * Checks the helpers that clean names and judge paths and addresses, using tables of inputs and
 * expected results. Each table runs through one loop that prints the failing input, so a new rule
 * usually needs just a new row. The helpers are called directly, with no fixture or shared state,
 * so the tests can run in any order. The replacements expected of safe_component show up again in
 * the names download_file_name builds.
 */
#include "jobs/safe_names.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "jobs/job.h"

namespace ov {
namespace {

// Each forbidden character becomes one underscore, so "C:\Windows" gives "C__Windows" with two.
// Trailing dots and spaces are dropped, and "_" stands in when nothing is left, as for "...";
// leading dots stay, as in ".._.._x". Device names match in either case, but com0 and com10 are
// ordinary names.
TEST(SafeComponent, MakesOneHarmlessPathComponent) {
    const struct {
        std::string_view text;
        std::string_view safe;
    } cases[] = {
        {"Orvane Tern", "Orvane Tern"},
        {"Orvane H\xc3\xa9ron", "Orvane H\xc3\xa9ron"},  // letters beyond ASCII stay
        {"tern-1.2.0.zip", "tern-1.2.0.zip"},
        {"..", "_"},
        {".", "_"},
        {"", "_"},
        {"../../x", ".._.._x"},
        {"..\\..\\x", ".._.._x"},
        {"/etc/passwd", "_etc_passwd"},
        {"C:\\Windows", "C__Windows"},
        {"a<b>c:d\"e|f?g*h", "a_b_c_d_e_f_g_h"},
        {"tab\there\nnewline", "tab_here_newline"},
        {"Tern. . ", "Tern"},
        {"...", "_"},
        {"CON", "CON_"},
        {"nul", "nul_"},
        {"com1", "com1_"},
        {"LPT9", "LPT9_"},
        // Windows takes the part before the first dot, so the mark goes there.
        {"con.msi", "con_.msi"},
        {"aux.tar.gz", "aux_.tar.gz"},
        {"console", "console"},
        {"com10", "com10"},
        {"com0", "com0"},
    };
    for (const auto& c : cases) EXPECT_EQ(safe_component(c.text), c.safe) << c.text;
}

// The comparison goes by whole components: "/home/u/apps2/Tern" shares the root's characters but
// not its last folder. The root itself is refused in each spelling.
TEST(SafeInside, OnlyPathsStrictlyBelowTheRoot) {
#ifdef _WIN32
    GTEST_SKIP() << "POSIX paths, which are not absolute on Windows";
#endif
    const std::filesystem::path root = "/home/u/apps";
    const struct {
        std::filesystem::path path;
        bool inside;
    } cases[] = {
        {"/home/u/apps/Tern", true},
        {"/home/u/apps/Tern/", true},
        {"/home/u/apps/a/b", true},
        {"/home/u/apps/./Tern", true},
        {"/home/u/apps", false},
        {"/home/u/apps/", false},
        {"/home/u/apps/.", false},
        {"/home/u", false},
        {"/home/u/apps2/Tern", false},
        {"/home/u/apps/../apps/Tern", false},  // no way through ".." at all
        {"/home/u/apps/Tern/../..", false},
        {"/home/u/apps/../other", false},
        {"apps/Tern", false},  // relative paths prove nothing
        {"/", false},
    };
    for (const auto& c : cases) EXPECT_EQ(is_strictly_inside(c.path, root), c.inside) << c.path;
    // A trailing slash on the root changes nothing, while a relative root contains nothing.
    EXPECT_TRUE(is_strictly_inside("/home/u/apps/Tern", "/home/u/apps/"));
    EXPECT_FALSE(is_strictly_inside("/home/u/apps/Tern", "apps"));
}

// The scheme counts in upper or lower case but needs its "://", so "https:" and "http:/x" fail. A
// leading space is not trimmed.
TEST(SafeAddress, OnlyWebSchemes) {
    const struct {
        std::string_view url;
        bool web;
        bool https;
    } cases[] = {
        {"https://example.org/a.zip", true, true},
        {"HTTPS://example.org/a.zip", true, true},
        {"http://example.org/a.zip", true, false},
        {"HtTp://example.org/a.zip", true, false},
        {"file:///etc/passwd", false, false},
        {"ftp://example.org/a.zip", false, false},
        {"javascript:alert(1)", false, false},
        {"C:\\setup.exe", false, false},
        {"/usr/bin/true", false, false},
        {"notepad.exe", false, false},
        {"https:", false, false},
        {"http:/x", false, false},
        {"", false, false},
        {" https://example.org", false, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(is_web_address(c.url), c.web) << c.url;
        EXPECT_EQ(is_https_address(c.url), c.https) << c.url;
    }
}

// The last slash is sought before the query is cut: "get?file=a/b.zip" yields "b.zip", but
// "get?file=b.zip" yields "get". Trailing dots go from the joined name, so "heron-.." ends as
// "heron-".
TEST(SafeDownloadName, AppIdDashAndTheAddressesLastPart) {
    const struct {
        std::string_view id;
        std::string_view url;
        std::string_view name;
    } cases[] = {
        {"heron", "https://d.example/v1/heron-1.0.0.msi?x=1", "heron-heron-1.0.0.msi"},
        {"heron", "https://d.example/v1/heron-1.0.0.zip", "heron-heron-1.0.0.zip"},
        {"heron", "https://d.example/get?file=a/b.zip", "heron-b.zip"},
        {"heron", "https://d.example/get?file=b.zip", "heron-get"},
        {"heron", "https://d.example/v1/", "heron-"},
        {"heron", "heron.zip", "heron-heron.zip"},
        {"heron", "https://d.example/..", "heron-"},
        {"heron", "https://d.example/..\\..\\evil.exe", "heron-.._.._evil.exe"},
        {"../../evil", "https://d.example/x.zip", ".._.._evil-x.zip"},
        {"a\\b", "https://d.example/x.zip", "a_b-x.zip"},
    };
    for (const auto& c : cases) EXPECT_EQ(download_file_name(c.id, c.url), c.name) << c.id << " " << c.url;
}

}  // namespace
}  // namespace ov
