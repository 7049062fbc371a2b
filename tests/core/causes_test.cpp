// Failures in words: curl's and the installers' exit codes, and what a header dump says.
#include "jobs/causes.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "jobs/feed.h"
#include "platform/files.h"
#include "platform/process.h"
#include "support/temp_dir.h"

namespace ov {
namespace {

// Sets nothing but the status. A status of 0 means that no answer was read, the same value that
// read_http_answer gives for an empty dump.
HttpAnswer answer_of(int status) {
    HttpAnswer answer;
    answer.status = status;
    return answer;
}

// The text "exit code: N" is what the messages show in brackets at their end, and the number is
// given a second time as a value by which the cause is chosen.
platform::ExitStatus exited(std::uint32_t code) { return {false, "exit code: " + std::to_string(code), code}; }

TEST(Causes, CurlExitCodesBecomeCausesWithTheCodeInBrackets) {
    const std::filesystem::path folder = "/data/downloads";
    // The exit code alone does not settle the cause; the HTTP status refines it. Code 28 with
    // status 0 is a connection that timed out, but with 206 a transfer that had begun and became
    // too slow. Code 22 with 404 or 410 points to the address in the catalog, with 503 or 429 it
    // advises trying later. A code without an entry of its own, such as 99, gets the same general
    // text as code 22 without a status.
    const struct {
        std::uint32_t code;
        int http;
        std::string english;
    } cases[] = {
        {22, 404,
         "the server answered 404 Not Found; check the release's download address in the catalog (exit code: 22)"},
        {22, 410, "the server answered 410 Gone; check the release's download address in the catalog (exit code: 22)"},
        {22, 503, "the server answered 503 Service Unavailable; try again later (exit code: 22)"},
        {22, 429, "the server answered 429 Too Many Requests; try again later (exit code: 22)"},
        {22, 0, "the download failed; try again later (exit code: 22)"},
        {6, 0, "the server could not be found; check the connection and the download address (exit code: 6)"},
        {7, 0, "the server could not be reached; check the connection and try again (exit code: 7)"},
        {28, 0, "the connection timed out; check the connection and try again (exit code: 28)"},
        // An answer had begun: the low-speed limit ended the transfer.
        {28, 206, "the download nearly stopped for 30 seconds; try again later to continue it (exit code: 28)"},
        // A protocol refused after a redirect, and one refused from the start.
        {1, 302,
         "the download address redirects to an address that is not https, which a release without a "
         "sha256 may not use; check the download address in the catalog (exit code: 1)"},
        {1, 0, "the download address is not valid; check it in the catalog (exit code: 1)"},
        {56, 0, "the download was interrupted; try again to continue it (exit code: 56)"},
        {23, 0,
         "cannot write to /data/downloads; free some space or check its permissions, then try again "
         "(exit code: 23)"},
        {60, 0,
         "no secure connection could be made; check the download address and the computer's date "
         "(exit code: 60)"},
        {3, 0, "the download address is not valid; check it in the catalog (exit code: 3)"},
        {47, 0, "the server redirected too many times; check the download address in the catalog (exit code: 47)"},
        {99, 0, "the download failed; try again later (exit code: 99)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        // The fourth argument is left at its default. The expected texts show what that means: a
        // low-speed limit of 30 seconds and a release without a sha256.
        const Failure failure = download_failure(exited(c.code), answer_of(c.http), folder);
        EXPECT_EQ(failure_text(failure, false), c.english);
        // Every cause has its Spanish text, the exit status in Spanish too.
        const std::string spanish = failure_text(failure, true);
        // A text that differs from the English one could still be half translated, so the ending
        // with the exit code is checked as well.
        EXPECT_NE(spanish, c.english);
        EXPECT_TRUE(spanish.ends_with("(código de salida: " + std::to_string(c.code) + ")")) << spanish;
    }
    // With a sha256 plain http is allowed too: a refused redirect went to another protocol.
    const Failure ftp = download_failure(exited(1), answer_of(302), folder, {30, 0, true});
    EXPECT_EQ(failure_text(ftp, false),
              "the download address redirects to an address that is neither http nor https; check the download "
              "address in the catalog (exit code: 1)");
    // The system's own texts are translated where the table knows them, kept as they are where not.
    const struct {
        std::string detail;
        std::string spanish;
    } details[] = {
        {"Read-only file system", "Sistema de archivos de solo lectura"},
        {"No such file or directory", "No existe el archivo o el directorio"},
        {"signal: 9", "señal: 9"},
        {"something the table lacks", "something the table lacks"},
    };
    for (const auto& d : details) {
        const Failure failure{cause::kCannotWrite, {{"folder", "/x"}}, d.detail};
        EXPECT_TRUE(failure_text(failure, true).ends_with("(" + d.spanish + ")")) << failure_text(failure, true);
        EXPECT_TRUE(failure_text(failure, false).ends_with("(" + d.detail + ")"));
    }
    // The size cap is named.
    const Failure large = download_failure(exited(63), answer_of(200), folder, {30, 300ull * 1024 * 1024});
    EXPECT_EQ(failure_text(large, false),
              "the download grew past 300 MB, far beyond the size the catalog gives; it was deleted. Check the "
              "release in the catalog (exit code: 63)");
    // A signal has no exit code.
    const Failure killed = download_failure({false, "signal: 9", std::nullopt}, {}, folder);
    EXPECT_EQ(failure_text(killed, false), "the download failed; try again later (signal: 9)");
}

TEST(Causes, WindowsInstallerCodes) {
    // 1602 and 1618 are reported as what they are, a cancelled installation and one that has to
    // wait for another, so that the user is not told of an installer error. 1603 gets the wording
    // for an installer that ended with an error.
    const struct {
        std::uint32_t code;
        std::string english;
    } cases[] = {
        {1602, "the installation was cancelled; try again to install it (exit code: 1602)"},
        {1618, "another installation is in progress; wait for it to finish, then try again (exit code: 1618)"},
        {1603, "the installer ended with an error; try again (exit code: 1603)"},
    };
    for (const auto& c : cases) EXPECT_EQ(failure_text(msi_failure(exited(c.code)), false), c.english);
}

// A tool taken by full path from the system folder and absent there (Windows 10 before
// 1803 has no curl.exe or tar.exe) says so; one found by name that fails to start
// keeps the system's error.
TEST(Causes, AToolMissingFromItsSystemFolderIsToldApartFromOneThatFailed) {
    test::TempDir dir;
    const auto present = dir / "tar.exe";
    // Only the file's existence matters, so one byte is enough and nothing is run. It has to be an
    // ASSERT: without the file the second case would look like a missing tool.
    ASSERT_TRUE(platform::write_file(present, "x"));
    const std::string folder = platform::path_to_utf8(dir.path());
    // The first tool has a full path but no file there, so the message names the folder and leaves
    // out "denied". The second exists and the third is a bare name without a folder to look in;
    // both keep the system's error. A full path is shortened to its file name in the text.
    const struct {
        std::string tool;
        std::string english;
        std::string spanish;
    } cases[] = {
        {platform::path_to_utf8(dir / "curl.exe"),
         "Windows has no curl.exe in " + folder +
             "; it comes with Windows 10 version 1803 and later: update Windows, then try again",
         "Windows no tiene curl.exe en " + folder +
             "; viene con Windows 10 versión 1803 y posteriores: actualiza Windows y vuelve a intentarlo"},
        {platform::path_to_utf8(present), "tar.exe could not be started; install it, then try again (denied)",
         "no se pudo iniciar tar.exe; instálalo y vuelve a intentarlo (denied)"},
        {"curl", "curl could not be started; install it, then try again (denied)",
         "no se pudo iniciar curl; instálalo y vuelve a intentarlo (denied)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tool);
        const Failure failure = tool_not_started(c.tool, "denied");
        EXPECT_EQ(failure_text(failure, false), c.english);
        EXPECT_EQ(failure_text(failure, true), c.spanish);
    }
}

// Only the code of a declined administrator prompt becomes its own cause.
TEST(Causes, ADeclinedPromptIsToldApartFromOtherStartFailures) {
    // This is the failure to hand back when the code is not that of a declined prompt. A code of 0
    // counts as such a case too.
    const Failure otherwise{cause::kInstallerNotStarted, {}, "denied"};
    const struct {
        std::uint32_t code;
        std::string_view cause;
    } cases[] = {
        {platform::kDeclinedPrompt, cause::kDeclined},
        {0, cause::kInstallerNotStarted},
        {740, cause::kInstallerNotStarted},  // elevation required: the platform asked and failed otherwise
        {5, cause::kInstallerNotStarted},
    };
    for (const auto& c : cases) EXPECT_EQ(installer_not_started(c.code, otherwise).cause, c.cause) << c.code;
}

TEST(Causes, TheLastResponseOfAHeaderDumpCounts) {
    // Each new status line starts afresh: in the redirected dump the 302 and its size of 5 are
    // dropped for 416 and 3000. The full size is the number after the slash, so "bytes 10-99/100"
    // gives 100, not the 90 bytes of the part, and Content-Length is not used for it. Header names
    // match in either case. A "*" or a negative number gives no size, while 18446744073709551615,
    // the largest 64-bit value, is still accepted.
    const struct {
        const char* what;
        std::string dump;
        int status;
        std::optional<std::uint64_t> full_size;
    } cases[] = {
        {"nothing", "", 0, std::nullopt},
        {"plain", "HTTP/1.1 404 Not Found\r\nContent-Length: 9\r\n\r\n", 404, std::nullopt},
        {"redirected",
         "HTTP/1.1 302 Found\r\nLocation: /b\r\nContent-Range: bytes */5\r\n\r\n"
         "HTTP/2 416\r\ncontent-range: bytes */3000\r\n\r\n",
         416, 3000},
        {"partial", "HTTP/1.1 206 Partial Content\r\nContent-Range: bytes 10-99/100\r\n\r\n", 206, 100},
        {"unknown size", "HTTP/1.1 416 Range Not Satisfiable\r\nContent-Range: bytes */*\r\n\r\n", 416, std::nullopt},
        {"garbage", "HTTP/1.1 abc\r\nContent-Range: bytes */-4\r\n", 0, std::nullopt},
        {"bare line ends", "HTTP/1.0 500 Oops\nContent-Range: bytes */18446744073709551615\n", 500,
         18446744073709551615u},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const HttpAnswer answer = read_http_answer(c.dump);
        EXPECT_EQ(answer.status, c.status);
        // An empty optional equals only another empty one, so an unknown size is kept apart from a
        // size of 0.
        EXPECT_EQ(answer.full_size, c.full_size);
    }
    // The server's own reason text is never shown.
    EXPECT_EQ(status_words(404), "404 Not Found");
    // A status without known words is shown as the bare number.
    EXPECT_EQ(status_words(599), "599");
}

}  // namespace
}  // namespace ov

namespace ov {
namespace {

// Both layers have to be translated: the sentence for the cause and, inside the brackets, the
// reader's English message. The quoted id "x", the key "name" and the numbers must come through
// unchanged, because the editor of the feed needs them to find the place.
TEST(Causes, AFeedThatIsNoCatalogCarriesTheReadersMessageInTheUsersLanguage) {
    const Failure failure{
        feed_cause::kNotCatalog, {}, "app 1 (\"x\"): missing required key \"name\" (line 1, column 1)"};
    EXPECT_EQ(failure_text(failure, true),
              "la fuente no es un catálogo válido; avisa al editor de la fuente (aplicación 1 (\"x\"): falta la clave "
              "obligatoria \"name\" (línea 1, columna 1))");
}

}  // namespace
}  // namespace ov
