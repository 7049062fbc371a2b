/*
 * Turns the raw outcome of a curl transfer, a tool launch or an installer run into a Failure, and
 * a Failure into the sentence shown to the user. For a download, the header dump goes through
 * read_http_answer first, and the resulting HttpAnswer then helps download_failure choose among
 * causes that share one curl exit code. Causes stay untranslated table keys with separate values
 * until failure_text looks them up, fills them and appends the detail. The functions share no
 * mutable state, so the only order that matters is this passing of results.
 */
#include "jobs/causes.h"

#include <algorithm>
#include <array>
#include <charconv>

#include "base/ascii.h"
#include "i18n/reader_text.h"
#include "i18n/translate.h"
#include "jobs/feed.h"
#include "platform/files.h"
#include "platform/process.h"
#include "store/values.h"

namespace ov {
namespace {

// Strips a carriage return only at the end, where a CRLF line leaves it once the split at '\n' is
// done. The result views the caller's buffer and copies nothing.
std::string_view trim_spaces(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r')) text.remove_suffix(1);
    return text;
}

// Accepts text only if the whole of it is one number in range: "120" gives 120, while "", "12a", "
// 12" and an overflowing value give nullopt. The check of the end pointer is what rejects trailing
// characters, since from_chars stops at them without an error.
template <class N>
std::optional<N> number(std::string_view text) {
    N value{};
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size() || text.empty()) return std::nullopt;
    return value;
}

std::string path_text(const std::filesystem::path& folder) { return platform::path_to_utf8(folder); }

}  // namespace

std::string failure_text(const Failure& failure, bool spanish) {
    // These pairs are views into failure.values, so they hold only while failure is alive and
    // unchanged.
    std::vector<std::pair<std::string_view, std::string_view>> values;
    values.reserve(failure.values.size());
    for (const auto& [name, value] : failure.values) values.emplace_back(name, value);
    // The lookup comes before filling because the table matches the key with its placeholders
    // still in it. With status "503 Service Unavailable" and detail "exit code: 22", kServerLater
    // reads in English "the server answered 503 Service Unavailable; try again later (exit code:
    // 22)".
    std::string text = fill(tr(spanish, failure.cause), values);
    if (failure.detail.empty()) return text;
    // A feed that is no catalog carries the catalog reader's message, not the system's.
    const bool from_reader = failure.cause == feed_cause::kNotCatalog;
    text += " (" + (from_reader ? reader_text(spanish, failure.detail) : system_text(spanish, failure.detail)) + ")";
    return text;
}

Failure tool_not_started(std::string_view tool, std::string error) {
    const auto path = platform::path_from_utf8(tool);
    const std::string name = platform::path_to_utf8(path.filename());
    // Only an absolute path can be tested for a missing file; a bare name goes straight to
    // kCannotStart. The missing case drops the system's error, as the text already names the
    // program and folder.
    if (path.is_absolute() && !platform::path_exists(path))
        return {cause::kToolMissing, {{"program", name}, {"folder", path_text(path.parent_path())}}, {}};
    return {cause::kCannotStart, {{"program", name}}, std::move(error)};
}

Failure installer_not_started(std::uint32_t code, Failure otherwise) {
    // The text of kDeclined contains {name}, which gets no value here, so the caller has to supply
    // it.
    if (code == platform::kDeclinedPrompt) return {cause::kDeclined, {}, {}};
    return otherwise;
}

HttpAnswer read_http_answer(std::string_view headers) {
    HttpAnswer answer;
    while (!headers.empty()) {
        const std::size_t end = std::min(headers.find('\n'), headers.size());
        const std::string_view line = trim_spaces(headers.substr(0, end));
        // Counts the newline too, except on a last line without one, where end + 1 would pass the
        // end. At least one byte is consumed per pass, so the loop ends.
        const std::size_t line_bytes = std::min(end + 1, headers.size());
        headers.remove_prefix(line_bytes);
        answer.header_bytes += line_bytes;
        if (line.starts_with("HTTP/")) {
            // A new response (after a redirect): only the last one counts.
            answer = {};
            // The three characters after the first space are the code: "HTTP/1.1 404 Not Found"
            // gives 404 and "HTTP/2 200" gives 200. Anything that is not a number leaves the
            // status at 0.
            const std::size_t space = line.find(' ');
            if (space == std::string_view::npos) continue;
            const std::string_view code = line.substr(space + 1, 3);
            answer.status = number<int>(code).value_or(0);
            continue;
        }
        // Splitting at the first colon keeps later colons in the value, such as those in a time.
        // The blank line that ends the headers has no colon and is skipped.
        const std::size_t colon = line.find(':');
        if (colon == std::string_view::npos) continue;
        const std::string name = ascii_lower(line.substr(0, colon));
        const std::string_view value = trim_spaces(line.substr(colon + 1));
        // Validators are sent back in a header of curl's: printable ASCII only.
        const bool printable = std::all_of(value.begin(), value.end(), [](char c) { return c >= 0x20 && c < 0x7f; });
        if (name == "etag" && printable && value.size() <= 256) answer.etag = std::string(value);
        if (name == "last-modified" && printable && value.size() <= 64) answer.last_modified = std::string(value);
        if (name == "retry-after") answer.retry_after = number<std::int64_t>(value);
        if (name != "content-range") continue;
        if (const std::size_t slash = value.rfind('/'); slash != std::string_view::npos)
            answer.full_size = number<std::uint64_t>(value.substr(slash + 1));
    }
    return answer;
}

