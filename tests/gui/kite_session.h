#pragma once
// The world of a window-session test: a data folder whose catalog holds one app, "kite",
// served from a web server on 127.0.0.1 (a zip with a script that leaves a mark when it
// runs), and a session script run under xvfb-run until it ends.

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "platform/files.h"
#include "platform/process.h"
#include "platform/text.h"
#include "support/http_server.h"
#include "support/temp_dir.h"

namespace ov::test {

// A zip holding `kite`, which writes $APPDATA/kite-opened, and `padding` bytes that do
// not compress, to make a download that takes a while.
inline std::string kite_zip(const std::filesystem::path& work, std::size_t padding = 0) {
    namespace fs = std::filesystem;
    const fs::path src = work / "kite-src";
    fs::create_directories(src);
    {
        std::ofstream script(src / "kite");
        script << "#!/bin/sh\necho opened > \"$APPDATA/kite-opened\"\n";
    }
    fs::permissions(src / "kite", fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                      fs::perms::others_read | fs::perms::others_exec);
    std::vector<std::string> files{"kite"};
    if (padding > 0) {
        std::mt19937 noise(7);
        std::string bytes(padding, '\0');
        for (char& c : bytes) c = static_cast<char>(noise());
        std::ofstream(src / "padding.bin", std::ios::binary) << bytes;
        files.emplace_back("padding.bin");
    }
    const fs::path zip = work / "kite.zip";
    std::vector<std::string> args{"-a", "-cf", platform::path_to_utf8(zip), "-C", platform::path_to_utf8(src)};
    args.insert(args.end(), files.begin(), files.end());
    auto child = platform::Child::start("bsdtar", args);
    if (!child || !child->wait()) return {};
    auto bytes = platform::read_file(zip);
    return bytes ? std::move(bytes).value() : std::string();
}

// The launcher's folders under `dir`, a catalog with "Orvane Kite" downloaded from
// `server` at /kite.zip, and programs installed under dir/programs. `settings`: more
// members of settings.json, each after a comma.
class KiteHome {
public:
    KiteHome(const TempDir& dir, HttpServer& server, const std::string& zip, const std::string& settings = "")
        : appdata_("APPDATA", dir / "roaming"),
          local_("LOCALAPPDATA", dir / "local"),
          profile_("USERPROFILE", dir / "profile"),
          asan_("ASAN_OPTIONS", "detect_leaks=0") {  // the system's GL libraries leak at exit
        server.put("/kite.zip", zip);
        platform::Sha256 hash;
        hash.update(zip);
        std::filesystem::create_directories(dir / "roaming" / "SuiteOV");
        std::ofstream(dir / "roaming" / "SuiteOV" / "catalog.toml")
            << "[[apps]]\nid = \"kite\"\nname = \"Orvane Kite\"\nreleases = [{ version = \"1.0.0\", download_url = \""
            << server.url("/kite.zip") << "\", sha256 = \"" << hash.finish() << "\", size = " << zip.size() << " }]\n";
        std::ofstream(dir / "roaming" / "SuiteOV" / "settings.json")
            << "{\"install_root\": \"" << platform::path_to_utf8(dir / "programs") << "\"" << settings << "}";
    }

private:
    ScopedEnv appdata_, local_, profile_, asan_;
};

// Runs xvfb-run with `args` until it ends or five minutes pass (it is stopped then),
// calling `tick` every 100 ms meanwhile. The exit status, or an error text.
inline Result<platform::ExitStatus> run_session(const std::vector<std::string>& args,
                                                const std::function<void()>& tick = {}) {
    auto child = platform::Child::start("xvfb-run", args);
    if (!child) return Error{child.error()};
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::minutes(5);
    while (std::chrono::steady_clock::now() < give_up) {
        auto polled = child->poll();
        if (!polled) return Error{polled.error()};
        if (*polled) return **polled;
        if (tick) tick();
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    child->terminate();
    return Error{"the session did not end"};
}

}  // namespace ov::test
