#pragma once
// Why a job failed, in words a person can act on: the exit codes of curl and of the
// installers turned into short causes, each ending with what to do.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/process.h"

namespace ov {

// A failure: an English text with placeholders, translated when it is shown, and the
// tool's exit status or the system's own error, shown as it is in brackets.
struct Failure {
    std::string_view cause;  // a key of the translation table
    std::vector<std::pair<std::string, std::string>> values;
    std::string detail;  // may be empty
};

// "cause (detail)" in the chosen language, placeholders filled.
std::string failure_text(const Failure& failure, bool spanish);

// The causes, as the translation table knows them.
namespace cause {
inline constexpr std::string_view kServerAddress =
    "the server answered {status}; check the release's download address in the catalog";
inline constexpr std::string_view kServerLater = "the server answered {status}; try again later";
inline constexpr std::string_view kServerNotFound =
    "the server could not be found; check the connection and the download address";
inline constexpr std::string_view kServerUnreachable =
    "the server could not be reached; check the connection and try again";
inline constexpr std::string_view kTimedOut = "the connection timed out; check the connection and try again";
inline constexpr std::string_view kInterrupted = "the download was interrupted; try again to continue it";
inline constexpr std::string_view kHeadersTooLarge =
    "the server's answer had headers too large to accept; check the download address in the catalog";
inline constexpr std::string_view kCannotWrite =
    "cannot write to {folder}; free some space or check its permissions, then try again";
inline constexpr std::string_view kNotSecure =
    "no secure connection could be made; check the download address and the computer's date";
inline constexpr std::string_view kBadAddress = "the download address is not valid; check it in the catalog";
inline constexpr std::string_view kRedirects =
    "the server redirected too many times; check the download address in the catalog";
inline constexpr std::string_view kDownloadFailed = "the download failed; try again later";
inline constexpr std::string_view kRedirectRefused =
    "the download address redirects to an address that is not https, which a release without a sha256 may not "
    "use; check the download address in the catalog";
inline constexpr std::string_view kRedirectNotWeb =
    "the download address redirects to an address that is neither http nor https; check the download address in "
    "the catalog";
inline constexpr std::string_view kStalled =
    "the download nearly stopped for {seconds} seconds; try again later to continue it";
inline constexpr std::string_view kTooSlow =
    "the download stayed slower than {rate} per second for {seconds} seconds; try again later to continue it";
inline constexpr std::string_view kTooLarge =
    "the download grew past {size}, far beyond the size the catalog gives; it was deleted. Check the release "
    "in the catalog";
inline constexpr std::string_view kArchiveTooLarge =
    "the archive would unpack to {size}, more than {limit}; check the release in the catalog";
inline constexpr std::string_view kNoSpace =
    "the archive would unpack to {size}, but the install folder's drive has {free} free; free some space, then "
    "try again";
inline constexpr std::string_view kNoFreeFolder =
    "every folder name for the app in {folder} is taken; choose another install folder in the settings";
inline constexpr std::string_view kOtherWriter =
    "an earlier download of this file is still running (a launcher that was closed during a download leaves "
    "it running until it ends); try again in a few minutes";
inline constexpr std::string_view kNotListed =
    "the archive's contents could not be read; it was deleted and will be downloaded again on the next try";
inline constexpr std::string_view kNotWeb =
    "the download address is not an http or https address; check it in the catalog";
inline constexpr std::string_view kPlainHttp =
    "the download comes over plain http and the catalog gives no sha256 for it; add the release's sha256 to "
    "install it";
inline constexpr std::string_view kMismatch =
    "the download does not match its sha256 checksum; it was deleted and will be downloaded again on the next "
    "try";
inline constexpr std::string_view kCannotStart = "{program} could not be started; install it, then try again";
// Windows 10 before version 1803 has no curl.exe or tar.exe in its system folder.
inline constexpr std::string_view kToolMissing =
    "Windows has no {program} in {folder}; it comes with Windows 10 version 1803 and later: update Windows, then "
    "try again";
// Shown whole, not after "Install failed:"; {name} is the app's name.
inline constexpr std::string_view kDeclined = "You declined the administrator prompt, so {name} was not installed.";
inline constexpr std::string_view kInstallerNotStarted = "the downloaded installer could not be started; try again";
inline constexpr std::string_view kNotZip =
    "the download is not a zip archive, though its name ends in .zip; it was deleted. Check the release in the "
    "catalog";
inline constexpr std::string_view kUnsafeEntry =
    "the archive holds {entry}, which is not a plain file or folder or points outside the app's folder; it was "
    "deleted and nothing was unpacked. Tell the app's publisher";
inline constexpr std::string_view kNotUnpacked =
    "the archive could not be unpacked; it was deleted and will be downloaded again on the next try";
inline constexpr std::string_view kCannotReplace =
    "cannot replace {folder}; close the app if it is running, then try again";
inline constexpr std::string_view kPreviousKept =
    "an earlier update left files in {folder} that may be your only copy; move what you need out of it, delete "
    "it, then try again";
inline constexpr std::string_view kInstallCancelled = "the installation was cancelled; try again to install it";
inline constexpr std::string_view kOtherInstall =
    "another installation is in progress; wait for it to finish, then try again";
inline constexpr std::string_view kInstallerError = "the installer ended with an error; try again";
inline constexpr std::string_view kLostTrack = "the install could not be followed; try again";
}  // namespace cause

// What a response header dump (curl -D) says about the last response of a
// transfer, redirects included.
struct HttpAnswer {
    int status = 0;                           // 0: no status line
    std::optional<std::uint64_t> full_size;   // from "Content-Range: bytes */N" or ".../N"
    std::size_t header_bytes = 0;             // of the last response's headers
    std::string etag;                         // the ETag header, as sent
    std::string last_modified;                // the Last-Modified header, as sent
    std::optional<std::int64_t> retry_after;  // Retry-After in seconds (the delay form)
};
// curl takes at most 100 KB for one header line and 300 KB for a response's headers:
// a dump this large ended for its headers, not for the connection.
inline constexpr std::size_t kHeaderLimit = 100 * 1024;
HttpAnswer read_http_answer(std::string_view headers);

// "404 Not Found" for the common statuses, else the number alone.
std::string status_words(int status);

// The bounds a download ran under, for the causes that name them.
struct DownloadBounds {
    int stall_seconds = 30;
    std::uint64_t max_bytes = 0;
    bool checksum = false;  // the release gives a sha256, so plain http was allowed too
};

// The cause of a failed curl: its exit status and the server's answer; `folder` is
// where the download was being written.
Failure download_failure(const platform::ExitStatus& status, const HttpAnswer& answer,
                         const std::filesystem::path& folder, const DownloadBounds& bounds = {});
// A download that passed its size cap.
Failure too_large(std::uint64_t max_bytes);

// A system tool that did not start: missing from the system folder it is taken from,
// or failing to start for `error`.
Failure tool_not_started(std::string_view tool, std::string error);
// An installer (msiexec or a downloaded program) that did not start: the user declined
// the administrator prompt (`code` kDeclinedPrompt), or `otherwise`.
Failure installer_not_started(std::uint32_t code, Failure otherwise);

// The cause of a failed Windows Installer run.
Failure msi_failure(const platform::ExitStatus& status);

}  // namespace ov
