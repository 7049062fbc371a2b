#pragma once
// Running the queue's first job and recording what it did.

#include <string_view>

namespace ov {

struct LauncherApp;
struct Job;

// Starts or advances the first job; records its result when it ends.
void run_job_queue(LauncherApp& app, float dt);
// Removes the app's job from the queue and stops it.
void cancel_job(LauncherApp& app, std::string_view id);

}  // namespace ov
