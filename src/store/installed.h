#pragma once
// The record of apps the launcher put on this machine: installed.json in the local data folder.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "platform/result.h"
#include "store/loaded.h"

namespace ov {

struct InstalledApp {
    std::string version;
    std::int64_t installed_at = 0;
    std::string path;
    std::string kind;  // "msi", "zip", "exe", "simulated", "demo" or anything a file says
    std::string package;
    bool demo = false;
    // The install root in force when the app was first installed; files of an earlier
    // version lack it.
    std::string install_root = {};

    bool operator==(const InstalledApp&) const = default;
};

// Hashes any string-like key, so lookups by std::string_view allocate nothing.
struct TextHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
};

struct Installed {
    std::unordered_map<std::string, InstalledApp, TextHash, std::equal_to<>> apps;

    const InstalledApp* find(std::string_view id) const;
    bool operator==(const Installed&) const = default;
};

// Never fails: a missing file gives an empty record; a damaged one every app record
// that reads on its own.
Installed load_installed(const std::filesystem::path& path);
// The same, saying how the file read.
Loaded<Installed> read_installed(const std::filesystem::path& path);
// The file is replaced in one step (platform::replace_file); on failure it is left as it was.
Status save_installed(const std::filesystem::path& path, const Installed& installed);

std::string installed_to_json(const Installed& installed);
std::optional<Installed> installed_from_json(std::string_view text);
// Every app record of a damaged text that reads on its own.
Installed installed_salvaged(std::string_view text);

}  // namespace ov