std::string status_words(int status) {
    static constexpr std::array<std::pair<int, std::string_view>, 16> kPhrases{{
        {400, "Bad Request"},
        {401, "Unauthorized"},
        {403, "Forbidden"},
        {404, "Not Found"},
        {405, "Method Not Allowed"},
        {408, "Request Timeout"},
        {410, "Gone"},
        {416, "Range Not Satisfiable"},
        {429, "Too Many Requests"},
        {451, "Unavailable For Legal Reasons"},
        {500, "Internal Server Error"},
        {501, "Not Implemented"},
        {502, "Bad Gateway"},
        {503, "Service Unavailable"},
        {504, "Gateway Timeout"},
        {507, "Insufficient Storage"},
    }};
    // The server's own reason text is not shown: it can say anything.
    for (const auto& [code, phrase] : kPhrases)
        if (code == status) return std::to_string(code) + " " + std::string(phrase);
    return std::to_string(status);
}

Failure too_large(std::uint64_t max_bytes) { return {cause::kTooLarge, {{"size", format_bytes(max_bytes)}}, {}}; }

Failure download_failure(const platform::ExitStatus& status, const HttpAnswer& answer,
                         const std::filesystem::path& folder, const DownloadBounds& bounds) {
    // This general cause stands whenever no case below sets another, including when there is no
    // exit code.
    Failure failure{cause::kDownloadFailed, {}, status.text};
    if (!status.code) return failure;
    switch (*status.code) {
        case 22:
            if (answer.status >= 400) {
                // Server errors, 408 and 429 may pass with time, so 503 suggests waiting, while
                // 404 points at the catalog's address.
                const bool later = answer.status >= 500 || answer.status == 408 || answer.status == 429;
                failure.cause = later ? cause::kServerLater : cause::kServerAddress;
                failure.values = {{"status", status_words(answer.status)}};
            }
            break;
        case 5:
        case 6: failure.cause = cause::kServerNotFound; break;
        case 7: failure.cause = cause::kServerUnreachable; break;
        case 28:
            // With an answer begun, the low-speed limit ended it; else the connection did.
            if (answer.status != 0) {
                failure.cause = cause::kStalled;
                failure.values = {{"seconds", std::to_string(bounds.stall_seconds)}};
            } else {
                failure.cause = cause::kTimedOut;
            }
            break;
        case 63:
            failure.cause = cause::kTooLarge;
            failure.values = {{"size", format_bytes(bounds.max_bytes)}};
            break;
        case 56:
            // curl ends a transfer whose answer headers pass its limit as a receive error.
            if (answer.header_bytes >= kHeaderLimit) {
                failure.cause = cause::kHeadersTooLarge;
                break;
            }
            [[fallthrough]];
        case 18:
        case 52:
        case 55: failure.cause = cause::kInterrupted; break;
        case 23:
            failure.cause = cause::kCannotWrite;
            failure.values = {{"folder", path_text(folder)}};
            break;
        case 35:
        case 51:
        case 53:
        case 54:
        case 58:
        case 59:
        case 60:
        case 64:
        case 66:
        case 77:
        case 80:
        case 82:
        case 83:
        case 90:
        // curl's exit codes for TLS and certificate trouble share one cause; the exact code still
        // reaches the user through the detail.
        case 91: failure.cause = cause::kNotSecure; break;
        case 1:
            // An unsupported protocol after a redirect: --proto-redir refused where it led.
            if (answer.status >= 300 && answer.status < 400)
                failure.cause = bounds.checksum ? cause::kRedirectNotWeb : cause::kRedirectRefused;
            else
                failure.cause = cause::kBadAddress;
            break;
        case 3: failure.cause = cause::kBadAddress; break;
        case 47: failure.cause = cause::kRedirects; break;
        default: break;
    }
    return failure;
}

Failure msi_failure(const platform::ExitStatus& status) {
    Failure failure{cause::kInstallerError, {}, status.text};
    // Comparing the optional directly is fine without a code: an empty one equals neither number
    // and keeps kInstallerError.
    if (status.code == 1602u) failure.cause = cause::kInstallCancelled;
    else if (status.code == 1618u)
        failure.cause = cause::kOtherInstall;
    return failure;
}

}  // namespace ov
