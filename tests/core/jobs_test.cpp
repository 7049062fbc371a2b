// The job pipeline end to end: real curl against a web server on 127.0.0.1, real bsdtar,
// stand-in scripts for the tools Linux lacks, real files, and a clock the tests move.

#include "jobs/job.h"

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "catalog/catalog.h"
#include "engine/actions.h"
#include "engine/frame_steps.h"
#include "engine/job_queue.h"
#include "engine/launcher_app.h"
#include "i18n/translate.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "platform/menu.h"
#include "platform/process.h"
#include "platform/text.h"
#include "store/installed.h"
#include "store/values.h"
#include "support/http_server.h"
#include "support/stand_in.h"
#include "support/temp_dir.h"
#include "support/tls.h"

namespace ov {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using test::HttpServer;
using test::ScopedEnv;
using test::StandIns;
using test::TempDir;

// The same frame length as kFrameSeconds, once as a duration for the fake clock and once as
// seconds for tick. The two must be changed together.
constexpr auto kFrame = 50ms;
constexpr float kFrameSeconds = 0.05f;
constexpr std::uint64_t kMiB = 1024 * 1024;
// Bound on the real time a test waits for child processes.
constexpr auto kPatience = 30s;

// Bytes that differ from position to position, so that a misplaced resume shows.
std::string pattern(std::size_t size) {
    std::string bytes(size, '\0');
    // The first term alone repeats every 256 bytes, which would hide a shift by a round number of
    // kilobytes. The second term breaks that: byte 0 is 0, byte 256 is 1 and byte 65536 is 5.
    for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 7 + i / 251) & 0xff);
    return bytes;
}

std::string sha256_hex(std::string_view bytes) {
    platform::Sha256 hash;
    hash.update(bytes);
    return hash.finish();
}

// A file that cannot be read gives a marker text instead of an error, so a comparison with the
// expected content fails and shows the reason.
std::string read(const fs::path& file) {
    auto text = platform::read_file(file);
    return text ? std::move(text).value() : std::string("<missing>");
}

// Creates the parent folders as well. A failed ASSERT leaves this helper only; the calling test
// goes on and is marked as failed.
void write(const fs::path& file, std::string_view bytes) {
    fs::create_directories(file.parent_path());
    ASSERT_TRUE(platform::write_file(file, bytes).ok()) << file;
}

// A file that does not exist counts as 0 bytes, the same as an empty one. Tests that care about
// the difference check for existence separately.
std::uint64_t size_of(const fs::path& file) { return platform::file_size_of(file).value_or(0); }

// A zip archive made by bsdtar from a small folder: readme.txt and bin/tern.
std::string make_zip(const fs::path& work) {
    const fs::path src = work / "zip-src";
    write(src / "readme.txt", "hello from tern\n");
    write(src / "bin" / "tern", "#!/bin/sh\n");
    EXPECT_TRUE(platform::make_executable(src / "bin" / "tern"));
    const fs::path zip = work / "made.zip";
    // With -a bsdtar takes the format from the archive's suffix, so the name made.zip is what
    // makes this a zip. The entries are named one by one and therefore carry no "./" in front.
    auto child = platform::Child::start("bsdtar", {"-a", "-cf", zip.string(), "-C", src.string(), "readme.txt", "bin"});
    EXPECT_TRUE(child.ok()) << child.error();
    if (!child) return {};
    auto status = child->wait();
    EXPECT_TRUE(status.ok() && status->success);
    return read(zip);
}

// A zip archive made by bsdtar from `files` (relative path, content), in its own folder of `work`.
std::string zip_of(const fs::path& work, const std::string& name,
                   const std::vector<std::pair<std::string, std::string>>& files) {
    // Each archive gets a source folder of its own, since the whole folder is packed and files of
    // another archive would slip in.
    const fs::path src = work / ("zip-" + name);
    for (const auto& [path, content] : files) write(src / path, content);
    const fs::path zip = work / (name + ".zip");
    // Packing "." makes the stored names begin with "./", which is the form the archive listings
    // in later tests expect.
    auto child = platform::Child::start("bsdtar", {"-a", "-cf", zip.string(), "-C", src.string(), "."});
    EXPECT_TRUE(child.ok()) << child.error();
    if (!child) return {};
    auto status = child->wait();
    EXPECT_TRUE(status.ok() && status->success);
    return read(zip);
}

// A zip (zip64) holding one stored file `name` whose headers claim `size` bytes and
// that holds none: what a listing sees of an archive too large to unpack.
std::string zip64_claiming(const std::string& name, std::uint64_t size) {
    std::string out;
    // Appends a number with its lowest byte first, the byte order of zip files: 0x04034b50 in four
    // bytes becomes 50 4b 03 04, the letters PK followed by 3 and 4.
    const auto le = [&out](std::uint64_t value, int bytes) {
        for (int i = 0; i < bytes; ++i) out += static_cast<char>((value >> (8 * i)) & 0xff);
    };
    const auto n = static_cast<std::uint64_t>(name.size());
    // Local header, sizes in its zip64 field.
    le(0x04034b50, 4), le(45, 2), le(0, 2), le(0, 2), le(0, 4), le(0, 4), le(0xFFFFFFFF, 4), le(0xFFFFFFFF, 4);
    // The 20 bytes of extra data are a 4-byte header and two 8-byte sizes. The unpacked size is
    // the claimed one and the packed size is 0, as no data follows. The 32-bit size fields before
    // them hold 0xFFFFFFFF, which sends a reader to this field.
    le(n, 2), le(20, 2), out += name, le(1, 2), le(16, 2), le(size, 8), le(0, 8);
    // Taken before the first directory byte is written, because the end records must give the
    // directory's exact offset.
    const std::uint64_t directory_at = out.size();
    // Central directory entry: a Unix regular file, rw-r--r--.
    le(0x02014b50, 4), le((3 << 8) | 45, 2), le(45, 2), le(0, 2), le(0, 2), le(0, 4), le(0, 4);
    // The extra data here is 28 bytes: a 4-byte header and three 8-byte values, namely the
    // unpacked size, the packed size and the offset of the local header, which is 0.
    le(0xFFFFFFFF, 4), le(0xFFFFFFFF, 4), le(n, 2), le(28, 2), le(0, 2), le(0, 2), le(0, 2);
    // The Unix mode sits in the upper 16 bits of the external attributes. That is where a listing
    // finds out that the entry is a regular file.
    le(std::uint64_t{0100644} << 16, 4), le(0xFFFFFFFF, 4), out += name;
    le(1, 2), le(24, 2), le(size, 8), le(0, 8), le(0, 8);
    // Both numbers are read here, between the directory and the end records, since every byte
    // appended from now on would falsify them.
    const std::uint64_t directory_size = out.size() - directory_at;
    const std::uint64_t end_at = out.size();
    // Zip64 end of directory, its locator, and the classic end record.
    le(0x06064b50, 4), le(44, 8), le(45, 2), le(45, 2), le(0, 4), le(0, 4), le(1, 8), le(1, 8);
    le(directory_size, 8), le(directory_at, 8);
    // The locator is how a reader gets from the end of the file to the zip64 record: it carries
    // that record's offset, `end_at`.
    le(0x07064b50, 4), le(0, 4), le(end_at, 8), le(1, 4);
    // The directory's size fits in the classic record, but its offset is given as 0xFFFFFFFF so
    // that readers go through the locator.
    le(0x06054b50, 4), le(0, 2), le(0, 2), le(1, 2), le(1, 2), le(directory_size, 4), le(0xFFFFFFFF, 4), le(0, 2);
    return out;
}

// Runs a program to its end; true when it succeeded.
bool run(const std::string& program, const std::vector<std::string>& args) {
    // A program that cannot be started and one that ends with an error both come out as false.
    auto child = platform::Child::start(program, args);
    if (!child) return false;
    auto status = child->wait();
    return status.ok() && status->success;
}

// Keeps the entries of a folder from being deleted for the life of the object: write
// permission taken away, or, for root (whom permissions do not stop), the immutable
// attribute. ok() is false when neither holds on this system.
class Protected {
public:
    // Tries the gentle way first and tests whether it worked, because removing write permission
    // succeeds for root without stopping root. Only then is chattr used, and its effect is tested
    // in the same way. If neither helps, `dir_` is emptied, which makes ok() false and the
    // destructor do nothing.
    explicit Protected(fs::path dir) : dir_(std::move(dir)) {
        const auto writable = fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write;
        fs::permissions(dir_, writable, fs::perm_options::remove);
        if (blocked()) return;
        if (run("chattr", {"+i", dir_.string()}) && blocked()) {
            immutable_ = true;
            return;
        }
        dir_.clear();
    }
    ~Protected() {
        if (dir_.empty()) return;
        // The immutable attribute has to go first: while it is set, the permissions of the folder
        // cannot be changed.
        if (immutable_) (void)run("chattr", {"-i", dir_.string()});
        // The overload with an error code is used because an exception must not leave a
        // destructor.
        std::error_code ec;
        fs::permissions(dir_, fs::perms::owner_all, fs::perm_options::add, ec);
    }
    Protected(const Protected&) = delete;
    Protected& operator=(const Protected&) = delete;

    bool ok() const { return !dir_.empty(); }

private:
    // Whether a new entry is refused: a folder that refuses one refuses deletions too.
    bool blocked() const {
        // Asks the file system by trying instead of reading permission bits, which say nothing
        // about root or about the attribute. A probe that could be written is removed again, so
        // the folder is left as it was.
        const fs::path probe = dir_ / "probe";
        if (!platform::write_file(probe, "").ok()) return true;
        fs::remove(probe);
        return false;
    }

    fs::path dir_;
    bool immutable_ = false;
};

// A monotonic and a wall clock that move only when the test says so.
struct FakeClock {
    // Held through shared pointers so that the clock handed to the application and the test look
    // at the same numbers, and a change by the test is seen at once by the code that reads the
    // clock.
    std::shared_ptr<platform::Instant> mono = std::make_shared<platform::Instant>(platform::Instant{} + 1h);
    std::shared_ptr<std::int64_t> wall = std::make_shared<std::int64_t>(1'780'000'000);

    // The two functions keep their own shared pointers, so the returned clock stays valid even
    // after this object is gone.
    platform::Clock clock() const {
        return {[m = mono] { return *m; }, [w = wall] { return *w; }};
    }
    // Moves the monotonic time only. The wall clock stands still unless a test changes it, which
    // lets records be compared with an exact time.
    void advance(std::chrono::nanoseconds d) const { *mono += d; }
};

// ---- A single job: start and tick --------------------------------------------

class JobRun : public ::testing::Test {
protected:
    // The jobs here belong to the app id "tern", and that is why downloaded files are called
    // "tern-" followed by the last part of the address.
    Job make(std::string url, std::uint64_t total, std::string sha256 = {}, JobKind kind = JobKind::Install) {
        return Job::make("tern", kind, "1.2.0", total, std::move(url), dir, std::move(sha256), now);
    }

    // Ticks the job a frame (50 ms of fake time) at a time until `until` holds. A running
    // child lives in real time, so frames with one also wait a moment; the wait is bounded.
    template <class Until>
    bool run_until(Job& job, Until until) {
        // The limit is measured on the real clock. The fake one jumps ahead 50 ms in each round
        // and would run out long before a real child process had done anything.
        const auto deadline = std::chrono::steady_clock::now() + kPatience;
        while (!until(job)) {
            // A job that ends before `until` holds can no longer reach it, so the wait stops with
            // false at once. `until` is checked first, which lets a condition about the ended job
            // itself succeed.
            if (!job.outcome.running() || std::chrono::steady_clock::now() > deadline) return false;
            // Without the pause the loop would spend thousands of fake frames while curl is still
            // starting.
            if (job.child) std::this_thread::sleep_for(2ms);
            now += kFrame;
            jobs::tick(job, kFrameSeconds, now);
        }
        return true;
    }
    bool run_to_stage(Job& job, JobStage stage) {
        return run_until(job, [stage](const Job& j) { return j.stage == stage; });
    }
    // True says that the job has ended, not that it went well; the tests look at the outcome's
    // state afterwards.
    bool finish(Job& job) {
        return run_until(job, [](const Job& j) { return !j.outcome.running(); });
    }
    // Moves the fake clock and ticks once.
    void tick_after(Job& job, std::chrono::milliseconds d) {
        now += d;
        jobs::tick(job, kFrameSeconds, now);
    }

