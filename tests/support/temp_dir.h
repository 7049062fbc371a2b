#pragma once
// A fresh folder under the system's temporary folder, removed with everything in it.

#include <atomic>
#include <filesystem>
#include <optional>
#include <random>
#include <string>
#include <system_error>

#include "platform/environment.h"
#include "platform/files.h"

namespace ov::test {

class TempDir {
public:
    TempDir() {
        // One random tag per test program keeps programs running side by side apart.
        static const unsigned tag = std::random_device{}();
        static std::atomic<int> counter{0};
        path_ = std::filesystem::temp_directory_path() /
                ("suiteov-test-" + std::to_string(tag) + "-" + std::to_string(counter++));
        std::filesystem::remove_all(path_);
        std::filesystem::create_directories(path_);
    }
    ~TempDir() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

private:
    std::filesystem::path path_;
};

// Sets an environment variable for the life of the object, then restores it.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const char* value) : name_(name), old_(platform::env(name)) {
        platform::set_env(name, value ? std::optional<std::string>(value) : std::nullopt);
    }
    // Paths as UTF-8 (path::c_str() gives wide text on Windows).
    ScopedEnv(const char* name, const std::filesystem::path& value)
        : ScopedEnv(name, platform::path_to_utf8(value).c_str()) {}
    ~ScopedEnv() { platform::set_env(name_.c_str(), old_); }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    std::string name_;
    std::optional<std::string> old_;
};

}  // namespace ov::test
