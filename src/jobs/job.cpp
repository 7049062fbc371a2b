#include "jobs/job.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "i18n/ascii.h"
#include "jobs/safe_names.h"

namespace ov {
namespace {

float seconds_since(platform::Instant since, platform::Instant now) {
    return std::chrono::duration<float>(now - since).count();
}

void fail(Job& job, std::string message) {
    job.outcome = {JobOutcome::State::Failed, std::move(message)};
}

void enter(Job& job, JobStage stage, platform::Instant now) {
    job.stage = stage;
    job.since = now;
}

std::uint64_t saturating_add(std::uint64_t a, double b) {
    const double max = static_cast<double>(std::numeric_limits<std::uint64_t>::max());
    if (!(b > 0)) return a;
    if (b >= max) return std::numeric_limits<std::uint64_t>::max();
    const auto add = static_cast<std::uint64_t>(b);
    return a > std::numeric_limits<std::uint64_t>::max() - add ? std::numeric_limits<std::uint64_t>::max() : a + add;
}

// The installer, archive tool or downloaded program for the file, by its extension.
void start_installer(Job& job) {
    const auto& file = *job.file;
    const std::string ext = lower_extension(file);
    (void)platform::create_dirs(job.dir);
    const auto& tools = platform::tools();
    Result<platform::Child> child = Error{};
    if (ext == "msi") {
        child = platform::Child::start(tools.msiexec,
                                       {"/i", file.string(), "/passive", "INSTALLFOLDER=" + job.dir.string()});
    } else if (ext == "zip") {
        child = platform::Child::start(tools.tar, {"-xf", file.string(), "-C", job.dir.string()});
    } else if (ext == "exe") {
        (void)platform::make_executable(file);
        child = platform::Child::start(file.string(), {});
    } else {
        return;  // nothing to run for other files
    }
    if (!child) return fail(job, child.error());
    job.child = std::move(child).value();
}

// Hashes the next slice of the download; true once the digest is known.
bool hash_slice(Job& job) {
    auto& v = *job.verification;
    if (v.finished) return true;
    v.buffer.resize(kHashSliceBytes);
    v.file.read(v.buffer.data(), static_cast<std::streamsize>(v.buffer.size()));
    v.hash.update(std::string_view(v.buffer.data(), static_cast<size_t>(v.file.gcount())));
    if (v.file.eof()) {
        v.finished = true;
        return true;
    }
    if (!v.file) {
        v.finished = true;  // a read error ends in a mismatch below
    }
    return v.finished;
}

void finish_verification(Job& job, platform::Instant now) {
    const std::string digest = job.verification->hash.finish();
    const bool read_ok = !job.verification->file.bad();
    job.verification.reset();
    if (!read_ok || digest != job.sha256) {
        // A bad file must not be continued or reused by the next try.
        std::error_code ec;
        std::filesystem::remove(*job.file, ec);
        return fail(job, "the download does not match its sha256 checksum; it was deleted and will be "
                         "downloaded again on the next try");
    }
    enter(job, JobStage::Installing, now);
    start_installer(job);
}

}  // namespace

Job Job::make(std::string app_id, JobKind kind, std::string version, std::uint64_t total, std::string url,
              std::filesystem::path dir, std::string sha256, platform::Instant now) {
    Job job;
    job.app_id = std::move(app_id);
    job.kind = kind;
    job.version = std::move(version);
    job.total = total;
    job.url = std::move(url);
    job.dir = std::move(dir);
    job.sha256 = std::move(sha256);
    job.since = now;
    return job;
}

std::string lower_extension(const std::filesystem::path& file) {
    const std::string ext = file.extension().string();
    return ascii_lower(ext.empty() ? ext : ext.substr(1));
}

std::string download_file_name(std::string_view app_id, std::string_view url) {
    std::string_view name = url;
    if (const auto slash = name.rfind('/'); slash != std::string_view::npos) name = name.substr(slash + 1);
    if (const auto query = name.find('?'); query != std::string_view::npos) name = name.substr(0, query);
    std::string file(app_id);
    file += '-';
    file += name;
    return safe_component(file);
}

void start(Job& job, const std::filesystem::path& downloads, platform::Instant now) {
    if (job.kind == JobKind::Uninstall) return enter(job, JobStage::Removing, now);
    if (job.url.empty()) return enter(job, JobStage::Downloading, now);

    // Only web downloads, and code from plain http only with a checksum to hold it to.
    if (!is_web_address(job.url)) return fail(job, "the download address is not an http or https address");
    if (job.sha256.empty() && !is_https_address(job.url))
        return fail(job, "the download comes over plain http and the catalog gives no sha256 for it; "
                         "add the release's sha256 to install it");

    const auto file = downloads / platform::path_from_utf8(download_file_name(job.app_id, job.url));
    (void)platform::create_dirs(downloads);
    if (const auto size = platform::file_size_of(file); size && *size >= job.total) {
        job.done = *size;
        job.file = file;
        return enter(job, JobStage::Verifying, now);
    }
    auto child = platform::Child::start(platform::tools().curl,
                                        {"-L", "-s", "-f", "-C", "-", "-o", file.string(), job.url});
    if (!child) return fail(job, child.error());
    job.child = std::move(child).value();
    job.file = file;
    enter(job, JobStage::Downloading, now);
}

void tick(Job& job, float seconds, platform::Instant now) {
    if (!job.outcome.running()) return;
    const float elapsed = seconds_since(job.since, now);
    switch (job.stage) {
        case JobStage::Waiting:
            return;
        case JobStage::Downloading: {
            if (!job.child) {
                job.done = saturating_add(job.done, static_cast<double>(seconds) * kSimulatedBytesPerSecond);
                if (job.done >= job.total) {
                    job.done = job.total;
                    enter(job, JobStage::Verifying, now);
                }
                return;
            }
            if (job.file) {
                if (const auto size = platform::file_size_of(*job.file)) {
                    job.done = *size;
                    job.total = std::max(job.total, job.done);
                }
            }
            auto polled = job.child->poll();
            if (!polled) return fail(job, polled.error());
            if (!polled->has_value()) return;
            const platform::ExitStatus status = **polled;
            job.child.reset();
            if (!status.success) return fail(job, "download failed (" + status.text + ")");
            job.total = job.done == 0 ? 1 : job.done;
            return enter(job, JobStage::Verifying, now);
        }
        case JobStage::Verifying: {
            if (job.file && !job.sha256.empty()) {
                if (!job.verification) {
                    job.verification = std::make_unique<Verification>();
                    job.verification->file.open(*job.file, std::ios::binary);
                    if (!job.verification->file) job.verification->finished = true;
                }
                if (!hash_slice(job) || elapsed < kVerifySeconds) return;
                return finish_verification(job, now);
            }
            if (elapsed < kVerifySeconds) return;
            enter(job, JobStage::Installing, now);
            if (job.file) start_installer(job);
            return;
        }
        case JobStage::Installing: {
            if (!job.child) {
                if (elapsed >= kSimulatedInstallSeconds) job.outcome.state = JobOutcome::State::Succeeded;
                return;
            }
            auto polled = job.child->poll();
            if (!polled) return fail(job, polled.error());
            if (!polled->has_value()) return;
            const platform::ExitStatus status = **polled;
            job.child.reset();
            if (!status.success) return fail(job, "installer exited (" + status.text + ")");
            job.outcome.state = JobOutcome::State::Succeeded;
            return;
        }
        case JobStage::Removing:
            if (elapsed >= kRemoveSeconds) job.outcome.state = JobOutcome::State::Succeeded;
            return;
    }
}

void cancel(Job& job) {
    if (auto child = std::exchange(job.child, std::nullopt)) child->terminate();
}

float progress(const Job& job) {
    if (job.total == 0) return 0.0f;
    return std::min(1.0f, static_cast<float>(static_cast<double>(job.done) / static_cast<double>(job.total)));
}

}  // namespace ov