    // Members are initialised in the order they are declared, so the temporary folder must stand
    // before the paths built from it.
    TempDir tmp;
    HttpServer server;
    fs::path downloads = tmp / "downloads";
    fs::path dir = tmp / "apps" / "Tern";
    platform::Instant now = platform::Instant{} + 1h;
};

TEST_F(JobRun, DownloadProgressFollowsTheFileAndRaisesTotal) {
    ASSERT_TRUE(server.ok());
    const std::string body = pattern(256 * 1024);
    server.put("/dl/tern.bin", body);
    // The server stops after 64 KiB of the 256 KiB, which holds the download at a known point
    // while the checks run.
    server.hold_after(64 * 1024);
    // The job is told 100 KiB, less than the real size, so that the file outgrows its announced
    // total later on.
    Job job = make(server.url("/dl/tern.bin"), 100 * 1024, sha256_hex(body));

    jobs::start(job, downloads, now);
    ASSERT_TRUE(job.outcome.running()) << job.outcome.text();
    EXPECT_EQ(job.stage, JobStage::Downloading);
    EXPECT_TRUE(job.child);
    EXPECT_EQ(job.file, downloads / "tern-tern.bin");

    // Part of the file has arrived: progress shows it against the expected size.
    ASSERT_TRUE(run_until(job, [](const Job& j) { return j.done > 0; }));
    EXPECT_EQ(job.stage, JobStage::Downloading);
    EXPECT_LE(job.done, 64u * 1024);
    // While less has arrived than was announced, the announced total stays.
    EXPECT_EQ(job.total, 100u * 1024);
    EXPECT_GT(jobs::progress(job), 0.0f);
    EXPECT_LT(jobs::progress(job), 1.0f);

    // The file grows past the expected size: the total follows, progress stays at most 1.
    server.hold_after(192 * 1024);
    // Past 100 KiB the file is larger than announced. The total is raised to what has arrived, so
    // the quotient is exactly 1 and does not exceed it.
    ASSERT_TRUE(run_until(job, [](const Job& j) { return j.done >= 150 * 1024; }));
    EXPECT_EQ(job.stage, JobStage::Downloading);
    EXPECT_EQ(job.total, job.done);
    EXPECT_EQ(jobs::progress(job), 1.0f);

    server.release();
    // The download may end only now, after the server is released. The child is gone by then and
    // both numbers show the real size.
    ASSERT_TRUE(run_to_stage(job, JobStage::Verifying)) << job.outcome.text();
    EXPECT_FALSE(job.child);
    EXPECT_EQ(job.done, body.size());
    EXPECT_EQ(job.total, body.size());
    EXPECT_EQ(read(downloads / "tern-tern.bin"), body);
}

TEST_F(JobRun, CurlGetsExactlyItsArguments) {
    // A stand-in curl that writes nothing and succeeds: the job still goes on, with a
    // total of 1, and the missing file is no zip archive, leaving nothing behind.
    StandIns tools(tmp.path());
    tools.add("curl");
    // The query belongs to the address but not to the file: curl gets it unchanged, while the file
    // is called tern-tern-1.2.0.zip.
    const std::string url = "https://downloads.example/v1/tern-1.2.0.zip?sig=abc";
    Job job = make(url, 5 * kMiB);

    jobs::start(job, downloads, now);
    ASSERT_TRUE(job.outcome.running()) << job.outcome.text();
    ASSERT_TRUE(finish(job));
    const fs::path file = downloads / "tern-tern-1.2.0.zip";
    // 5 MiB declared: the cap is 5 MiB + 256 MiB. No sha256: https alone, redirects included.
    EXPECT_EQ(tools.args_of("curl"), (std::vector<std::string>{"-q",
                                                               "-g",
                                                               "-L",
                                                               "--max-redirs",
                                                               "10",
                                                               "--proto",
                                                               "=https",
                                                               "--proto-redir",
                                                               "=https",
                                                               "--connect-timeout",
                                                               "30",
                                                               "--speed-limit",
                                                               "1024",
                                                               "--speed-time",
                                                               "30",
                                                               "--max-filesize",
                                                               std::to_string(261 * kMiB),
                                                               "-s",
                                                               "-f",
                                                               "-D",
                                                               headers_file(file).string(),
                                                               "-C",
                                                               "-",
                                                               "-o",
                                                               file.string(),
                                                               url}));
    EXPECT_TRUE(fs::is_directory(downloads));
    EXPECT_EQ(job.total, 1u);
    EXPECT_EQ(job.outcome.state, JobOutcome::State::Failed);
    EXPECT_EQ(job.outcome.text(),
              "the download is not a zip archive, though its name ends in .zip; it was deleted. Check the release in "
              "the catalog");
    // The failure comes before anything is unpacked, so neither the app's folder nor the staging
    // folder beside it has been made.
    EXPECT_FALSE(fs::exists(dir));
    EXPECT_FALSE(fs::exists(staging_folder(dir)));
}

TEST_F(JobRun, CompleteDownloadSkipsCurl) {
    ASSERT_TRUE(server.ok());
    const std::string body = pattern(3000);
    server.put("/dl/tern.bin", body);
    // Exactly the expected size, or more.
    for (const std::uint64_t total : {std::uint64_t{3000}, std::uint64_t{1000}}) {
        SCOPED_TRACE(total);
        // Written again in each round, so both totals start from the same complete file of 3000
        // bytes.
        write(downloads / "tern-tern.bin", body);
        Job job = make(server.url("/dl/tern.bin"), total, sha256_hex(body));
        // A kept file that reaches the expected size makes start go straight to the checksum. The
        // stage begins at `now`, which the pause of that stage is measured from.
        jobs::start(job, downloads, now);
        EXPECT_EQ(job.stage, JobStage::Verifying);
        EXPECT_EQ(job.since, now);
        EXPECT_FALSE(job.child);
        EXPECT_EQ(job.done, body.size());
        EXPECT_EQ(job.file, downloads / "tern-tern.bin");
    }
    // No tick runs in this test, so the empty list speaks for start alone.
    EXPECT_TRUE(server.requests().empty());
}

TEST_F(JobRun, KeptPartThatDoesNotMatchIsContinued) {
    // A cancel left the first part: its checksum does not match, so curl asks for the rest.
    ASSERT_TRUE(server.ok());
    const std::string body = pattern(100 * 1024);
    server.put("/dl/tern.bin", body);
    // 30 KiB of a 100 KiB file, far below the announced 1 MiB. With a checksum at hand the file is
    // still checked first, since the announced size is an estimate and cannot tell a part from the
    // whole.
    write(downloads / "tern-tern.bin", body.substr(0, 30 * 1024));
    Job job = make(server.url("/dl/tern.bin"), kMiB, sha256_hex(body));

    jobs::start(job, downloads, now);
    EXPECT_EQ(job.stage, JobStage::Verifying);
    EXPECT_FALSE(job.child);
    // On the way to Installing the job goes from Verifying back to Downloading for the rest, and
    // then through Verifying again with the complete file.
    ASSERT_TRUE(run_to_stage(job, JobStage::Installing)) << job.outcome.text();
    ASSERT_EQ(server.requests().size(), 1u);
    // 30 × 1024 is 30720, the first byte that is still needed.
    EXPECT_EQ(server.requests()[0].range, "bytes=30720-");
    // The announced 1 MiB is replaced by the real size once the file is complete.
    EXPECT_EQ(job.total, body.size());
    EXPECT_EQ(read(downloads / "tern-tern.bin"), body);
    EXPECT_FALSE(fs::exists(headers_file(downloads / "tern-tern.bin")));
}

TEST_F(JobRun, ServerErrorsSayWhatTheServerAnsweredInBothLanguages) {
    ASSERT_TRUE(server.ok());
    // The advice depends on the status: the 4xx answers point to the address in the catalog, while
    // 500 suggests trying later. 418 is given without a reason phrase, so the message holds the
    // bare number.
    const struct {
        int status;
        std::string english;
        std::string spanish;
    } cases[] = {
        {404, "the server answered 404 Not Found; check the release's download address in the catalog (exit code: 22)",
         "el servidor respondió 404 Not Found; revisa la dirección de descarga de la versión en el catálogo "
         "(código de salida: 22)"},
        {500, "the server answered 500 Internal Server Error; try again later (exit code: 22)",
         "el servidor respondió 500 Internal Server Error; vuelve a intentarlo más tarde (código de salida: 22)"},
        {403, "the server answered 403 Forbidden; check the release's download address in the catalog (exit code: 22)",
         "el servidor respondió 403 Forbidden; revisa la dirección de descarga de la versión en el catálogo "
         "(código de salida: 22)"},
        {418, "the server answered 418; check the release's download address in the catalog (exit code: 22)",
         "el servidor respondió 418; revisa la dirección de descarga de la versión en el catálogo (código de salida: "
         "22)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.status);
        server.set_missing_status(c.status);
        // A plain http address is accepted only along with a sha256, so a well-formed digest is
        // needed for the job to get as far as asking the server.
        Job job = make(server.url("/dl/missing.zip"), kMiB, std::string(64, 'a'));
        jobs::start(job, downloads, now);
        ASSERT_TRUE(finish(job));
        EXPECT_EQ(job.outcome.state, JobOutcome::State::Failed);
        EXPECT_EQ(job.outcome.text(false), c.english);
        EXPECT_EQ(job.outcome.text(true), c.spanish);
        EXPECT_FALSE(job.child);
        // The stage stays where the job failed; the outcome alone tells that it has ended.
        EXPECT_EQ(job.stage, JobStage::Downloading);
        EXPECT_FALSE(fs::exists(headers_file(downloads / "tern-missing.zip")));
    }
}

TEST_F(JobRun, ConnectionFailuresAndUnwritableDownloadsSayWhatToDo) {
    ASSERT_TRUE(server.ok());
    // A port nobody listens on: the server cannot be reached.
    Job refused = make("http://127.0.0.1:9/tern.zip", kMiB, std::string(64, 'a'));
    jobs::start(refused, downloads, now);
    // curl itself runs here and ends with code 7, its code for a failed connection.
    ASSERT_TRUE(finish(refused));
    EXPECT_EQ(refused.outcome.text(),
              "the server could not be reached; check the connection and try again (exit code: 7)");

    // The downloads folder cannot be made (a file is in the way): no curl starts.
    const fs::path blocked = tmp / "blocked";
    // A plain file where a parent folder would have to be makes it impossible to create the
    // downloads folder, for root as well, which a folder without write permission would not.
    write(blocked, "not a folder");
    StandIns tools(tmp.path());
    tools.add("curl");
    Job unwritable = make(server.url("/dl/tern.zip"), kMiB, sha256_hex("zip"));
    jobs::start(unwritable, blocked / "downloads", now);
    EXPECT_EQ(unwritable.outcome.state, JobOutcome::State::Failed);
    // Only the beginning is compared, because the text in the parentheses comes from the system.
    EXPECT_TRUE(unwritable.outcome.text().starts_with("cannot write to " + (blocked / "downloads").string() +
                                                      "; free some space or check its permissions, then try again ("))
        << unwritable.outcome.text();
    EXPECT_TRUE(
        unwritable.outcome.text(true).starts_with("no se puede escribir en " + (blocked / "downloads").string() +
                                                  "; libera espacio o revisa sus permisos y vuelve a intentarlo ("))
        << unwritable.outcome.text(true);
    // No recorded arguments means that curl was not started, so the folder problem is found before
    // the download begins.
    EXPECT_FALSE(tools.args_of("curl"));
}

TEST_F(JobRun, UnsafeAddressesAreRefusedBeforeCurlStarts) {
    StandIns tools(tmp.path());
    tools.add("curl");
    const std::string digest = std::string(64, 'a');
    // The first two rows are web addresses that lack the checksum plain http needs, and the scheme
    // is recognised in capitals too. The other rows are refused for their scheme, whether or not a
    // digest is given.
    const struct {
        std::string url;
        std::string sha256;
        std::string message_part;
    } cases[] = {
        {"http://127.0.0.1:9/tern.zip", "", "sha256"},
        {"HTTP://downloads.example/tern.exe", "", "sha256"},
        {"file:///etc/passwd", digest, "not an http or https address"},
        {"ftp://downloads.example/tern.zip", digest, "not an http or https address"},
        {"/usr/bin/true", digest, "not an http or https address"},
        {"javascript:alert(1)", "", "not an http or https address"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        Job job = make(c.url, kMiB, c.sha256);
        jobs::start(job, downloads, now);
        EXPECT_EQ(job.outcome.state, JobOutcome::State::Failed);
        EXPECT_NE(job.outcome.text().find(c.message_part), std::string::npos) << job.outcome.text();
        EXPECT_FALSE(job.child);
        // The file name has not even been chosen: the address is checked first.
        EXPECT_FALSE(job.file);
    }
    EXPECT_FALSE(tools.args_of("curl"));
    // The refusal leaves no trace on the disk either, not even an empty downloads folder.
    EXPECT_FALSE(fs::exists(downloads));
}

TEST(DownloadCap, FourTimesTheDeclaredSizeOrQuarterGigabyteMore) {
    const JobLimits limits;
    // The larger of two numbers wins. At 85 MiB that is 85 + 256 = 341 against 4 × 85 = 340; at 86
    // MiB it is 4 × 86 = 344 against 342. Where four times the size no longer fits in 64 bits, as
    // for 2 to the power of 62, the cap is the largest number and does not wrap around to a tiny
    // one.
    const struct {
        std::uint64_t declared;
        std::uint64_t cap;
    } cases[] = {
        {0, 256 * kMiB},
        {kMiB, 257 * kMiB},
        {85 * kMiB, 341 * kMiB},
        {86 * kMiB, 344 * kMiB},
        {std::uint64_t{1} << 62, std::numeric_limits<std::uint64_t>::max()},
        {std::numeric_limits<std::uint64_t>::max(), std::numeric_limits<std::uint64_t>::max()},
    };
    for (const auto& c : cases) EXPECT_EQ(jobs::size_cap(c.declared, limits), c.cap) << c.declared;
}

TEST_F(JobRun, ReleasesWithAChecksumAllowHttpAndHttpsOnly) {
    StandIns tools(tmp.path());
    tools.add("curl");
    Job job = make("http://downloads.example/tern.bin", kMiB, std::string(64, 'a'));
    jobs::start(job, downloads, now);
    ASSERT_TRUE(finish(job));
    const auto args = tools.args_of("curl");
    ASSERT_TRUE(args);
    for (const std::string option : {"--proto", "--proto-redir"}) {
        // Finds the option and then looks at the argument after it, so the check does not depend
        // on where in the list the pair stands. The assertion on `end` must come first, or the
        // step to the next element would leave the list.
        const auto it = std::find(args->begin(), args->end(), option);
        ASSERT_NE(it, args->end()) << option;
        EXPECT_EQ(*std::next(it), "=http,https") << option;
    }
    // curl heeds -q, which keeps it from reading a user's configuration file, only when it is the
    // first argument.
    EXPECT_EQ(args->front(), "-q");
}

TEST_F(JobRun, GlobbingAddressIsFetchedOnceAsWritten) {
    ASSERT_TRUE(server.ok());
    const std::string body = pattern(2000);
    // To curl's own pattern matching this address means three requests for good.bin, one for each
    // empty choice in the braces. The second file is there to be fetched if the braces were
    // expanded.
    server.put("/dl/good{,,}.bin", body);
    server.put("/dl/good.bin", "other");
    Job job = make(server.url("/dl/good{,,}.bin"), kMiB, sha256_hex(body));
    jobs::start(job, downloads, now);
    ASSERT_TRUE(finish(job)) << job.outcome.text();
    const auto seen = server.requests();
    // A single request with the braces intact proves that the address went out as written.
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].path, "/dl/good{,,}.bin");
    EXPECT_EQ(job.outcome.state, JobOutcome::State::Succeeded) << job.outcome.text();
}

TEST_F(JobRun, EndlessOversizedAndDrippingResponsesFailInSeconds) {
    ASSERT_TRUE(server.ok());
    server.endless("/dl/endless.bin");
    server.drip("/dl/drip.bin");
    server.put("/dl/big.bin", pattern(300 * 1024));
    const struct {
        std::string path;
        std::string english;
        std::string spanish;
        bool kept;  // the part stays for the next try
    } cases[] = {
        // No length announced: the job's own watch stops curl at the cap.
        {"/dl/endless.bin",
         "the download grew past 256 KB, far beyond the size the catalog gives; it was deleted. Check the release in "
         "the catalog",
         "la descarga superó 256 KB, mucho más que el tamaño que indica el catálogo; se eliminó. Revisa la versión en "
         "el catálogo",
         false},
        // A length past the cap: curl refuses it at once.
        {"/dl/big.bin",
         "the download grew past 256 KB, far beyond the size the catalog gives; it was deleted. Check the release in "
         "the catalog (exit code: 63)",
         "la descarga superó 256 KB, mucho más que el tamaño que indica el catálogo; se eliminó. Revisa la versión en "
         "el catálogo (código de salida: 63)",
         false},
        {"/dl/drip.bin", "the download nearly stopped for 2 seconds; try again later to continue it (exit code: 28)",
         "la descarga casi se detuvo durante 2 segundos; vuelve a intentarlo más tarde para continuarla "
         "(código de salida: 28)",
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        // The 64 KiB announced here are what the cap is computed from; none of the three answers
        // matches them.
        Job job = make(server.url(c.path), 64 * 1024, std::string(64, 'a'));
        job.limits.low_speed_seconds = 2;
        // With no slack only the factor of four is left: 4 × 64 KiB = 256 KiB, the figure in the
        // messages. The default slack would let hundreds of megabytes through before the job
        // failed.
        job.limits.size_slack = 0;  // the cap: 4 × 64 KiB
        jobs::start(job, downloads, now);
        ASSERT_TRUE(finish(job));
        EXPECT_EQ(job.outcome.state, JobOutcome::State::Failed);
        // The message of the endless answer has no exit code because the job ended curl itself.
        // The other two carry curl's own codes: 63 for a file over the allowed size and 28 for a
        // transfer that was too slow.
        EXPECT_EQ(job.outcome.text(false), c.english);
        EXPECT_EQ(job.outcome.text(true), c.spanish);
        EXPECT_FALSE(job.child);
        const fs::path file = downloads / ("tern-" + fs::path(c.path).filename().string());
        // An oversized part is worthless and goes, while a slow one is a correct beginning that
        // the next try can continue.
        EXPECT_EQ(fs::exists(file), c.kept);
        EXPECT_LE(size_of(file), 256u * 1024);
    }
}

// A release that gives its exact size in bytes is capped at exactly that size: one byte
// more, announced or not, fails at once; the exact size itself passes.
TEST_F(JobRun, AnExactSizeIsTheCap) {
    ASSERT_TRUE(server.ok());
    constexpr std::uint64_t kSize = 64 * 1024;
    server.put("/dl/one-more.bin", pattern(kSize + 1));
    server.endless("/dl/endless.bin");
    server.put("/dl/exact.bin", pattern(kSize));
    for (const char* path : {"/dl/one-more.bin", "/dl/endless.bin"}) {
        SCOPED_TRACE(path);
        Job job = make(server.url(path), kSize, std::string(64, 'a'));
        // Without this flag the size counts as an estimate and the cap would be 64 KiB plus the
        // slack, which is what the last check of this test looks at.
        job.exact_size = true;
        EXPECT_EQ(jobs::download_cap(job), kSize);
        jobs::start(job, downloads, now);
        ASSERT_TRUE(finish(job));
        EXPECT_EQ(job.outcome.state, JobOutcome::State::Failed);
        // Only the beginning is compared: the two answers fail in different ways, one refused by
        // curl with an exit code and the other stopped by the job.
        EXPECT_TRUE(job.outcome.text(false).starts_with("the download grew past 64 KB")) << job.outcome.text(false);
        EXPECT_FALSE(fs::exists(downloads / ("tern-" + fs::path(path).filename().string())));
    }
    Job job = make(server.url("/dl/exact.bin"), kSize, std::string(64, 'a'));
    job.exact_size = true;
    jobs::start(job, downloads, now);
    ASSERT_TRUE(finish(job));
    // Downloaded whole; only the (made-up) checksum fails it.
    EXPECT_FALSE(job.outcome.text(false).starts_with("the download grew past")) << job.outcome.text(false);
    // Without an exact size the estimate's cap stays loose.
    Job loose = make(server.url("/dl/exact.bin"), kSize);
    EXPECT_GT(jobs::download_cap(loose), kSize);
}

// An https server with a certificate of the test's own, trusted by curl in this test only.
class HttpsJobRun : public JobRun {
protected:
    // The order of these members matters: the certificate is written into the fixture's temporary
    // folder, the server is started with it, and curl is told to trust it. If the certificate
    // could not be made the other two are left empty, so a test must check `tls` and `secure`
    // before it uses them.
    std::optional<test::TlsFiles> tls = test::make_self_signed(tmp.path());
    std::unique_ptr<HttpServer> secure = tls ? std::make_unique<HttpServer>(*tls) : nullptr;
    ScopedEnv trust{"CURL_CA_BUNDLE", tls ? tls->cert.c_str() : nullptr};
};

// Answer headers past curl's limit end the transfer for that cause, not as an interruption.
TEST_F(JobRun, OversizedAnswerHeadersHaveTheirOwnCause) {
    ASSERT_TRUE(server.ok());
    server.big_headers("/dl/headers.bin");
    Job job = make(server.url("/dl/headers.bin"), kMiB, std::string(64, 'a'));
    jobs::start(job, downloads, now);
    ASSERT_TRUE(finish(job));
    // Exit code 56 means that receiving failed, which also covers a broken connection, so the
    // message must come from more than the code alone.
    EXPECT_EQ(job.outcome.text(false),
              "the server's answer had headers too large to accept; check the download address in the catalog "
              "(exit code: 56)");
}

// A server that sends just enough to pass curl's stall rule still ends the job once its
// average over the slow window stays under the limit; the part is kept to continue.
TEST_F(JobRun, ADownloadSlowerThanTheLimitOverTheWindowFails) {
    ASSERT_TRUE(server.ok());
    server.drip("/dl/drip.bin");
    Job job = make(server.url("/dl/drip.bin"), 64 * 1024, std::string(64, 'a'));
    // One byte per second over an hour practically switches curl's own rule off. What ends this
    // download is the job's rule of 1024 bytes per second over 2 seconds.
    job.limits.low_speed_bytes = 1;
    job.limits.low_speed_seconds = 3600;
    job.limits.slow_rate_bytes = 1024;
    job.limits.slow_window_seconds = 2;
    jobs::start(job, downloads, now);
    ASSERT_TRUE(finish(job));
    // There is no exit code in the text, because the job decided this and not curl.
    EXPECT_EQ(job.outcome.text(false),
              "the download stayed slower than 1 KB per second for 2 seconds; try again later to continue it");
    EXPECT_EQ(job.outcome.text(true),
              "la descarga fue más lenta que 1 KB por segundo durante 2 segundos; vuelve a "
              "intentarlo más tarde para continuarla");
    EXPECT_FALSE(job.child);
    // The lock that marks a file as being written must go with the failed job, or the next try
    // would take the download for one still running.
    EXPECT_FALSE(fs::exists(writer_lock_file(downloads / "tern-drip.bin")));
}

TEST_F(HttpsJobRun, RedirectsKeepToTheProtocolsTheReleaseAllows) {
    ASSERT_TRUE(tls) << "openssl could not make a certificate";
    ASSERT_TRUE(secure && secure->ok());
    ASSERT_TRUE(server.ok());
    const std::string body = pattern(4000);
    server.put("/dl/plain.bin", body);
    secure->put("/dl/secure.bin", body);
    secure->redirect("/to-http.bin", server.url("/dl/plain.bin"));
    secure->redirect("/to-ftp.bin", "ftp://127.0.0.1:9/plain.bin");
    secure->redirect("/to-https.bin", secure->url("/dl/secure.bin"));
    server.redirect("/http-to-ftp.bin", "ftp://127.0.0.1:9/plain.bin");
    server.redirect("/http-to-http.bin", server.url("/dl/plain.bin"));
    // Each says what was refused and why.
    const std::string refused =
        "the download address redirects to an address that is not https, which a release without a sha256 may not "
        "use; check the download address in the catalog (exit code: 1)";
    const std::string not_web =
        "the download address redirects to an address that is neither http nor https; check the download address "
        "in the catalog (exit code: 1)";
    // Three things decide: the scheme of the first address, the scheme it redirects to, and
    // whether a checksum is given. The first and the last row use the same redirect from https to
    // http; it is refused without a sha256 and followed with one.
    const struct {
        std::string url;
        std::string sha256;
        std::string failure;  // empty: downloaded
    } cases[] = {
        {secure->url("/to-http.bin"), "", refused},
        {secure->url("/to-ftp.bin"), "", refused},
        {secure->url("/to-https.bin"), "", ""},
        {server.url("/http-to-ftp.bin"), sha256_hex(body), not_web},
        {server.url("/http-to-http.bin"), sha256_hex(body), ""},
        {secure->url("/to-http.bin"), sha256_hex(body), ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url + " sha256: " + c.sha256);
        // The count before the job is the baseline for showing that a refused target was not
        // contacted.
        const std::size_t plain_before = server.requests().size();
        Job job = make(c.url, kMiB, c.sha256);
        jobs::start(job, downloads, now);
        // Waits for either way out of the download, the next stage or a failure, because the rows
        // differ in which one they expect.
        ASSERT_TRUE(
            run_until(job, [](const Job& j) { return j.stage != JobStage::Downloading || !j.outcome.running(); }));
        if (c.failure.empty()) {
            EXPECT_EQ(job.stage, JobStage::Verifying) << job.outcome.text();
            EXPECT_EQ(read(*job.file), body);
        } else {
            EXPECT_EQ(job.outcome.state, JobOutcome::State::Failed);
            EXPECT_EQ(job.outcome.text(), c.failure);
            // Both refusals begin alike in Spanish and differ only after these words, so one check
            // serves both.
            EXPECT_TRUE(
                job.outcome.text(true).starts_with("la dirección de descarga redirige a una dirección que no es "))
                << job.outcome.text(true);
            EXPECT_TRUE(job.outcome.text(true).ends_with("(código de salida: 1)")) << job.outcome.text(true);
            // The refused address was never asked for.
            if (c.url.starts_with("https")) {
                // This can be checked only when the first address is on the https server. In the
                // other rows the plain server receives the first request itself, so its count
                // grows anyway.
                EXPECT_EQ(server.requests().size(), plain_before);
            }
            // The file may be missing or empty; size_of gives 0 for both.
            EXPECT_EQ(size_of(*job.file), 0u);
        }
        // Each row must start without a kept file, or the body left by an earlier row would be
        // checked or continued instead of being requested.
        fs::remove_all(downloads);
    }
}

TEST_F(HttpsJobRun, UnderstatedSizeNeverPassesForComplete) {
    // The catalog says 1 KB; the file is 100 KB and 10 KB of it is kept from before.
    ASSERT_TRUE(tls) << "openssl could not make a certificate";
    ASSERT_TRUE(secure && secure->ok());
    const std::string body = pattern(100 * 1024);
    secure->put("/dl/tern.bin", body);
    // Both rounds matter. With a checksum a short file is found out by its digest, but without one
    // the size is all there is to go by, and the catalog's size is wrong here.
    for (const std::string& digest : {std::string(), sha256_hex(body)}) {
        SCOPED_TRACE(digest.empty() ? "without sha256" : "with sha256");
        const fs::path file = downloads / "tern-tern.bin";
        // The kept 10 KiB are already more than the 1 KiB announced, so a plain comparison of
        // sizes would call this part complete.
        write(file, body.substr(0, 10 * 1024));
        const std::size_t before = secure->requests().size();
        Job job = make(secure->url("/dl/tern.bin"), 1024, digest);
        jobs::start(job, downloads, now);
        ASSERT_TRUE(run_to_stage(job, JobStage::Installing)) << job.outcome.text();
        const auto seen = secure->requests();
        ASSERT_EQ(seen.size(), before + 1);
        // 10 × 1024 is 10240: the part is continued from its end, with a single further request.
        EXPECT_EQ(seen.back().range, "bytes=10240-");
        EXPECT_EQ(read(file), body);
        fs::remove_all(downloads);
    }
}

TEST(ArchiveListing, RegularFilesAddUp) {
    // Only lines that begin as regular files add to the sum. In the second row the folder and the
    // link count nothing, which leaves 100000000 + 3. One line that cannot be read makes the whole
    // result empty, so a caller cannot take a partial sum for the real size.
    const struct {
        std::string listing;
        std::optional<std::uint64_t> size;
    } cases[] = {
        {"", 0},
        {"drwxr-xr-x  0 0      0           0 Dec 14 02:39 ./\n"
         "lrwxrwxrwx  0 0      0           0 Dec 14 02:39 ./link -> big\n"
         "-rw-r--r--  0 0      0   100000000 Dec 14 02:39 ./big\n"
         "-rw-r--r--  0 1000   1000        3 Dec 14 02:39 ./bin/a b.txt\n",
         100000003},
        // Windows line ends, and a last line without one.
        {"-rw-r--r--  0 0 0 5 Dec 14 02:39 a\r\n-rw-r--r--  0 0 0 7 Dec 14 02:39 b", 12},
        // Sizes past 64 bits in total saturate instead of wrapping around.
        {"-rw-r--r--  0 0 0 18446744073709551615 Dec 14 02:39 a\n-rw-r--r--  0 0 0 2 Dec 14 02:39 b\n",
         std::numeric_limits<std::uint64_t>::max()},
        // Text that is not a listing.
        {"-rw-r--r--  0 0 0 many Dec 14 02:39 a\n", std::nullopt},
        {"bsdtar: Error opening archive\n", std::nullopt},
        {"-rw-r--r--  0 0 0 -5 Dec 14 02:39 a\n", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(unpacked_size(c.listing), c.size) << c.listing;
}

TEST(ArchiveListing, OnlyPlainFilesFoldersAndInwardLinksPass) {
    // The result is the name of the entry as listed, with its link target, and it ends up in the
    // message to the user. A link is judged from the folder it lies in: "../bin/my tool" in ./lib
    // stays inside, while "../../home" in ./bin climbs above the top. A capital S, set-user-id
    // without the execute right, is refused like a small one. A line that is no entry is refused
    // whole.
    const struct {
        const char* listing;
        std::optional<std::string> refused;
    } cases[] = {
        {"", std::nullopt},
        {"drwxr-xr-x  0 0      0           0 Dec 14 02:39 ./\n"
         "-rwxr-xr-x  0 1000   1000        3 Dec 14 02:39 ./bin/my tool\n"
         "lrwxrwxrwx  0 0      0           0 Dec 14 02:39 ./bin/link -> my tool\n"
         "lrwxrwxrwx  0 0      0           0 Dec 14 02:39 ./lib/up -> ../bin/my tool\n"
         "hrw-r--r--  0 0      0           0 Dec 14 02:39 ./hard link to ./bin/my tool\r\n",
         std::nullopt},
        {"crw-rw-rw-  0 0      0       1,   3 Dec 14 02:39 ./null\n", "./null"},
        {"brw-rw----  0 0      6       8,   0 Dec 14 02:39 ./disk\n", "./disk"},
        {"prw-r--r--  0 0      0           0 Dec 14 02:39 ./fifo\n", "./fifo"},
        {"srwxr-xr-x  0 0      0           0 Dec 14 02:39 ./sock\n", "./sock"},
        {"-rwsr-xr-x  0 0      0           3 Dec 14 02:39 ./root shell\n", "./root shell"},
        {"-rwxr-sr-x  0 0      0           3 Dec 14 02:39 ./group\n", "./group"},
        {"-rwSr--r--  0 0      0           3 Dec 14 02:39 ./odd\n", "./odd"},
        {"lrwxrwxrwx  0 0      0           0 Dec 14 02:39 ./out -> /etc/passwd\n", "./out -> /etc/passwd"},
        {"lrwxrwxrwx  0 0      0           0 Dec 14 02:39 ./bin/up -> ../../home\n", "./bin/up -> ../../home"},
        {"lrwxrwxrwx  0 0      0           0 Dec 14 02:39 ./c -> C:\\Windows\n", "./c -> C:\\Windows"},
        {"bsdtar: Error opening archive\n", "bsdtar: Error opening archive"},
    };
    for (const auto& c : cases) EXPECT_EQ(unsafe_entry(c.listing), c.refused) << c.listing;
}

TEST_F(JobRun, ArchivesTooLargeToUnpackAreRefusedBeforeUnpacking) {
    // A 64 MiB file of zeros zips to a few kilobytes; the limit is lowered to 16 MiB.
    const fs::path src = tmp / "bomb-src";
    fs::create_directories(src);
    {
        // The stream must be closed by the end of this block before bsdtar reads the file, or its
        // last bytes could still be waiting in the buffer.
        std::ofstream out(src / "zeros.bin", std::ios::binary);
        const std::string zeros(kMiB, '\0');
        for (int i = 0; i < 64; ++i) out << zeros;
    }
    write(src / "readme.txt", "hi\n");
    ASSERT_TRUE(run("bsdtar", {"-a", "-cf", (tmp / "bomb.zip").string(), "-C", src.string(), "."}));
    // A zip whose one file claims 10 TiB: more than any drive here has free.
    write(tmp / "huge.zip", zip64_claiming("huge.bin", std::uint64_t{10} << 40));
    // Each row isolates one rule. The first archive would fit on a drive but exceeds the lowered
    // limit; the second has no limit to exceed, so only the comparison with the free space can
    // refuse it. 10 TiB is shown as 10 × 1024 = 10240.0 GB.
    const struct {
        std::string archive;
        std::uint64_t limit;
        std::string english;
        bool deleted;  // a bad archive goes; one that does not fit the drive stays
    } cases[] = {
        {"bomb.zip", 16 * kMiB, "the archive would unpack to 64 MB, more than 16 MB; check the release in the catalog",
         true},
        {"huge.zip", std::numeric_limits<std::uint64_t>::max(),
         "the archive would unpack to 10240.0 GB, but the install folder's drive has ", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.archive);
        const std::string body = read(tmp / c.archive);
        // The archive is put in place as a finished download with a matching checksum, so no
        // server is needed and the job goes on to the archive checks.
        write(downloads / "tern-tern.zip", body);
        Job job = make("http://downloads.example/tern.zip", kMiB, sha256_hex(body));
        job.limits.unpacked_max = c.limit;
        jobs::start(job, downloads, now);
        ASSERT_TRUE(finish(job));
        EXPECT_EQ(job.outcome.state, JobOutcome::State::Failed);
        // The free space of the drive follows in the second message and differs between machines,
        // so only the beginning is compared.
        EXPECT_TRUE(job.outcome.text().starts_with(c.english)) << job.outcome.text();
        EXPECT_NE(job.outcome.text(true), job.outcome.text());
        EXPECT_FALSE(fs::exists(dir));
        EXPECT_FALSE(fs::exists(staging_folder(dir)));
        // The listing that the size was read from is a temporary file and must not stay behind
        // after a refusal.
        EXPECT_FALSE(fs::exists(listing_file(downloads / "tern-tern.zip")));
        EXPECT_EQ(fs::exists(downloads / "tern-tern.zip"), !c.deleted);
        fs::remove_all(downloads);
    }
}

TEST_F(JobRun, ArchiveThatUnderstatesItsFilesIsNotUnpackedPastWhatItStates) {
    // 8 MiB of zeros whose headers claim 100 bytes: the listing passes, and the archive
    // tool holds the file to the stated size and fails.
    const fs::path src = tmp / "lie-src";
    fs::create_directories(src);
    write(src / "zeros.bin", std::string(8 * kMiB, '\0'));
    ASSERT_TRUE(run("bsdtar", {"-a", "-cf", (tmp / "lie.zip").string(), "-C", src.string(), "zeros.bin"}));
    std::string body = read(tmp / "lie.zip");
    // Overwrites four bytes in place, lowest byte first, so the archive keeps its length and the
    // offsets stored in it stay right. A failed assertion leaves only this lambda.
    const auto set_u32 = [&](std::size_t at, std::uint32_t value) {
        ASSERT_LE(at + 4, body.size());
        for (int i = 0; i < 4; ++i) body[at + i] = static_cast<char>((value >> (8 * i)) & 0xff);
    };
    // The first header is a file's local header and the second its directory entry. Both hold the
    // size, and they have to agree after the change, or the archive could be refused for the
    // contradiction instead.
    const std::size_t local = body.find(std::string("PK\x03\x04", 4));
    const std::size_t central = body.find(std::string("PK\x01\x02", 4));
    ASSERT_EQ(local, 0u);
    ASSERT_NE(central, std::string::npos);
    // The unpacked size lies 22 bytes into a local header and 24 bytes into a directory entry,
    // which has one more 2-byte field in front.
    set_u32(local + 22, 100);
    set_u32(central + 24, 100);
    write(downloads / "tern-tern.zip", body);
    // The digest is taken after the change, so the checksum stage passes and the unpacking is what
    // fails.
    Job job = make("http://downloads.example/tern.zip", kMiB, sha256_hex(body));
    jobs::start(job, downloads, now);
    ASSERT_TRUE(finish(job));
    EXPECT_EQ(job.outcome.state, JobOutcome::State::Failed);
    EXPECT_TRUE(job.outcome.text().starts_with("the archive could not be unpacked; it was deleted"))
        << job.outcome.text();
    EXPECT_FALSE(fs::exists(dir));
    EXPECT_FALSE(fs::exists(staging_folder(dir)));
}

TEST_F(JobRun, ArchiveThatCannotBeListedIsDeleted) {
    // The first four bytes are those of a real zip, which gets the file past the check for a zip
    // archive; the listing is the first step that notices.
    const std::string body = std::string("PK\x03\x04", 4) + "and then no archive";
    write(downloads / "tern-tern.zip", body);
    Job job = make("http://downloads.example/tern.zip", kMiB, sha256_hex(body));
    jobs::start(job, downloads, now);
    ASSERT_TRUE(finish(job));
    EXPECT_EQ(job.outcome.state, JobOutcome::State::Failed);
    EXPECT_TRUE(job.outcome.text().starts_with("the archive's contents could not be read; it was deleted"))
        << job.outcome.text();
    EXPECT_FALSE(fs::exists(downloads / "tern-tern.zip"));
    EXPECT_FALSE(fs::exists(staging_folder(dir)));
}

TEST_F(JobRun, ACurlLeftByAKilledLauncherIsTheOnlyWriter) {
    ASSERT_TRUE(server.ok());
    const std::string body = pattern(200 * 1024);
    server.put("/dl/tern.bin", body);
    // Holding the answer at 50 KiB keeps the first curl alive and the file open while the second
    // job starts.
    server.hold_after(50 * 1024);
    const fs::path file = downloads / "tern-tern.bin";
    Job first = make(server.url("/dl/tern.bin"), 200 * 1024, sha256_hex(body));
    jobs::start(first, downloads, now);
    ASSERT_TRUE(run_until(first, [](const Job& j) { return j.done > 0; })) << first.outcome.text();
    // The launcher dies: its job is gone, its curl runs on (the test keeps the handle only
    // to end it at the end).
    platform::Child orphan = std::move(*first.child);
    // Without this the abandoned job would still look as if it owned a running child, although the
    // handle has been moved away.
    first.child.reset();

    // The next start finds the file held and writes nothing.
    Job second = make(server.url("/dl/tern.bin"), 200 * 1024, sha256_hex(body));
    jobs::start(second, downloads, now);
    ASSERT_TRUE(finish(second));
    EXPECT_EQ(second.outcome.state, JobOutcome::State::Failed);
    // The message has to name this cause, since the user sees no running download: the process was
    // left by a launcher that is gone.
    EXPECT_EQ(second.outcome.text(),
              "an earlier download of this file is still running (a launcher that was closed during a download "
              "leaves it running until it ends); try again in a few minutes");
    EXPECT_NE(second.outcome.text(true), second.outcome.text());
    // Two writers on one file would mix their bytes, so the second job must end without starting
    // curl; the request count below confirms it.
    EXPECT_FALSE(second.child);
    EXPECT_EQ(server.requests().size(), 1u);

    // Once the orphan has ended, the next try continues the file and verifies it whole.
    server.release();
    // The third job may start only after this process has ended, because the file counts as held
    // for as long as it runs.
    auto ended = orphan.wait();
    ASSERT_TRUE(ended && ended->success);
    Job third = make(server.url("/dl/tern.bin"), 200 * 1024, sha256_hex(body));
    jobs::start(third, downloads, now);
    ASSERT_TRUE(run_to_stage(third, JobStage::Installing)) << third.outcome.text();
    EXPECT_EQ(read(file), body);
    EXPECT_EQ(server.requests().size(), 1u);  // the kept file was whole: no second request
}

TEST_F(JobRun, MissingCurlFailsWithTheSystemsText) {
    const fs::path empty = tmp / "empty-bin";
    fs::create_directories(empty);
    // PATH names an empty folder, so no program can be found. The guard restores it at the end of
    // the test.
    ScopedEnv path("PATH", empty.c_str());
    Job job = make("https://downloads.example/tern.zip", kMiB);
    jobs::start(job, downloads, now);
    // The failure is there right after start, without a single tick.
    EXPECT_EQ(job.outcome.state, JobOutcome::State::Failed);
    EXPECT_EQ(job.outcome.text(), "curl could not be started; install it, then try again (No such file or directory)");
    EXPECT_FALSE(job.child);
}

TEST_F(JobRun, ChecksumIsHashedAcrossFramesAndHoldsThePause) {
    // Larger than two slices: three frames of hashing.
    const std::string body = pattern(2 * kHashSliceBytes + 1);
    write(downloads / "tern-tern.bin", body);
    Job job = make("http://downloads.example/tern.bin", body.size(), sha256_hex(body));
    jobs::start(job, downloads, now);
    ASSERT_EQ(job.stage, JobStage::Verifying);
    const auto began = now;

    // At 900 ms the pause is over after the first tick, so what holds the job for the next two is
    // the hash alone. They move the clock by nothing to keep the two causes apart.
    tick_after(job, 900ms);  // past the pause, but the hash needs more frames
    EXPECT_EQ(job.stage, JobStage::Verifying);
    tick_after(job, 0ms);
    EXPECT_EQ(job.stage, JobStage::Verifying);
    tick_after(job, 0ms);
    EXPECT_EQ(job.stage, JobStage::Installing);
    EXPECT_TRUE(job.outcome.running());
    // The next stage counts from the frame in which the hash was finished, not from the moment the
    // pause would have ended.
    EXPECT_EQ(job.since, began + 900ms);

    // A small file is hashed at once, and the pause still holds.
    write(downloads / "tern-small.bin", "small");
    Job small = make("http://downloads.example/small.bin", 1, sha256_hex("small"));
    jobs::start(small, downloads, now);
    // The reverse case: one tick is enough for five bytes, so the pause alone holds the job. It
    // ends between 750 and 850 ms.
    tick_after(small, 750ms);
    EXPECT_EQ(small.stage, JobStage::Verifying);
    tick_after(small, 100ms);
    EXPECT_EQ(small.stage, JobStage::Installing);
    EXPECT_TRUE(fs::exists(downloads / "tern-small.bin"));
}

TEST_F(JobRun, ChecksumMismatchFailsAndDeletesTheFile) {
    ASSERT_TRUE(server.ok());
    const std::string body = pattern(5000);
    server.put("/dl/tern.exe", body);
    const fs::path file = downloads / "tern-tern.exe";
    // The digest of another text stands for a file that arrives complete but is not the one the
    // catalog describes.
    Job job = make(server.url("/dl/tern.exe"), kMiB, sha256_hex("something else"));

    jobs::start(job, downloads, now);
    ASSERT_TRUE(finish(job));
    EXPECT_EQ(job.outcome.state, JobOutcome::State::Failed);
    EXPECT_NE(job.outcome.text().find("sha256"), std::string::npos) << job.outcome.text();
    EXPECT_NE(job.outcome.text().find("deleted"), std::string::npos) << job.outcome.text();
    // The file must go, because a kept one would be continued or checked again by every later try
    // and fail each time.
    EXPECT_FALSE(fs::exists(file));
    EXPECT_FALSE(fs::exists(dir));  // nothing was installed

    // The next try downloads the file again from its start.
    Job again = make(server.url("/dl/tern.exe"), kMiB, sha256_hex(body));
    jobs::start(again, downloads, now);
    ASSERT_TRUE(run_to_stage(again, JobStage::Verifying)) << again.outcome.text();
    // An empty range is a request for the whole file, so nothing of the rejected download was
    // reused.
    EXPECT_EQ(server.requests().back().range, "");
    EXPECT_EQ(read(file), body);
}

TEST_F(JobRun, MsiRunsWindowsInstallerWithItsCommandLine) {
    StandIns tools(tmp.path());
    // The suffix counts in capitals as well. An exit code other than 0 turns into a failure that
    // quotes it.
    const struct {
        std::string url_name;
        int exit_code;
        std::string failure;
    } cases[] = {
        {"tern-1.2.0.msi", 0, ""},
        {"Tern-1.2.0.MSI", 0, ""},
        {"tern-1.2.0.msi", 2, "the installer ended with an error; try again (exit code: 2)"},

    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url_name + " " + std::to_string(c.exit_code));
        tools.add("msiexec", c.exit_code);
        // Forgets the arguments of the round before, so that the check below cannot pass on an old
        // call.
        tools.forget("msiexec");
        const fs::path file = downloads / ("tern-" + c.url_name);
        // The file is in place and larger than the announced single byte, so the job starts at the
        // checksum and does not ask the network.
        write(file, "msi package");
        Job job = make("https://downloads.example/" + c.url_name, 1, sha256_hex("msi package"));
        jobs::start(job, downloads, now);
        ASSERT_EQ(job.stage, JobStage::Verifying);
        ASSERT_TRUE(finish(job));
        EXPECT_EQ(tools.args_of("msiexec"),
                  (std::vector<std::string>{"/i", file.string(), "/passive", "INSTALLFOLDER=" + dir.string()}));
        // The target folder exists in the failing round as well: it is made before the installer
        // runs, which is given its path.
        EXPECT_TRUE(fs::is_directory(dir));
        if (c.failure.empty()) {
            EXPECT_EQ(job.outcome.state, JobOutcome::State::Succeeded) << job.outcome.text();
        } else {
            EXPECT_EQ(job.outcome.state, JobOutcome::State::Failed);
            EXPECT_EQ(job.outcome.text(), c.failure);
        }
    }
}

TEST_F(JobRun, MissingMsiexecFailsWithTheSystemsText) {
    const fs::path empty = tmp / "empty-bin";
    fs::create_directories(empty);
    ScopedEnv path("PATH", empty.c_str());
    // The package is already there, so the empty PATH is not noticed until the installer is to be
    // started. Otherwise the job would fail earlier, for want of curl.
    write(downloads / "tern-tern.msi", "msi package");
    Job job = make("https://downloads.example/tern.msi", 1, sha256_hex("msi package"));
    jobs::start(job, downloads, now);
    ASSERT_TRUE(finish(job));
    EXPECT_EQ(job.outcome.state, JobOutcome::State::Failed);
    EXPECT_EQ(job.outcome.text(),
              "msiexec could not be started; install it, then try again (No such file or directory)");
}

TEST_F(JobRun, DownloadedProgramIsMadeExecutableAndRun) {
    const fs::path marker = tmp / "ran";
    for (int exit_code : {0, 3}) {
        SCOPED_TRACE(exit_code);
        // The marker of the round before must go, or it would pass for proof that the program ran
        // again.
        fs::remove(marker);
        const fs::path file = downloads / "tern-setup.exe";
        // The script writes the number of its arguments to the marker, so one file shows both that
        // it ran and how it was called.
        const std::string script =
            "#!/bin/sh\nprintf '%s' \"$#\" > '" + marker.string() + "'\nexit " + std::to_string(exit_code) + "\n";
        write(file, script);
        // Takes the execute right away, as a file written by a download has none. The program can
        // run only if the job adds it.
        fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write);
        Job job = make("https://downloads.example/setup.exe", 1, sha256_hex(script));
        jobs::start(job, downloads, now);
        ASSERT_TRUE(finish(job));
        EXPECT_EQ(read(marker), "0");  // run with no arguments
        EXPECT_NE(fs::status(file).permissions() & fs::perms::owner_exec, fs::perms::none);
        if (exit_code == 0) {
            EXPECT_EQ(job.outcome.state, JobOutcome::State::Succeeded) << job.outcome.text();
        } else {
            EXPECT_EQ(job.outcome.text(), "the installer ended with an error; try again (exit code: 3)");
        }
    }
}

TEST_F(JobRun, OtherFilesAreKeptAndNothingRuns) {
    // Only the last suffix counts: tern.exe.txt is a text file, not a program.
    for (const char* name : {"tern.bin", "tern", "tern.exe.txt"}) {
        SCOPED_TRACE(name);
        const fs::path file = downloads / ("tern-" + std::string(name));
        // If one of these files were run it would end with code 9 and fail the job, so success
        // shows that it was left alone.
        write(file, "#!/bin/sh\nexit 9\n");
        Job job = make("https://downloads.example/" + std::string(name), 1, sha256_hex("#!/bin/sh\nexit 9\n"));
        jobs::start(job, downloads, now);
        ASSERT_EQ(job.stage, JobStage::Verifying);
        tick_after(job, 850ms);
        ASSERT_EQ(job.stage, JobStage::Installing);
        EXPECT_FALSE(job.child);
        // The job ends between 1550 and 1650 ms after the stage began. With no child to wait for,
        // this pause is all that keeps the stage on the screen.
        tick_after(job, 1550ms);
        EXPECT_TRUE(job.outcome.running());
        tick_after(job, 100ms);
        EXPECT_EQ(job.outcome.state, JobOutcome::State::Succeeded);
        EXPECT_TRUE(fs::exists(file));
        EXPECT_EQ(fs::status(file).permissions() & fs::perms::owner_exec, fs::perms::none);
    }
}

TEST_F(JobRun, UninstallJobRemovesForOneSecond) {
    // An uninstall has nothing to download, so the address, size and checksum stay empty and the
    // job begins in its own stage.
    Job job = make("", 0, {}, JobKind::Uninstall);
    jobs::start(job, downloads, now);
    EXPECT_EQ(job.stage, JobStage::Removing);
    EXPECT_FALSE(job.child);
    // 950 ms are not enough and 1050 ms are, which puts the end at about one second.
    tick_after(job, 950ms);
    EXPECT_TRUE(job.outcome.running());
    tick_after(job, 100ms);
    EXPECT_EQ(job.outcome.state, JobOutcome::State::Succeeded);
}

// ---- The queue on the application object ---------------------------------------

std::string release_toml(std::string_view version, std::string_view url = {}, std::string_view sha256 = {},
                         double size_mb = 1) {
    // Single quotes make these literal strings in TOML: backslashes stay as they are, which the
    // tests with odd names need, but a value must not hold a single quote itself. The address and
    // the checksum are left out when empty, and a release without an address is simulated.
    std::string r = "{ version = '" + std::string(version) + "', size_mb = " + std::to_string(size_mb);
    if (!url.empty()) r += ", download_url = '" + std::string(url) + "'";
    if (!sha256.empty()) r += ", sha256 = '" + std::string(sha256) + "'";
    return r + " }";
}

std::string app_toml(std::string_view id, std::string_view name, const std::vector<std::string>& releases) {
    std::string text = "[[apps]]\nid = '" + std::string(id) + "'\nname = '" + std::string(name) + "'\nreleases = [";
    // The comma goes in front of each release but the first, so an empty list gives a valid empty
    // array.
    for (std::size_t i = 0; i < releases.size(); ++i) text += (i ? ", " : "") + releases[i];
    return text + "]\n";
}

// Fixture for the application object as a whole. A test fills the catalog, sends actions as the
// interface would, and drives the queue frame by frame with a fake clock. What it checks
// afterwards is the application's records, its toasts and the files on the disk.
class JobQueue : public ::testing::Test {
protected:
    // Starts from an empty catalog and empty records, with both dirty flags down, so that a flag
    // found raised later comes from the action under test.
    JobQueue() {
        app.set_apps({});
        app.installed = {};
        app.settings.install_root = root.string();
        app.spanish = false;
        app.settings_dirty = false;
        app.installed_dirty = false;
    }

    void use_catalog(const std::string& toml) {
        auto parsed = parse_catalog(toml);
        ASSERT_TRUE(parsed.ok()) << parsed.error();
        app.set_apps(std::move(parsed->apps));
    }
    // Queues the action and applies it at once, since no frame loop runs here that would do it.
    void act(Action action) {
        app.actions.push_back(std::move(action));
        apply_actions(app);
    }
    // One frame: the clock moves on by `dt`, then the queue runs.
    void frame(std::chrono::milliseconds dt = kFrame) {
        // The clock moves before the queue runs, so the queue sees the time at the end of the
        // frame, and the same step is passed to it in seconds.
        clock.advance(dt);
        run_job_queue(app, std::chrono::duration<float>(dt).count());
    }
    // Frames until `until` holds; a running child lives in real time, so those frames
    // also wait a moment. Bounded.
    template <class Until>
    bool frames_until(Until until) {
        const auto deadline = std::chrono::steady_clock::now() + kPatience;
        while (!until()) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            // Only the front job can have a child, as the jobs behind it wait; without one the
            // loop runs at full speed.
            if (!app.jobs.empty() && app.jobs.front().child) std::this_thread::sleep_for(2ms);
            frame();
        }
        return true;
    }
    bool run_idle() {
        return frames_until([this] { return app.jobs.empty(); });
    }
    // Gives a marker text when there is no toast, so a comparison fails with a readable value
    // instead of touching an empty list.
    std::string last_toast() const { return app.toasts.empty() ? "<none>" : app.toasts.back().text; }

    TempDir tmp;
    // These variables are set before `app` is built, because members are initialised in the order
    // they are declared. The application then finds its folders inside the temporary one and
    // leaves the user's own alone.
    ScopedEnv roaming{"APPDATA", (tmp / "roaming").c_str()};
    ScopedEnv local{"LOCALAPPDATA", (tmp / "local").c_str()};
    ScopedEnv data{"XDG_DATA_HOME", (tmp / "data").c_str()};  // menu entries
    HttpServer server;
    FakeClock clock;
    // Deep enough that "../.." from it still lies in the temporary folder.
    fs::path root = tmp / "home" / "user" / "apps";
    LauncherApp app = LauncherApp::make(std::nullopt, std::nullopt, clock.clock());
};

TEST_F(JobQueue, InstallsGoOnlyIntoFoldersTheLauncherCreates) {
    // A folder of the user's holds the name of one app, and two names clean to the same
    // text: each install gets a folder of its own, and uninstalling removes only those.
    ASSERT_TRUE(server.ok());
    const struct {
        std::string id;
        std::string name;
        std::string folder;
    } apps[] = {
        {"tern", "Orvane Tern", "Orvane Tern (tern)"},
        {"toolx", "Tool/X", "Tool_X"},
        {"toolc", "Tool:X", "Tool_X (toolc)"},
    };
    // The folder exists before the install and holds a file the launcher knows nothing about, so
    // its name counts as taken and the app id is added in parentheses.
    write(root / "Orvane Tern" / "notes.txt", "the user's");
    std::string catalog;
    for (const auto& a : apps) {
        // The readme of each archive holds the app's id, which shows below that each folder
        // received its own archive.
        const std::string zip = zip_of(tmp.path(), a.id, {{"readme.txt", a.id + "\n"}});
        server.put("/dl/" + a.id + ".zip", zip);
        catalog += app_toml(a.id, a.name, {release_toml("1.0", server.url("/dl/" + a.id + ".zip"), sha256_hex(zip))});
    }
    use_catalog(catalog);
    // Queued together: the folder of a queued job is taken too.
    for (const auto& a : apps) act(action::Install{a.id, std::nullopt});
    ASSERT_TRUE(run_idle());
    for (const auto& a : apps) {
        SCOPED_TRACE(a.id);
        ASSERT_TRUE(app.installed.apps.contains(a.id)) << last_toast();
        EXPECT_EQ(app.installed.apps.at(a.id).path, (root / a.folder).string());
        EXPECT_EQ(read(root / a.folder / "readme.txt"), a.id + "\n");
    }
    // The user's folder still holds exactly its one entry, so nothing was unpacked into it along
    // the way.
    EXPECT_EQ(std::distance(fs::directory_iterator(root / "Orvane Tern"), fs::directory_iterator()), 1);

    // A reinstall keeps the app's own folder.
    act(action::Reinstall{"tern"});
    // The folder exists now, but it is the app's own. If it counted as taken, every reinstall
    // would move the app to a new name.
    ASSERT_TRUE(run_idle());
    EXPECT_EQ(app.installed.apps.at("tern").path, (root / "Orvane Tern (tern)").string());

    for (const auto& a : apps) act(action::Uninstall{a.id});
    ASSERT_TRUE(run_idle());
    for (const auto& a : apps) EXPECT_FALSE(fs::exists(root / a.folder)) << a.folder;
    // Removing the three apps must not reach the folder that merely bears the name one of them
    // would have liked.
    EXPECT_EQ(read(root / "Orvane Tern" / "notes.txt"), "the user's");
}

TEST_F(JobQueue, WhenEveryFolderNameIsTakenTheInstallFailsAndTouchesNothing) {
    write(root / "Orvane Tern" / "notes.txt", "the user's");
    write(root / "Orvane Tern (tern)" / "notes.txt", "the user's");
    // With the plain name, the name with the id, and that name numbered from 2 to 99, all 100
    // candidates exist.
    for (int n = 2; n <= 99; ++n) write(root / ("Orvane Tern (tern) " + std::to_string(n)) / "notes.txt", "the user's");
    use_catalog(
        app_toml("tern", "Orvane Tern", {release_toml("1.0", server.url("/dl/tern.zip"), std::string(64, 'a'))}));
    act(action::Install{"tern", std::nullopt});
    ASSERT_TRUE(run_idle());
    EXPECT_EQ(last_toast(), "Install failed: every folder name for the app in " + root.string() +
                                " is taken; choose another install folder in the settings");
    // The folder is chosen before the download, so a hopeless install costs no request.
    EXPECT_TRUE(server.requests().empty());
    EXPECT_FALSE(app.installed.apps.contains("tern"));
}

TEST_F(JobQueue, ZipIsUnpackedRecordedAndRemovedByUninstall) {
    ASSERT_TRUE(server.ok());
    const std::string zip = make_zip(tmp.path());
    server.put("/dl/tern-1.2.0.zip", zip);
    use_catalog(
        app_toml("tern", "Orvane Tern", {release_toml("1.2.0", server.url("/dl/tern-1.2.0.zip"), sha256_hex(zip))}));

    act(action::Install{"tern", std::nullopt});
    ASSERT_EQ(app.jobs.size(), 1u);
    EXPECT_EQ(app.jobs[0].kind, JobKind::Install);
    ASSERT_TRUE(run_idle());

    const fs::path folder = root / "Orvane Tern";
    EXPECT_EQ(read(folder / "readme.txt"), "hello from tern\n");
    EXPECT_TRUE(fs::exists(folder / "bin" / "tern"));
    EXPECT_FALSE(fs::exists(app.paths.downloads() / "tern-tern-1.2.0.zip"));  // deleted once installed
    EXPECT_FALSE(fs::exists(staging_folder(folder)));
    const InstalledApp* record = app.installed_app("tern");
    ASSERT_TRUE(record);
    // The record holds the version, the wall-clock time, the folder, the kind, the package and the
    // install root. The time can be compared exactly because the fake wall clock has not moved.
    // The package is empty for a zip: its download is deleted and is not needed to uninstall.
    EXPECT_EQ(*record, (InstalledApp{"1.2.0", *clock.wall, folder.string(), "zip", "", false, root.string()}));
    EXPECT_TRUE(app.installed_dirty);
    EXPECT_EQ(last_toast(), "installed: Orvane Tern 1.2.0");
    // The unpacked program is in the application menu.
    const fs::path entry = tmp / "data" / "applications" / "suiteov-tern.desktop";
    // The search includes the line breaks before and after, so the command must be the whole line
    // and not the beginning of a longer one.
    EXPECT_NE(read(entry).find("\nExec=\"" + (folder / "bin" / "tern").string() + "\"\n"), std::string::npos)
        << read(entry);
    // Launch options go into the entry too, as Open passes them.
    act(action::SaveFlags{"tern", "--safe \"two words\""});
    // The options are split as on a command line: the quoted pair of words stays a single
    // argument, and each argument is quoted in the entry.
    EXPECT_NE(read(entry).find("\nExec=\"" + (folder / "bin" / "tern").string() + "\" \"--safe\" \"two words\"\n"),
              std::string::npos)
        << read(entry);
    act(action::SaveFlags{"tern", ""});
    // Clearing the options must rewrite the entry as well, back to the bare program.
    EXPECT_NE(read(entry).find("\nExec=\"" + (folder / "bin" / "tern").string() + "\"\n"), std::string::npos)
        << read(entry);

    // A neighbour in the same root shows that uninstalling removes the app's folder and not the
    // root around it.
    write(root / "Orvane Finch" / "keep.txt", "another app");
    // The install raised this flag, so it is lowered to show that the uninstall raises it again.
    app.installed_dirty = false;
    act(action::Uninstall{"tern"});
    ASSERT_TRUE(run_idle());
    EXPECT_FALSE(fs::exists(folder));
    EXPECT_FALSE(fs::exists(entry));
    EXPECT_TRUE(fs::exists(root / "Orvane Finch" / "keep.txt"));
    EXPECT_FALSE(app.installed_app("tern"));
    EXPECT_TRUE(app.installed_dirty);
    EXPECT_TRUE(app.settings_dirty);
    EXPECT_EQ(last_toast(), "Orvane Tern was uninstalled");
}

TEST_F(JobQueue, UninstallDeletesNoFolderOutsideTheInstallRoots) {
    use_catalog(app_toml("tern", "Orvane Tern", {release_toml("1.2.0")}));
    // Each row is a way for a recorded path to miss the root: a folder elsewhere, the root itself,
    // the root written with a dot, a path that leaves it through "..", and a neighbour called
    // apps2, which begins with the same letters and would pass a plain comparison of texts.
    const struct {
        fs::path folder;
        std::string recorded;
    } cases[] = {
        {tmp / "elsewhere" / "Tern", (tmp / "elsewhere" / "Tern").string()},
        {root, root.string()},
        {root, (root / ".").string()},
        {tmp / "home" / "user" / "documents", (root / ".." / "documents").string()},
        {tmp / "home" / "user" / "apps2" / "Tern", (tmp / "home" / "user" / "apps2" / "Tern").string()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.recorded);
        write(c.folder / "precious.txt", "keep me");
        app.installed.apps["tern"] = InstalledApp{"1.2.0", 1, c.recorded, "zip", "", false};
        act(action::Uninstall{"tern"});
        ASSERT_TRUE(run_idle());
        EXPECT_TRUE(fs::exists(c.folder / "precious.txt"));
        // The record goes even though the files stay, so the user is not left with an entry that
        // cannot be removed.
        EXPECT_FALSE(app.installed_app("tern"));
        EXPECT_EQ(last_toast(), "Orvane Tern was uninstalled");
    }

    // Inside the default root (the settings name another) it may delete.
    const fs::path default_root = tmp / "local" / "Programs";
    write(default_root / "Orvane Tern" / "x.txt", "x");
    // The default root counts besides the one in the settings, so apps installed before the
    // setting was changed can still be removed.
    app.installed.apps["tern"] = InstalledApp{"1.2.0", 1, (default_root / "Orvane Tern").string(), "zip", "", false};
    act(action::Uninstall{"tern"});
    ASSERT_TRUE(run_idle());
    EXPECT_FALSE(fs::exists(default_root / "Orvane Tern"));
    EXPECT_TRUE(fs::exists(default_root));
}

TEST_F(JobQueue, MsiIsInstalledAndUninstalledByWindowsInstaller) {
    ASSERT_TRUE(server.ok());
    StandIns tools(tmp.path());
    tools.add("msiexec");
    const std::string package = "pretend msi";
    server.put("/dl/heron-1.0.0.msi", package);
    use_catalog(app_toml("heron", "Orvane Heron",
                         {release_toml("1.0.0", server.url("/dl/heron-1.0.0.msi?x=1"), sha256_hex(package))}));

    act(action::Install{"heron", std::nullopt});
    ASSERT_TRUE(run_idle());
    // The address ends in a query, which is not part of the file name. The name has to end in .msi
    // for the installer to be chosen.
    const fs::path file = app.paths.downloads() / "heron-heron-1.0.0.msi";
    const fs::path folder = root / "Orvane Heron";
    EXPECT_EQ(tools.args_of("msiexec"),
              (std::vector<std::string>{"/i", file.string(), "/passive", "INSTALLFOLDER=" + folder.string()}));
    const InstalledApp* record = app.installed_app("heron");
    ASSERT_TRUE(record);
    // The package's path is recorded here, unlike for a zip, because the uninstall hands the same
    // file back to the installer.
    EXPECT_EQ(*record,
              (InstalledApp{"1.0.0", *clock.wall, folder.string(), "msi", file.string(), false, root.string()}));
    EXPECT_EQ(last_toast(), "installed: Orvane Heron 1.0.0");

    // Uninstalling hands the package to Windows Installer and does not wait for it.
    tools.forget("msiexec");
    act(action::Uninstall{"heron"});
    ASSERT_TRUE(run_idle());
    EXPECT_FALSE(app.installed_app("heron"));
    EXPECT_EQ(last_toast(), "Orvane Heron was uninstalled");
    // The job is over before the installer has necessarily started, so the test has to wait for
    // the call to show up.
    EXPECT_EQ(tools.wait_for_args_of("msiexec"), (std::vector<std::string>{"/x", file.string(), "/passive"}));
    // The installer may still be reading the package after the job has ended, so the package
    // stays.
    EXPECT_TRUE(fs::exists(file));
}

TEST_F(JobQueue, CancelledDownloadIsResumedByTheNextInstall) {
    ASSERT_TRUE(server.ok());
    const std::string body = pattern(256 * 1024);
    server.put("/dl/kit.bin", body);
    // The answer stops at 64 KiB of 256 KiB, which makes sure that the cancel meets an unfinished
    // download.
    server.hold_after(64 * 1024);
    use_catalog(app_toml("kit", "Orvane Kit", {release_toml("3.0", server.url("/dl/kit.bin"), sha256_hex(body))}));
    const fs::path file = app.paths.downloads() / "kit-kit.bin";

    act(action::Install{"kit", std::nullopt});
    ASSERT_TRUE(frames_until([&] { return !app.jobs.empty() && app.jobs[0].done > 0; }));
    act(action::Cancel{"kit"});
    EXPECT_TRUE(app.jobs.empty());
    EXPECT_EQ(last_toast(), "Install cancelled. The download is kept for the next try.");
    // Must come before the next install, or the answer to that one would be held as well.
    server.release();
    // Measured after the cancel, when nothing writes to the file any more; the second request must
    // start at exactly this byte.
    const std::uint64_t partial = size_of(file);
    ASSERT_GT(partial, 0u);
    ASSERT_LT(partial, body.size());

    act(action::Install{"kit", std::nullopt});
    ASSERT_TRUE(run_idle());
    EXPECT_EQ(last_toast(), "installed: Orvane Kit 3.0");
    EXPECT_FALSE(fs::exists(file));  // checked whole, installed, deleted
    const auto seen = server.requests();
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].range, "");
    EXPECT_EQ(seen[1].range, "bytes=" + std::to_string(partial) + "-");
    // Any other file is recorded as a program, and nothing was run.
    const InstalledApp* record = app.installed_app("kit");
    ASSERT_TRUE(record);
    // The kind "exe" serves every download that is neither a zip nor an installer package.
    EXPECT_EQ(record->kind, "exe");
    EXPECT_EQ(record->package, "");
    EXPECT_EQ(record->path, (root / "Orvane Kit").string());
}

