#pragma once
// A launcher on a clean machine: its data folders in a temporary folder and a clock
// the test moves by hand.

#include <chrono>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "catalog/catalog.h"
#include "engine/actions.h"
#include "engine/launcher_app.h"
#include "platform/clock.h"
#include "support/temp_dir.h"

namespace ov::test {

// The app id an action names; empty for one that names none.
inline std::string action_id(const Action& action) {
    return std::visit(
        [](const auto& a) -> std::string {
            if constexpr (requires { a.id; }) return a.id;
            else
                return {};
        },
        action);
}

// Carries out the queued actions of the given kinds through apply_actions and leaves
// the others queued, so a view test sees what else was asked for.
template <class... Kinds>
void carry_out(LauncherApp& app) {
    std::vector<Action> chosen, kept;
    for (Action& a : std::exchange(app.actions, {}))
        ((std::holds_alternative<Kinds>(a) || ...) ? chosen : kept).push_back(std::move(a));
    app.actions = std::move(chosen);
    apply_actions(app);
    app.actions = std::move(kept);
}

struct FakeTime {
    platform::Instant monotonic = platform::Instant{} + std::chrono::hours(1000);
    std::int64_t wall = 1'800'000'000;

    void advance(std::chrono::milliseconds by) {
        monotonic += by;
        wall += std::chrono::duration_cast<std::chrono::seconds>(by).count();
    }
};

// Shared so the clock outlives copies of the app's std::function members.
inline platform::Clock fake_clock(const std::shared_ptr<FakeTime>& time) {
    return {[time] { return time->monotonic; }, [time] { return time->wall; }};
}

class AppFixture {
public:
    AppFixture()
        : appdata_("APPDATA", (dir_ / "roaming").c_str()),
          localappdata_("LOCALAPPDATA", (dir_ / "local").c_str()),
          userprofile_("USERPROFILE", (dir_ / "profile").c_str()),
          data_("XDG_DATA_HOME", (dir_ / "data").c_str()) {}

    LauncherApp make(std::optional<std::string> presets = std::nullopt,
                     std::optional<std::filesystem::path> screenshot = std::nullopt) {
        return LauncherApp::make(std::move(screenshot), std::move(presets), fake_clock(time));
    }

    std::filesystem::path roaming() const { return dir_ / "roaming" / "SuiteOV"; }
    std::filesystem::path local() const { return dir_ / "local" / "SuiteOV"; }
    const std::filesystem::path& root() const { return dir_.path(); }

    std::shared_ptr<FakeTime> time = std::make_shared<FakeTime>();

private:
    TempDir dir_;
    ScopedEnv appdata_;
    ScopedEnv localappdata_;
    ScopedEnv userprofile_;
    ScopedEnv data_;  // menu entries of installed apps
};

// Apps from a catalog text; the test fails loudly when the text does not parse.
inline std::vector<AppEntry> apps_from(std::string_view toml) {
    auto parsed = parse_catalog(toml);
    if (!parsed) throw std::runtime_error(parsed.error());
    return std::move(parsed->apps);
}

}  // namespace ov::test
