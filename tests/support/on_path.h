#pragma once
// Whether a program can be found on PATH, so tests can skip when a tool is missing.

#include <algorithm>
#include <filesystem>
#include <string>

#include "platform/environment.h"
#include "platform/files.h"

namespace ov::test {

inline bool on_path(const std::string& program) {
    const auto path = platform::env("PATH");
    if (!path) return false;
    std::size_t start = 0;
    while (start <= path->size()) {
        const std::size_t end = std::min(path->find(':', start), path->size());
        const std::filesystem::path dir = path->substr(start, end - start);
        if (!dir.empty() && platform::path_exists(dir / program)) return true;
        start = end + 1;
    }
    return false;
}

}  // namespace ov::test