TEST_F(JobQueue, SimulatedJobCountsPausesAndRecordsADemo) {
    use_catalog(app_toml("egret", "Orvane Egret", {release_toml("0.9.0", {}, {}, 36)}));
    act(action::Install{"egret", std::nullopt});
    ASSERT_EQ(app.jobs.size(), 1u);
    // The reference is good only while the queue keeps the job; the checks after the last frame go
    // through `app` again.
    const Job& job = app.jobs[0];
    EXPECT_EQ(job.stage, JobStage::Waiting);
    // A release without an address is simulated, and its size in the catalog, 36, becomes 36 MiB
    // to count through.
    EXPECT_EQ(job.total, 36 * kMiB);
    EXPECT_EQ(app.stage_text(job.kind, job.stage, job.done, job.total), "Waiting for other installs…");

    // 18 MiB a second; a long frame counts as half a second.
    run_job_queue(app, 2.0f);
    EXPECT_EQ(job.stage, JobStage::Downloading);
    // Half a second at 18 MiB a second gives 9 MiB. Without the limit on a long frame, 2 seconds
    // would have counted 36 MiB and finished the download at once.
    EXPECT_EQ(job.done, 9 * kMiB);
    EXPECT_EQ(app.stage_text(job.kind, job.stage, job.done, job.total),
              "Downloading " + format_bytes(9 * kMiB) + " of " + format_bytes(36 * kMiB));
    // With no total the figures would be meaningless, so the text does without them.
    EXPECT_EQ(app.stage_text(job.kind, job.stage, 0, 0), "Downloading…");
    frame(500ms);
    EXPECT_EQ(job.done, 18 * kMiB);
    // The count goes from 18 to 27 to 36 MiB, and the frame that reaches the total also moves the
    // job to the next stage.
    frame(500ms);
    frame(500ms);
    EXPECT_EQ(job.done, 36 * kMiB);
    EXPECT_EQ(job.stage, JobStage::Verifying);
    EXPECT_EQ(app.stage_text(job.kind, job.stage, job.done, job.total), "Verifying checksum…");

    // The pauses are those of real jobs: the checksum stage ends between 750 and 850 ms, the
    // install stage between 1550 and 1650 ms.
    frame(750ms);
    EXPECT_EQ(job.stage, JobStage::Verifying);
    frame(100ms);
    EXPECT_EQ(job.stage, JobStage::Installing);
    EXPECT_EQ(app.stage_text(job.kind, job.stage, job.done, job.total), "Installing…");
    EXPECT_EQ(app.stage_text(JobKind::Update, job.stage, job.done, job.total), "Updating…");

    frame(1550ms);
    ASSERT_EQ(app.jobs.size(), 1u);
    EXPECT_FALSE(app.installed_app("egret"));
    *clock.wall += 7;
    frame(100ms);
    EXPECT_TRUE(app.jobs.empty());
    const InstalledApp* record = app.installed_app("egret");
    ASSERT_TRUE(record);
    // The time is seven seconds later than at the start, so it is read when the job ends and not
    // when it was queued. The folder is empty because nothing was put on the disk, and the flag
    // marks the record as a demo.
    EXPECT_EQ(*record, (InstalledApp{"0.9.0", *clock.wall, "", "simulated", "", true}));
    EXPECT_TRUE(app.installed_dirty);
    EXPECT_EQ(last_toast(), "installed: Orvane Egret 0.9.0");
}

