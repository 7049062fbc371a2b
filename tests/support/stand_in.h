#pragma once
// Programs that stand in for system tools (curl, msiexec, ...): each records the
// arguments it was given and exits with a chosen code. Their folder goes first on PATH
// for the life of the object, so programs started by name find them before the real ones
// (on Windows, only those that are not in the system folder, which is searched first).
// On POSIX they are shell scripts; on Windows, copies of tests/win32/stand_in.cpp's
// program, which cannot run `extra` shell text.

#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/environment.h"
#include "platform/files.h"
#include "platform/process.h"
#include "support/temp_dir.h"

namespace ov::test {

class StandIns {
public:
    // `dir` must exist; the scripts and their records live in it.
    explicit StandIns(const std::filesystem::path& dir)
        : bin_(dir / "stand-in-bin"), log_(dir / "stand-in-log"), path_("PATH", search_path(bin_).c_str()) {
        std::filesystem::create_directories(bin_);
        std::filesystem::create_directories(log_);
    }

    // A tool named `name` that records its arguments, then runs `extra` (shell text), then
    // exits with `exit_code`. The record appears whole: it is written aside and renamed.
    void add(const std::string& name, int exit_code = 0, const std::string& extra = "") const {
#ifdef _WIN32
        (void)extra;
        const auto program = platform::executable_path();
        if (program)
            std::filesystem::copy_file(program->parent_path() / "stand_in.exe", bin_ / (name + ".exe"),
                                       std::filesystem::copy_options::overwrite_existing);
        std::ofstream(bin_ / (name + ".exit"), std::ios::trunc) << exit_code << "\n";
#else
        const auto script = bin_ / name;
        const auto record = record_of(name).string();
        {
            std::ofstream out(script, std::ios::trunc);
            out << "#!/bin/sh\n"
                << "for a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" << record << ".part'\n"
                << "mv '" << record << ".part' '" << record << "'\n"
                << extra << "\n"
                << "exit " << exit_code << "\n";
        }
        (void)platform::make_executable(script);
#endif
    }

    // The arguments of the tool's last run, one per line of the record; absent when it never ran.
    std::optional<std::vector<std::string>> args_of(const std::string& name) const {
        std::ifstream in(record_of(name));
        if (!in) return std::nullopt;
        std::vector<std::string> args;
        for (std::string line; std::getline(in, line);) args.push_back(line);
        return args;
    }

    // Waits a bounded while for a tool started detached to leave its record.
    std::optional<std::vector<std::string>> wait_for_args_of(const std::string& name) const {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!std::filesystem::exists(record_of(name)) && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        return args_of(name);
    }

    // The system's tools as these stand-ins: for what starts tools by full path.
    platform::Tools tools() const { return platform::tools_in(bin_); }

    void forget(const std::string& name) const { std::filesystem::remove(record_of(name)); }

private:
    static std::string search_path(const std::filesystem::path& bin) {
#ifdef _WIN32
        constexpr char kSeparator = ';';
#else
        constexpr char kSeparator = ':';
#endif
        const auto old = platform::env("PATH");
        return platform::path_to_utf8(bin) + (old && !old->empty() ? kSeparator + *old : std::string());
    }
    std::filesystem::path record_of(const std::string& name) const { return log_ / (name + ".args"); }

    std::filesystem::path bin_;
    std::filesystem::path log_;
    ScopedEnv path_;
};

}  // namespace ov::test
