#pragma once
// The launcher's two data folders: roaming (what the user chose: catalog, settings)
// and local (what belongs to this machine: installed apps, downloads).

#include <filesystem>

namespace ov {

struct Paths {
    std::filesystem::path roaming;
    std::filesystem::path local;

    // Reads the environment only; no folder is created.
    static Paths make();

    std::filesystem::path catalog() const;
    std::filesystem::path settings() const;
    std::filesystem::path downloads() const;
    std::filesystem::path installed() const;
    // The last catalog feed taken, and the folder a feed is fetched into.
    std::filesystem::path feed_cache() const;
    std::filesystem::path feed_downloads() const;
    std::filesystem::path feed_trust() const;
    // Held by the running launcher: one per user.
    std::filesystem::path instance_lock() const;
    // Written before an unpacked version moves into an app's folder, removed once the
    // app's record is saved: a start that finds it finishes the move.
    std::filesystem::path move_journal() const;
    // The baked fonts, kept so the next start need not bake them again.
    std::filesystem::path font_cache() const;

    // Where apps go when the settings name no folder: "Programs" directly in the local
    // base, without the launcher's own level. Read anew on every call.
    static std::filesystem::path default_install_root();
};

}  // namespace ov