TEST_F(JobQueue, OnlyTheFirstJobRuns) {
    use_catalog(app_toml("egret", "Orvane Egret", {release_toml("1.0")}) +
                app_toml("plover", "Orvane Plover", {release_toml("2.0")}));
    act(action::Install{"egret", std::nullopt});
    act(action::Install{"plover", std::nullopt});
    act(action::Install{"egret", std::nullopt});  // one job per app
    ASSERT_EQ(app.jobs.size(), 2u);

    frame();
    EXPECT_EQ(app.jobs[0].stage, JobStage::Downloading);
    EXPECT_EQ(app.jobs[1].stage, JobStage::Waiting);
    // The first job leaves the queue when it is done, which moves the second one to the front.
    ASSERT_TRUE(frames_until([&] { return app.jobs.size() == 1; }));
    EXPECT_TRUE(app.installed_app("egret"));
    EXPECT_EQ(app.jobs[0].app_id, "plover");
    // The next job does not start in the frame that ended the one before; it takes a frame of its
    // own.
    EXPECT_EQ(app.jobs[0].stage, JobStage::Waiting);
    frame();
    EXPECT_EQ(app.jobs[0].stage, JobStage::Downloading);
    ASSERT_TRUE(run_idle());
    EXPECT_TRUE(app.installed_app("plover"));
}

