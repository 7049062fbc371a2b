#pragma once
// Running the queue's first job and recording what it did.

#include <filesystem>
#include <string_view>

namespace ov {

struct LauncherApp;
struct Job;
struct Settings;

// The folder new installs go into: the chosen one when it is a full path, else the default.
std::filesystem::path install_root(const Settings& settings);

// Starts or advances the first job; records its result when it ends.
void run_job_queue(LauncherApp& app, float dt);
// Removes the app's job from the queue and stops it.
void cancel_job(LauncherApp& app, std::string_view id);

}  // namespace ov
