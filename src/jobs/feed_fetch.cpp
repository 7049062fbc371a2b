/*
 * Downloads a feed and its signature side by side with curl and hands back their contents in
 * memory. start_feed_fetch sets up and launches both transfers; tick_feed_fetch is then called
 * until it returns true, and each poll watches the file's size and the child's exit. When a child
 * exits, `ended` turns the files it left into a body, a not_modified mark or a failure. The two
 * children share one lock on the folder. No signature is checked here: the bodies are passed on as
 * they arrived.
 */
#include "jobs/feed_fetch.h"

#include <algorithm>
#include <system_error>
#include <vector>

#include "jobs/feed.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "platform/process.h"

namespace ov {
namespace {

// Errors are ignored on purpose: a file that is not there is the usual case.
void remove_file(const std::filesystem::path& file) {
    std::error_code ec;
    std::filesystem::remove(file, ec);
}

// The name is built from the transfer's own file, so the two curls running at once do not write
// their headers over each other.
std::filesystem::path headers_of(const std::filesystem::path& file) {
    auto name = file.filename();
    name += ".headers";
    return file.parent_path() / name;
}

// As a job's download, but https alone and within a total time. Never continued: each
// fetch starts afresh.
std::vector<std::string> curl_arguments(const std::string& url, const FeedTransfer& transfer, const JobLimits& limits) {
    // The protocol limit covers redirects as well as the first request.
    std::vector<std::string> args = jobs::bounded_curl_arguments(url, "=https", limits, transfer.cap);
    // -f turns an HTTP error into a failed exit, so that an error page is not taken for a body; -D
    // keeps the headers, from which `ended` reads the status, validators and Retry-After.
    args.insert(args.end(),
                {"--max-time", std::to_string(limits.fetch_total_seconds), "-s", "-f", "-D",
                 platform::path_to_utf8(headers_of(transfer.file)), "-o", platform::path_to_utf8(transfer.file)});
    // Conditional: the server answers 304 with nothing when the copy held is current.
    if (!transfer.if_etag.empty()) args.insert(args.end(), {"-H", "If-None-Match: " + transfer.if_etag});
    if (!transfer.if_modified.empty()) args.insert(args.end(), {"-H", "If-Modified-Since: " + transfer.if_modified});
    args.push_back(url);
    return args;
}

void start_transfer(FeedTransfer& transfer, const std::string& url, const JobLimits& limits,
                    const platform::FileLock& lock) {
    // Leftovers go first: poll measures this file and `ended` reads both, so old ones could pass
    // for this answer.
    remove_file(transfer.file);
    remove_file(headers_of(transfer.file));
    // The child is given the lock to hold, because the caller's own lock object goes away when
    // start_feed_fetch returns.
    auto child = platform::Child::start(platform::tools().curl, curl_arguments(url, transfer, limits),
                                        {.output = std::nullopt, .hold = &lock});
    // The child stays empty here, so running() does not count a transfer that never began.
    if (!child) {
        transfer.failure = tool_not_started(platform::tools().curl, child.error());
        return;
    }
    transfer.child = std::move(child).value();
    transfer.started = platform::monotonic_now();
}

// Called once per transfer, after its child is gone. Failure is looked at first, then 304, then
// the body.
void ended(FeedTransfer& transfer, const platform::ExitStatus& status, const JobLimits& limits, bool signature) {
    const auto headers = platform::read_file(headers_of(transfer.file));
    remove_file(headers_of(transfer.file));
    const HttpAnswer answer = read_http_answer(headers ? std::string_view(*headers) : std::string_view());
    // Read before the exit status is looked at, since -f makes a 429 or 503 a failed exit. A
    // negative delay becomes 0.
    if ((answer.status == 429 || answer.status == 503) && answer.retry_after)
        transfer.retry_after = std::max<std::int64_t>(*answer.retry_after, 0);
    if (!status.success) {
        const DownloadBounds bounds{limits.low_speed_seconds, transfer.cap};
        transfer.failure =
            feed_download_failure(download_failure(status, answer, transfer.file.parent_path(), bounds), signature);
        // curl's time-out (28) after the whole time allowed: the total limit, not a stall.
        const auto took = platform::monotonic_now() - transfer.started;
        // The same exit code also ends a stalled transfer, so the time taken decides. With a limit
        // of 60 seconds, code 28 after 61 seconds becomes kTooLong; after 20 seconds the cause set
        // above stays.
        if (status.code == 28u && took >= std::chrono::seconds(limits.fetch_total_seconds))
            transfer.failure =
                Failure{feed_cause::kTooLong, {{"seconds", std::to_string(limits.fetch_total_seconds)}}, status.text};
    } else if (answer.status == 304) {
        // Comes before the body is read, as a 304 brings none and a missing file would otherwise
        // count as a failure.
        transfer.not_modified = true;
    } else if (auto body = platform::read_file(transfer.file); !body) {
        const std::string folder = platform::path_to_utf8(transfer.file.parent_path());
        transfer.failure = Failure{cause::kCannotWrite, {{"folder", folder}}, body.error()};
    } else {
        transfer.body = std::move(body).value();
        transfer.etag = answer.etag;
        transfer.modified = answer.last_modified;
    }
    // Removed whatever the result: a good body is in memory by now.
    remove_file(transfer.file);
}

// Does nothing once the child is gone, so a finished or failed transfer keeps its result however
// often it is polled.
void poll(FeedTransfer& transfer, const JobLimits& limits, bool signature) {
    if (!transfer.child) return;
    // curl checks its size cap only against a length the server announces.
    if (platform::file_size_of(transfer.file).value_or(0) > transfer.cap) {
        // Curl is stopped before its files are removed, so that it does not go on writing to them.
        transfer.child->terminate();
        transfer.child.reset();
        remove_file(transfer.file);
        remove_file(headers_of(transfer.file));
        transfer.failure = feed_download_failure(too_large(transfer.cap), signature);
        return;
    }
    auto polled = transfer.child->poll();
    if (!polled) {
        transfer.child.reset();
        transfer.failure = Failure{cause::kDownloadFailed, {}, polled.error()};
        return;
    }
    // No exit status yet: curl is still running.
    if (!polled->has_value()) return;
    transfer.child.reset();
    ended(transfer, **polled, limits, signature);
}

}  // namespace

// Null while nothing has failed, which does not yet mean the fetch is done. The pointer leads into
// this object and is good only as long as it and its failure stay in place.
const Failure* FeedFetch::failure() const {
    if (feed.failure) return &*feed.failure;
    if (signature.failure) return &*signature.failure;
    return nullptr;
}

// Waiting the longer of the two delays satisfies both answers. If only one transfer was given a
// delay, that one counts.
std::optional<std::int64_t> FeedFetch::retry_after() const {
    if (feed.retry_after && signature.retry_after) return std::max(*feed.retry_after, *signature.retry_after);
    return feed.retry_after ? feed.retry_after : signature.retry_after;
}

FeedFetch start_feed_fetch(const std::string& url, const std::filesystem::path& folder, const JobLimits& limits,
                           const FeedValidators& validators) {
    FeedFetch fetch;
    fetch.feed.if_etag = validators.feed_etag;
    fetch.feed.if_modified = validators.feed_modified;
    fetch.signature.if_etag = validators.signature_etag;
    fetch.signature.if_modified = validators.signature_modified;
    // A copy is kept because tick_feed_fetch needs the limits after this call has returned.
    fetch.limits = limits;
    fetch.feed.file = folder / "catalog.toml";
    fetch.feed.cap = kFeedMaxBytes;
    fetch.signature.file = folder / "catalog.toml.minisig";
    fetch.signature.cap = kSignatureMaxBytes;
    // A failure before any curl starts is put on the feed, where failure() looks first, and is
    // reworded on the way: kOtherWriter becomes kOtherFetch.
    const auto refuse = [&](Failure failure) { fetch.feed.failure = feed_download_failure(std::move(failure), false); };
    if (Status made = platform::create_dirs(folder); !made) {
        refuse({cause::kCannotWrite, {{"folder", platform::path_to_utf8(folder)}}, made.error()});
        return fetch;
    }
    // Both curls hold this lock while they run, even past a launcher that was killed:
    // a fetch never writes over one still running.
    auto lock = platform::FileLock::try_lock(folder / "fetch.lock");
    if (!lock) {
        refuse({cause::kCannotWrite, {{"folder", platform::path_to_utf8(folder)}}, lock.error()});
        return fetch;
    }
    // The lock file could be opened, but another fetch still holds it; the case above is a lock
    // that could not be tried at all.
    if (!*lock) {
        refuse({cause::kOtherWriter, {}, {}});
        return fetch;
    }
    start_transfer(fetch.feed, url, limits, **lock);
    if (!fetch.feed.failure) start_transfer(fetch.signature, url + ".minisig", limits, **lock);
    // A feed without its signature is of no use, so the feed's curl is stopped too. The
    // signature's failure is the one reported.
    if (fetch.signature.failure) cancel_feed_fetch(fetch);
    return fetch;
}

// The reverse does not hold: when the signature fails, the feed's download runs on to its end, and
// a later failure of the feed is then reported first.
bool tick_feed_fetch(FeedFetch& fetch) {
    poll(fetch.feed, fetch.limits, false);
    poll(fetch.signature, fetch.limits, true);
    // A failed feed makes its signature moot.
    if (fetch.feed.failure && fetch.signature.child) cancel_feed_fetch(fetch);
    return !fetch.running();
}

// Sets no failure and leaves a transfer that already ended as it is, so a caller that cancels has
// to remember that it did: failure() may still be null.
void cancel_feed_fetch(FeedFetch& fetch) {
    for (FeedTransfer* transfer : {&fetch.feed, &fetch.signature}) {
        if (!transfer->child) continue;
        transfer->child->terminate();
        transfer->child.reset();
        remove_file(transfer->file);
        remove_file(headers_of(transfer->file));
    }
}

}  // namespace ov