TEST_F(JobQueue, CancelToastsAndWaitingJobs) {
    use_catalog(app_toml("egret", "Orvane Egret", {release_toml("1.0")}) +
                app_toml("plover", "Orvane Plover", {release_toml("2.0")}));
    const std::string install_text = "Install cancelled. The download is kept for the next try.";
    const struct {
        JobKind kind;
        std::string toast;
    } cases[] = {
        {JobKind::Install, install_text},
        {JobKind::Reinstall, install_text},
        {JobKind::Uninstall, install_text},
        {JobKind::Update, "Update cancelled"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.kind));
        // A waiting job goes without ever having started; the first one runs on.
        app.queue("egret", JobKind::Install, std::nullopt);
        app.queue("plover", c.kind, std::nullopt);
        frame();
        act(action::Cancel{"plover"});
        EXPECT_EQ(last_toast(), c.toast);
        ASSERT_EQ(app.jobs.size(), 1u);
        EXPECT_EQ(app.jobs[0].app_id, "egret");
        EXPECT_EQ(app.jobs[0].stage, JobStage::Downloading);
        act(action::Cancel{"egret"});
        // The front job is a plain install in every round, so its text is the same whatever the
        // other one was.
        EXPECT_EQ(last_toast(), install_text);
        EXPECT_TRUE(app.jobs.empty());

        // A running one goes too, and the one behind it starts in the next frame.
        app.queue("plover", c.kind, std::nullopt);
        app.queue("egret", JobKind::Install, std::nullopt);
        frame();
        EXPECT_NE(app.jobs[0].stage, JobStage::Waiting);
        act(action::Cancel{"plover"});
        EXPECT_EQ(last_toast(), c.toast);
        ASSERT_EQ(app.jobs.size(), 1u);
        // Cancelling does not start the job behind; that is left to the next frame.
        EXPECT_EQ(app.jobs[0].stage, JobStage::Waiting);
        frame();
        EXPECT_EQ(app.jobs[0].stage, JobStage::Downloading);

        const std::size_t toasts = app.toasts.size();
        // An id without a job must change nothing, not even the list of toasts.
        act(action::Cancel{"nobody"});
        EXPECT_EQ(app.jobs.size(), 1u);
        EXPECT_EQ(app.toasts.size(), toasts);
        // Empties the queue, so the next round starts without a job left over.
        act(action::Cancel{"egret"});
    }
    // No job ran to its end in any round, so no record may have been made.
    EXPECT_TRUE(app.installed.apps.empty());
}

TEST_F(JobQueue, CompletionToasts) {
    ASSERT_TRUE(server.ok());
    use_catalog(
        app_toml("egret", "Orvane Egret", {release_toml("1.1"), release_toml("1.0")}) +
        app_toml("lost", "Orvane Lost", {release_toml("4.0", server.url("/dl/lost.zip"), std::string(64, 'a'))}));
    // Where `in_catalog` is false the app leaves the catalog while its job runs. The job still
    // ends, and the toast falls back to the id because the name can no longer be looked up.
    const struct {
        std::string id;
        JobKind kind;
        bool in_catalog;
        std::string toast;
    } cases[] = {
        {"egret", JobKind::Install, true, "installed: Orvane Egret 1.1"},
        {"egret", JobKind::Reinstall, true, "installed: Orvane Egret 1.1"},
        {"egret", JobKind::Update, true, "Orvane Egret updated to 1.1"},
        {"egret", JobKind::Uninstall, true, "Orvane Egret was uninstalled"},
        {"egret", JobKind::Update, false, "egret updated to 1.1"},
        {"egret", JobKind::Uninstall, false, "egret was uninstalled"},
        {"lost", JobKind::Install, true,
         "Install failed: the server answered 404 Not Found; check the release's download address in the catalog "
         "(exit code: 22)"},
        {"lost", JobKind::Uninstall, true, "Orvane Lost was uninstalled"},
    };
    // The catalog is kept here because some rounds empty it; each round starts by putting it back.
    const auto catalog = app.apps();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.toast);
        app.set_apps(catalog);
        // No version is named, and the toasts show that 1.1 is taken and not 1.0.
        app.queue(c.id, c.kind, std::nullopt);
        ASSERT_EQ(app.jobs.size(), 1u);
        if (!c.in_catalog) app.set_apps({});  // gone before the job ends
        ASSERT_TRUE(run_idle());
        EXPECT_EQ(last_toast(), c.toast);
    }
}

TEST_F(JobQueue, FailedUpdateKeepsTheOldRecord) {
    ASSERT_TRUE(server.ok());
    server.set_missing_status(500);
    use_catalog(app_toml(
        "tern", "Orvane Tern",
        {release_toml("2.0.0", server.url("/dl/tern-2.0.0.zip"), std::string(64, 'b')), release_toml("1.0.0")}));
    // Kept so that the record can be compared field by field after the failure.
    const InstalledApp old{"1.0.0", 5, (root / "Orvane Tern").string(), "zip", "", false};
    app.installed.apps["tern"] = old;
    ASSERT_TRUE(app.has_update(app.apps()[0]));

    act(action::Update{"tern"});
    ASSERT_EQ(app.jobs.size(), 1u);
    // An update goes into the folder on record and does not look for a free name.
    EXPECT_EQ(app.jobs[0].dir, root / "Orvane Tern");
    ASSERT_TRUE(run_idle());
    EXPECT_EQ(last_toast(),
              "Install failed: the server answered 500 Internal Server Error; try again later (exit code: 22)");
    EXPECT_EQ(app.installed.apps.at("tern"), old);
    // Nothing changed, so nothing has to be saved, and the update is still on offer.
    EXPECT_FALSE(app.installed_dirty);
    EXPECT_TRUE(app.has_update(app.apps()[0]));
}

TEST_F(JobQueue, ChecksumMismatchToastAndNoRecord) {
    ASSERT_TRUE(server.ok());
    server.put("/dl/tern.zip", "not what the catalog promised");
    use_catalog(app_toml("tern", "Orvane Tern",
                         {release_toml("1.0.0", server.url("/dl/tern.zip"), sha256_hex("the real archive"))}));
    act(action::Install{"tern", std::nullopt});
    ASSERT_TRUE(run_idle());
    // Searching backwards from position 0 can match only at the very beginning, so this tests what
    // the toast starts with.
    EXPECT_EQ(last_toast().rfind("Install failed: ", 0), 0u) << last_toast();
    EXPECT_NE(last_toast().find("sha256"), std::string::npos) << last_toast();
    EXPECT_FALSE(app.installed_app("tern"));
    EXPECT_FALSE(fs::exists(app.paths.downloads() / "tern-tern.zip"));
    EXPECT_FALSE(fs::exists(root / "Orvane Tern"));
}

// Every regular file below `top`, as paths.
std::vector<fs::path> files_below(const fs::path& top) {
    std::vector<fs::path> files;
    for (const auto& e : fs::recursive_directory_iterator(top))
        if (e.is_regular_file()) files.push_back(e.path());
    return files;
}

bool below(const fs::path& path, const fs::path& folder) {
    // Compares the paths as text, without touching the disk, part by part and not letter by
    // letter. For the folder /t/a, the path /t/a/b gives "b" and lies inside, /t/ab gives "../ab"
    // and does not, and the folder itself gives "." and does not count either. Mixed absolute and
    // relative paths have no relation and give an empty result.
    const fs::path rel = path.lexically_normal().lexically_relative(folder.lexically_normal());
    return !rel.empty() && *rel.begin() != ".." && rel != ".";
}

TEST_F(JobQueue, HostileCatalogNamesStayInsideTheirFolders) {
    ASSERT_TRUE(server.ok());
    const std::string zip = make_zip(tmp.path());
    server.put("/dl/t.zip", zip);
    // The names try to climb with both kinds of slash, start at the file system's root, consist of
    // dots alone, or are device names on Windows. Id and name are both tried, as the id goes into
    // the names of the download and the menu entry, and the name into the folder.
    const struct {
        std::string id;
        std::string name;
    } cases[] = {
        {"tern", "../../x"}, {"tern", "..\\..\\x"}, {"../../evil", "Tern"},
        {"a/b\\c", ".."},    {"..", "/abs/olute"},  {"con", "nul"},
    };
    write(root / "Keep" / "keep.txt", "another app");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id + " / " + c.name);
        use_catalog(app_toml(c.id, c.name, {release_toml("1.0", server.url("/dl/t.zip"), sha256_hex(zip))}));
        act(action::Install{c.id, std::nullopt});
        ASSERT_TRUE(run_idle());
        // The toast shows the name as the catalog gives it; only the names on the disk are
        // cleaned.
        ASSERT_EQ(last_toast(), "installed: " + c.name + " 1.0");
        const InstalledApp* record = app.installed_app(c.id);
        ASSERT_TRUE(record);
        const fs::path folder = record->path;
        // The folder must lie directly in the root, so a slash in the name may not make a deeper
        // path either.
        EXPECT_EQ(folder.parent_path(), root);
        EXPECT_EQ(read(folder / "readme.txt"), "hello from tern\n");

        // Files went only to the app's folder, the downloads folder and what the test made.
        for (const fs::path& f : files_below(tmp.path())) {
            const bool expected = below(f, folder) || f.parent_path() == app.paths.downloads() ||
                                  below(f, tmp / "zip-src") || f == tmp / "made.zip" ||
                                  f == root / "Keep" / "keep.txt" || below(f, tmp / "roaming") ||
                                  f == platform::menu_entry_path(c.id) || f == app.paths.move_journal();
            EXPECT_TRUE(expected) << f;
        }

        act(action::Uninstall{c.id});
        ASSERT_TRUE(run_idle());
        EXPECT_FALSE(fs::exists(folder));
        // The menu entry is made from the id, so it must be found again and removed for the odd
        // ids too.
        EXPECT_FALSE(fs::exists(platform::menu_entry_path(c.id)));
        EXPECT_TRUE(fs::exists(root / "Keep" / "keep.txt"));
        fs::remove_all(app.paths.downloads());
    }
}

TEST_F(JobQueue, KeptDownloadsAreUsedContinuedOrStartedOver) {
    // Whatever an earlier launcher or try left in the downloads folder, a reinstall of a
    // tiny zip (counted as 1 MiB) ends installed, and asks the server only what it must.
    ASSERT_TRUE(server.ok());
    const std::string zip = zip_of(tmp.path(), "tiny", {{"readme.txt", "tiny v1\n"}});
    server.put("/dl/tiny.zip", zip);
    use_catalog(app_toml("tiny", "Orvane Tiny", {release_toml("1.0", server.url("/dl/tiny.zip"), sha256_hex(zip))}));
    const fs::path file = app.paths.downloads() / "tiny-tiny.zip";
    const std::string size = std::to_string(zip.size());
    // The number of entries in `ranges` is the number of requests, and an empty text is a request
    // from the start. The last three kinds cannot be told apart by size alone, because the
    // catalog's 1 MiB is far more than the real file; the checksum decides for the complete file,
    // and the server's answer for the rest.
    const struct {
        const char* what;
        std::optional<std::string> kept;
        std::vector<std::string> ranges;  // of the requests, in order
    } cases[] = {
        {"nothing kept", std::nullopt, {""}},
        {"the whole file", zip, {}},
        {"the first half", zip.substr(0, zip.size() / 2), {"bytes=" + std::to_string(zip.size() / 2) + "-"}},
        // The server has nothing past the end (416): the file starts over.
        {"more than the file", zip + "junk", {"bytes=" + std::to_string(zip.size() + 4) + "-", ""}},
        {"the right size, other bytes", std::string(zip.size(), 'x'), {"bytes=" + size + "-", ""}},
        {"an empty file", "", {""}},
    };
    // The record is written by hand so that even the first round is a reinstall into a known
    // folder.
    app.installed.apps["tiny"] =
        InstalledApp{"1.0", 1, (root / "Orvane Tiny").string(), "zip", "", false, root.string()};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The server's list grows over all rounds, so the count before each one marks where its
        // own requests begin.
        const std::size_t asked = server.requests().size();
        // The first row writes nothing. For the others a leftover from the round before is not
        // possible, since a successful install deletes its download.
        if (c.kept) write(file, *c.kept);
        act(action::Reinstall{"tiny"});
        ASSERT_TRUE(run_idle());
        EXPECT_EQ(last_toast(), "installed: Orvane Tiny 1.0");
        EXPECT_EQ(read(root / "Orvane Tiny" / "readme.txt"), "tiny v1\n");
        EXPECT_FALSE(fs::exists(file));
        const auto seen = server.requests();
        std::vector<std::string> ranges;
        for (std::size_t i = asked; i < seen.size(); ++i) ranges.push_back(seen[i].range);
        EXPECT_EQ(ranges, c.ranges);
    }

    // Uninstalled, then installed again.
    act(action::Uninstall{"tiny"});
    ASSERT_TRUE(run_idle());
    EXPECT_FALSE(fs::exists(root / "Orvane Tiny"));
    act(action::Install{"tiny", std::nullopt});
    ASSERT_TRUE(run_idle());
    EXPECT_EQ(last_toast(), "installed: Orvane Tiny 1.0");
    EXPECT_EQ(read(root / "Orvane Tiny" / "readme.txt"), "tiny v1\n");
}

TEST_F(JobQueue, AServerWithoutRangesSendsTheFileAgainAfterACancel) {
    ASSERT_TRUE(server.ok());
    server.accept_ranges(false);
    const std::string body = pattern(256 * 1024);
    server.put("/dl/kit.bin", body);
    server.hold_after(64 * 1024);
    use_catalog(app_toml("kit", "Orvane Kit", {release_toml("3.0", server.url("/dl/kit.bin"), sha256_hex(body))}));

    act(action::Install{"kit", std::nullopt});
    ASSERT_TRUE(frames_until([&] { return !app.jobs.empty() && app.jobs[0].done > 0; }));
    act(action::Cancel{"kit"});
    server.release();
    ASSERT_GT(size_of(app.paths.downloads() / "kit-kit.bin"), 0u);

    // curl refuses a whole file in answer to a range (exit code 33): the part goes, and
    // the file comes once more from its start.
    act(action::Install{"kit", std::nullopt});
    ASSERT_TRUE(run_idle());
    EXPECT_EQ(last_toast(), "installed: Orvane Kit 3.0");
    const auto seen = server.requests();
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0].range, "");
    // The second request does ask to continue: whether a server can do so is known only from its
    // answer. The third comes from the same install, without the user having to try again.
    EXPECT_NE(seen[1].range, "");
    EXPECT_EQ(seen[2].range, "");
}

TEST_F(JobQueue, FailureToastsSayWhatToDoInSpanish) {
    ASSERT_TRUE(server.ok());
    use_catalog(
        app_toml("lost", "Orvane Lost", {release_toml("4.0", server.url("/dl/lost.zip"), std::string(64, 'a'))}));
    // Changes the language of the running application, so the words around the cause and the cause
    // itself must both come out in Spanish.
    app.spanish = true;
    const struct {
        int status;
        std::string toast;
    } cases[] = {
        {404,
         "La instalación falló: el servidor respondió 404 Not Found; revisa la dirección de descarga de la "
         "versión en el catálogo (código de salida: 22)"},
        {500,
         "La instalación falló: el servidor respondió 500 Internal Server Error; vuelve a intentarlo más tarde "
         "(código de salida: 22)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.status);
        server.set_missing_status(c.status);
        act(action::Install{"lost", std::nullopt});
        ASSERT_TRUE(run_idle());
        EXPECT_EQ(last_toast(), c.toast);
    }
}

TEST_F(JobQueue, AFailedUpdateLeavesTheOldVersionWhole) {
    ASSERT_TRUE(server.ok());
    const std::string v1 = zip_of(tmp.path(), "v1", {{"readme.txt", "v1\n"}, {"bin/tern", "v1 program\n"}});
    // Bytes that do not compress, so that the archive's second half is inside the data file.
    std::mt19937 noise(13);
    // The generator has a fixed seed, so the bytes and the place where the archive is cut are the
    // same in every run.
    std::string data(200 * 1024, '\0');
    for (char& c : data) c = static_cast<char>(noise() & 0xff);
    const std::string v2 =
        zip_of(tmp.path(), "v2", {{"readme.txt", "v2\n"}, {"bin/tern", "v2 program\n"}, {"data/z.bin", data}});
    // Cut half-way, with the checksum of what is served: it downloads and verifies, and
    // the archive's listing fails part of the way in, before anything is unpacked.
    const std::string broken = v2.substr(0, v2.size() / 2);
    server.put("/dl/tern-1.zip", v1);
    server.put("/dl/tern-2.zip", broken);
    const std::string v1_release = release_toml("1.0", server.url("/dl/tern-1.zip"), sha256_hex(v1));
    use_catalog(app_toml("tern", "Orvane Tern", {v1_release}));
    act(action::Install{"tern", std::nullopt});
    ASSERT_TRUE(run_idle());
    const fs::path folder = root / "Orvane Tern";
    ASSERT_EQ(read(folder / "readme.txt"), "v1\n");
    // This file is not part of any archive, so it shows what happens to a user's own files.
    write(folder / "settings.ini", "the user's");
    const InstalledApp v1_record = app.installed.apps.at("tern");

    use_catalog(app_toml("tern", "Orvane Tern",
                         {release_toml("2.0", server.url("/dl/tern-2.zip"), sha256_hex(broken)), v1_release}));
    act(action::Update{"tern"});
    ASSERT_TRUE(run_idle());
    EXPECT_EQ(last_toast(),
              "Install failed: the archive's contents could not be read; it was deleted and will be downloaded again "
              "on the next try (exit code: 1)");
    // The record, the program and the user's file must all be as before, because the staging
    // folder is not moved into place until the new archive has proved good.
    EXPECT_EQ(app.installed.apps.at("tern"), v1_record);
    EXPECT_EQ(read(folder / "readme.txt"), "v1\n");
    EXPECT_EQ(read(folder / "bin" / "tern"), "v1 program\n");
    EXPECT_EQ(read(folder / "settings.ini"), "the user's");
    // Three files: the readme, the program and the settings.
    EXPECT_EQ(files_below(root).size(), 3u);  // no staging folder, nothing half-unpacked
    EXPECT_FALSE(fs::exists(app.paths.downloads() / "tern-tern-2.zip"));

    // A whole archive replaces the version; the user's file moves along with it.
    server.put("/dl/tern-2.zip", v2);
    use_catalog(app_toml("tern", "Orvane Tern",
                         {release_toml("2.0", server.url("/dl/tern-2.zip"), sha256_hex(v2)), v1_release}));
    act(action::Update{"tern"});
    ASSERT_TRUE(run_idle());
    EXPECT_EQ(last_toast(), "Orvane Tern updated to 2.0");
    EXPECT_EQ(read(folder / "readme.txt"), "v2\n");
    EXPECT_EQ(read(folder / "bin" / "tern"), "v2 program\n");
    EXPECT_EQ(read(folder / "data" / "z.bin"), data);
    EXPECT_EQ(read(folder / "settings.ini"), "the user's");
    // The data file makes it four, so neither a staging folder nor a copy of the old version was
    // left.
    EXPECT_EQ(files_below(root).size(), 4u);
}

// A launcher killed at any step of moving an update into place: the next start finishes
// the move, the app's record says what its folder holds, the user's file is there,
// and the update after it goes through.
TEST_F(JobQueue, AnUpdateKilledWhileMovingIntoPlaceIsFinishedByTheNextStart) {
    ASSERT_TRUE(server.ok());
    const std::string v1 = zip_of(tmp.path(), "v1", {{"readme.txt", "1.0"}, {"bin/tern", "v1 program\n"}});
    const std::string v2 = zip_of(tmp.path(), "v2", {{"readme.txt", "2.0"}, {"bin/tern", "v2 program\n"}});
    const std::string v3 = zip_of(tmp.path(), "v3", {{"readme.txt", "3.0"}, {"bin/tern", "v3 program\n"}});
    server.put("/dl/tern-1.zip", v1);
    server.put("/dl/tern-2.zip", v2);
    server.put("/dl/tern-3.zip", v3);
    // Builds a catalog from pairs of version and archive. The first digit of the version picks the
    // file on the server, so 2.0 is served as tern-2.zip.
    const auto catalog = [&](std::vector<std::pair<std::string, std::string>> releases) {
        std::vector<std::string> toml;
        for (const auto& [v, zip] : releases)
            toml.push_back(release_toml(v, server.url("/dl/tern-" + v.substr(0, 1) + ".zip"), sha256_hex(zip)));
        return app_toml("tern", "Orvane Tern", toml);
    };
    const fs::path folder = root / "Orvane Tern";
    // The steps of the move in their order. Stopping before each in turn leaves the disk in a
    // different halfway state each time.
    const MoveStep steps[] = {MoveStep::Journal, MoveStep::Aside, MoveStep::Into, MoveStep::CarryOver,
                              MoveStep::Cleanup};
    for (const MoveStep step : steps) {
        SCOPED_TRACE("stopped before step " + std::to_string(static_cast<int>(step)));
        std::error_code ec;
        // Every round starts from scratch, or the folders and records of the last stop would take
        // part in this one.
        fs::remove_all(root, ec);
        fs::remove_all(tmp / "local", ec);
        app = LauncherApp::make(std::nullopt, std::nullopt, clock.clock());
        app.settings.install_root = root.string();
        use_catalog(catalog({{"1.0", v1}}));
        app.installed = {};
        act(action::Install{"tern", std::nullopt});
        ASSERT_TRUE(run_idle());
        ASSERT_EQ(read(folder / "readme.txt"), "1.0") << last_toast();
        write(folder / "settings.ini", "the user's");
        (void)finish_frame(app);

        use_catalog(catalog({{"2.0", v2}, {"1.0", v1}}));
        act(action::Update{"tern"});
        ASSERT_EQ(app.jobs.size(), 1u);
        bool halted = false;
        // The hook notes in `halted` that the wanted step was reached and returns the same value,
        // which tells the job to stop there. `halted` is captured by reference and must live as
        // long as the job.
        app.jobs.front().halt_before = [&halted, step](MoveStep at) { return halted = at == step; };
        // An emptied queue ends the wait too, so a move that runs past the step fails the next
        // assertion at once instead of waiting for the deadline.
        ASSERT_TRUE(frames_until([&] { return halted || app.jobs.empty(); }));
        ASSERT_TRUE(halted) << last_toast();

        // The kill: nothing more of this launcher runs. The next one starts.
        app = LauncherApp::make(std::nullopt, std::nullopt, clock.clock());
        const InstalledApp* record = app.installed_app("tern");
        ASSERT_TRUE(record);
        // The readme of each archive holds nothing but its version number, so file and record can
        // be compared directly. They must agree whichever of the two versions won.
        EXPECT_EQ(read(folder / "readme.txt"), record->version);
        // Before the journal is written nothing on the disk tells of the move, so the old version
        // simply stays. From the next step on the journal exists, and the move is carried to its
        // end.
        EXPECT_EQ(record->version, step == MoveStep::Journal ? "1.0" : "2.0");
        EXPECT_EQ(record->path, folder.string());
        EXPECT_EQ(read(folder / "settings.ini"), "the user's");
        EXPECT_FALSE(fs::exists(previous_folder(folder)));
        (void)finish_frame(app);
        // The journal may go only when the record is saved, or another kill in between would lose
        // the knowledge of what the folder holds. That is why the saved record is read back from
        // the disk as well.
        EXPECT_FALSE(fs::exists(app.paths.move_journal()));
        EXPECT_EQ(load_installed(app.paths.installed()).apps.at("tern").version, record->version);

        app.settings.install_root = root.string();
        use_catalog(catalog({{"3.0", v3}, {"2.0", v2}, {"1.0", v1}}));
        act(action::Update{"tern"});
        ASSERT_TRUE(run_idle());
        EXPECT_EQ(last_toast(), "Orvane Tern updated to 3.0");
        EXPECT_EQ(read(folder / "readme.txt"), "3.0");
        EXPECT_EQ(read(folder / "bin" / "tern"), "v3 program\n");
        EXPECT_EQ(read(folder / "settings.ini"), "the user's");
        // The readme, the program and the settings: neither the stopped update nor this one left a
        // file behind.
        EXPECT_EQ(files_below(root).size(), 3u);
    }
}

// What an earlier update left aside may be the only copy of a file: it goes back into
// the app's folder where the name is free, and is never deleted.
TEST_F(JobQueue, FilesLeftAsideByAnEarlierUpdateAreNeverDeleted) {
    ASSERT_TRUE(server.ok());
    const std::string v1 = zip_of(tmp.path(), "v1", {{"readme.txt", "1.0"}});
    const std::string v2 = zip_of(tmp.path(), "v2", {{"readme.txt", "2.0"}});
    server.put("/dl/tern-1.zip", v1);
    server.put("/dl/tern-2.zip", v2);
    const std::string r1 = release_toml("1.0", server.url("/dl/tern-1.zip"), sha256_hex(v1));
    const std::string r2 = release_toml("2.0", server.url("/dl/tern-2.zip"), sha256_hex(v2));
    use_catalog(app_toml("tern", "Orvane Tern", {r1}));
    act(action::Install{"tern", std::nullopt});
    ASSERT_TRUE(run_idle());
    const fs::path folder = root / "Orvane Tern";
    // The place where an update puts the old folder while the new one moves in. Writing to it by
    // hand plays the part of an update that did not clean up.
    const fs::path aside = previous_folder(folder);

    // A name the folder lacks comes back.
    write(aside / "notes.txt", "only copy");
    use_catalog(app_toml("tern", "Orvane Tern", {r2, r1}));
    act(action::Update{"tern"});
    ASSERT_TRUE(run_idle());
    EXPECT_EQ(last_toast(), "Orvane Tern updated to 2.0");
    EXPECT_EQ(read(folder / "notes.txt"), "only copy");
    // With its file moved back the folder aside is empty, and only then does it go.
    EXPECT_FALSE(fs::exists(aside));

    // A name the folder holds too: the update stops and says where the files wait.
    write(aside / "readme.txt", "the user's own readme");
    act(action::Reinstall{"tern"});
    ASSERT_TRUE(run_idle());
    // The message names the folder, since only the user can tell which of the two files is wanted.
    EXPECT_EQ(last_toast(), "Install failed: an earlier update left files in " + aside.string() +
                                " that may be your only copy; move what you need out of it, delete it, then try "
                                "again");
    // Both files are untouched, so the update gave up before it moved anything.
    EXPECT_EQ(read(aside / "readme.txt"), "the user's own readme");
    EXPECT_EQ(read(folder / "readme.txt"), "2.0");
}

// Only a zip is unpacked under a .zip name, and nothing in it reaches past plain files,
// folders and links that stay inside; owners are never restored.
TEST_F(JobQueue, ArchivesAreOnlyPlainZipArchives) {
    ASSERT_TRUE(server.ok());
    const fs::path work = tmp / "archives";
    // Packs a folder with the given options and returns the bytes. The suffix .archive says
    // nothing about the format, so it comes from the options alone: without any, bsdtar writes a
    // tar. `fill` adds what is special about each archive.
    const auto make = [&](const std::string& name, const std::vector<std::string>& options,
                          const std::function<void(const fs::path&)>& fill) {
        const fs::path src = work / name;
        fs::create_directories(src);
        write(src / "readme.txt", name + "\n");
        fill(src);
        std::vector<std::string> args = options;
        for (const std::string& a :
             std::vector<std::string>{"-cf", (work / (name + ".archive")).string(), "-C", src.string(), "."})
            args.push_back(a);
        EXPECT_TRUE(run("bsdtar", args)) << name;
        return read(work / (name + ".archive"));
    };
    const std::string not_zip =
        "the download is not a zip archive, though its name ends in .zip; it was deleted. Check the release in the "
        "catalog";
    const auto unsafe = [](const std::string& entry) {
        return "the archive holds " + entry +
               ", which is not a plain file or folder or points outside the app's folder; it was deleted and nothing "
               "was unpacked. Tell the app's publisher";
    };
    // The first archive is refused by its format, before its entries matter. The next two are
    // proper zips, each refused for a single entry. The last holds a link to a file beside it and
    // a foreign owner, and passes.
    const struct {
        std::string name;
        std::string bytes;
        std::string failure;  // empty: installed
    } cases[] = {
        {"tar", make("tar", {}, [](const fs::path& src) { ASSERT_EQ(::mkfifo((src / "fifo").c_str(), 0644), 0); }),
         not_zip},
        {"setuid",
         make("setuid", {"--format", "zip"},
              [](const fs::path& src) {
                  write(src / "sh", "#!/bin/sh\n");
                  fs::permissions(src / "sh", fs::perms::set_uid | fs::perms::owner_all);
              }),
         unsafe("./sh")},
        {"outward",
         make("outward", {"--format", "zip"},
              [](const fs::path& src) { fs::create_symlink("../../../../etc", src / "etc"); }),
         unsafe("./etc -> ../../../../etc")},
        {"inward",
         make("inward", {"--format", "zip", "--uid", "4321", "--gid", "4321"},
              [](const fs::path& src) { fs::create_symlink("readme.txt", src / "read"); }),
         ""},
    };
    std::string catalog;
    for (const auto& c : cases) {
        server.put("/dl/" + c.name + ".zip", c.bytes);
        catalog += app_toml(c.name, "App " + c.name,
                            {release_toml("1.0", server.url("/dl/" + c.name + ".zip"), sha256_hex(c.bytes))});
    }
    use_catalog(catalog);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        act(action::Install{c.name, std::nullopt});
        ASSERT_TRUE(run_idle());
        const fs::path folder = root / ("App " + c.name);
        if (!c.failure.empty()) {
            EXPECT_EQ(last_toast(), "Install failed: " + c.failure);
            EXPECT_FALSE(fs::exists(folder));
            EXPECT_FALSE(fs::exists(staging_folder(folder)));
            // Each of the refused downloads is deleted, since the same bytes would be refused
            // again.
            EXPECT_FALSE(fs::exists(app.paths.downloads() / (c.name + "-" + c.name + ".zip")));
            EXPECT_FALSE(app.installed_app(c.name));
            continue;
        }
        EXPECT_EQ(last_toast(), "installed: App " + c.name + " 1.0");
        // Read through the link, so this shows that the link was unpacked and leads to the readme
        // beside it.
        EXPECT_EQ(read(folder / "read"), c.name + "\n");
        EXPECT_EQ(fs::status(folder / "readme.txt").permissions() & (fs::perms::set_uid | fs::perms::set_gid),
                  fs::perms::none);
        struct stat st {};
        ASSERT_EQ(::lstat((folder / "readme.txt").c_str(), &st), 0);
        // The archive names the owner 4321, yet the file belongs to the user who runs the test.
        // Run as root, an unpacker that restored owners would fail here.
        EXPECT_EQ(st.st_uid, ::getuid());
    }
}

TEST_F(JobQueue, AnInstallFolderThatTakesNoFilesSaysSo) {
    ASSERT_TRUE(server.ok());
    const std::string zip = zip_of(tmp.path(), "t", {{"readme.txt", "t\n"}});
    server.put("/dl/t.zip", zip);
    use_catalog(app_toml("tern", "Orvane Tern", {release_toml("1.0", server.url("/dl/t.zip"), sha256_hex(zip))}));
    // The root is a file: nothing can be made inside it.
    const fs::path blocked = tmp / "blocked-root";
    write(blocked, "a file");
    app.settings.install_root = blocked.string();
    act(action::Install{"tern", std::nullopt});
    ASSERT_TRUE(run_idle());
    // The system's own text follows in the parentheses, so it is left out of the comparison.
    EXPECT_TRUE(last_toast().starts_with("Install failed: cannot write to " + blocked.string() +
                                         "; free some space or check its permissions, then try again ("))
        << last_toast();
    EXPECT_FALSE(app.installed_app("tern"));
}

TEST_F(JobQueue, UninstallDeletesAllItCanAndNamesTheFolderLeft) {
    use_catalog(app_toml("tern", "Orvane Tern", {release_toml("1.0")}));
    const fs::path folder = root / "Orvane Tern";
    // Three folders, of which the middle one will be protected: a removal that stopped at its
    // first error would leave some of the others behind.
    for (const char* sub : {"a", "b", "c"}) write(folder / sub / "file.txt", sub);
    write(folder / "top.txt", "top");
    app.installed.apps["tern"] = InstalledApp{"1.0", 1, folder.string(), "zip", "", false, root.string()};
    {
        Protected locked(folder / "b");
        // Where neither way of protecting works, the deletion would simply succeed and the checks
        // below would say nothing.
        if (!locked.ok()) GTEST_SKIP() << "no way to protect a folder here";
        act(action::Uninstall{"tern"});
        ASSERT_TRUE(run_idle());
        // The folders after the protected one went too.
        EXPECT_FALSE(fs::exists(folder / "a"));
        EXPECT_FALSE(fs::exists(folder / "c"));
        EXPECT_FALSE(fs::exists(folder / "top.txt"));
        EXPECT_TRUE(fs::exists(folder / "b" / "file.txt"));
        // The app counts as uninstalled although files remain; the toast names the folder so that
        // the user can finish the work.
        EXPECT_FALSE(app.installed_app("tern"));
        EXPECT_EQ(last_toast(),
                  "Orvane Tern was uninstalled, but some files could not be deleted; close the app, "
                  "then delete " +
                      folder.string());
        app.spanish = true;
        // Looks the template up and fills it here, so the Spanish text is checked without a second
        // uninstall.
        EXPECT_EQ(fill(app.t("{name} was uninstalled, but some files could not be deleted; close the app, then "
                             "delete {folder}"),
                       {{"name", "Orvane Tern"}, {"folder", folder.string()}}),
                  "Orvane Tern se desinstaló, pero algunos archivos no se pudieron eliminar; cierra la aplicación y "
                  "elimina " +
                      folder.string());
    }
}

TEST_F(JobQueue, UninstallTrustsTheRootAnAppWasInstalledUnder) {
    ASSERT_TRUE(server.ok());
    const std::string zip = zip_of(tmp.path(), "t", {{"readme.txt", "t\n"}});
    server.put("/dl/t.zip", zip);
    use_catalog(app_toml("tern", "Orvane Tern", {release_toml("1.0", server.url("/dl/t.zip"), sha256_hex(zip))}));
    const fs::path earlier = tmp / "earlier" / "apps";
    app.settings.install_root = earlier.string();
    act(action::Install{"tern", std::nullopt});
    ASSERT_TRUE(run_idle());
    // The root is stored with the app at install time, and this is what the uninstall can rely on
    // after the setting has changed.
    ASSERT_EQ(app.installed.apps.at("tern").install_root, earlier.string());

    // The folder setting changes; the app's own record still names where it went.
    app.settings.install_root = (tmp / "later").string();
    act(action::Uninstall{"tern"});
    ASSERT_TRUE(run_idle());
    EXPECT_EQ(last_toast(), "Orvane Tern was uninstalled");
    EXPECT_FALSE(fs::exists(earlier / "Orvane Tern"));
    // The root itself stays, even though it is empty now and no longer in use.
    EXPECT_TRUE(fs::exists(earlier));

    // A recorded root reaches only the folder directly inside it, and never from a drive's root.
    const struct {
        fs::path folder;
        std::string root;
    } refused[] = {
        {tmp / "earlier" / "docs" / "deep", (tmp / "earlier").string()},
        {tmp / "earlier" / "docs", "/"},
        {tmp / "earlier" / "docs", "earlier"},
        {tmp / "earlier" / "docs", ""},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.folder.string() + " under " + c.root);
        write(c.folder / "precious.txt", "keep me");
        app.installed.apps["tern"] = InstalledApp{"1.0", 1, c.folder.string(), "zip", "", false, c.root};
        act(action::Uninstall{"tern"});
        ASSERT_TRUE(run_idle());
        EXPECT_TRUE(fs::exists(c.folder / "precious.txt"));
    }
}

TEST_F(JobQueue, AnEmptyOrRelativeInstallRootMeansTheDefault) {
    use_catalog(app_toml("tern", "Orvane Tern", {release_toml("1.0", "https://downloads.example/t.zip")}));
    const fs::path default_root = tmp / "local" / "Programs";
    // Empty, blank and relative settings are treated alike. A relative path would depend on the
    // folder the launcher was started from, so it is not used as a root.
    for (const char* setting : {"", "  ", "apps", "./apps", "../apps"}) {
        SCOPED_TRACE(setting);
        app.settings.install_root = setting;
        // The job is only queued and no frame runs, so nothing is downloaded; its folder and root
        // are already fixed at this point.
        app.queue("tern", JobKind::Install, std::nullopt);
        ASSERT_EQ(app.jobs.size(), 1u);
        EXPECT_EQ(app.jobs[0].dir, default_root / "Orvane Tern");
        EXPECT_EQ(app.jobs[0].root, default_root);
        app.jobs.clear();
    }
}

TEST_F(JobQueue, UninstallUnpinsAndReleasesTheHeldVersionButKeepsItHidden) {
    use_catalog(app_toml("egret", "Orvane Egret", {release_toml("1.0")}) +
                app_toml("plover", "Orvane Plover", {release_toml("2.0")}));
    // The second round uninstalls an app that has no record. The settings must be cleaned up in
    // the same way and both files marked for saving.
    for (bool recorded : {true, false}) {
        SCOPED_TRACE(recorded);
        Settings& s = app.settings;
        // The id is pinned twice on purpose: every occurrence has to go, not just the first.
        s.pinned = {"egret", "plover", "egret"};
        s.versions = {{"egret", "0.9"}, {"plover", "1.0"}};
        s.hidden = {"egret"};
        s.launch_flags = {{"egret", "--fast"}};
        s.launches = {{"egret", 3}};
        s.notified = {{"egret", "1.0"}};
        app.installed.apps.clear();
        if (recorded) app.installed.apps["egret"] = InstalledApp{"0.9", 1, "", "demo", "", true};
        app.installed.apps["plover"] = InstalledApp{"1.0", 1, "", "demo", "", true};
        app.settings_dirty = false;
        app.installed_dirty = false;

        act(action::Uninstall{"egret"});
        ASSERT_TRUE(run_idle());
        EXPECT_EQ(s.pinned, (std::vector<std::string>{"plover"}));
        EXPECT_EQ(s.versions, (std::map<std::string, std::string>{{"plover", "1.0"}}));
        EXPECT_EQ(s.hidden, (std::vector<std::string>{"egret"}));
        // Launch options, launch counts and notices stay with the id, so they are there again if
        // the app is installed later.
        EXPECT_EQ(s.launch_flags.size(), 1u);
        EXPECT_EQ(s.launches.size(), 1u);
        EXPECT_EQ(s.notified.size(), 1u);
        EXPECT_FALSE(app.installed_app("egret"));
        EXPECT_TRUE(app.installed_app("plover"));
        EXPECT_TRUE(app.settings_dirty);
        EXPECT_TRUE(app.installed_dirty);
        EXPECT_EQ(last_toast(), "Orvane Egret was uninstalled");
    }
}

}  // namespace
}  // namespace ov
