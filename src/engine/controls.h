#pragma once
// What each app's status caption, main button and "more" menu say and do.
// The views draw these; the rules live here so they run without a window.

#include <optional>
#include <string>
#include <vector>

#include "engine/actions.h"
#include "engine/list_model.h"

namespace ov {

struct LauncherApp;
struct AppEntry;

enum class CaptionColor { Dim, Ink };

struct Caption {
    std::string text;  // drawn in capitals
    CaptionColor color = CaptionColor::Ink;
};

Caption status_caps(const LauncherApp& app, const AppEntry& entry, AppStatus status);

struct MainButton {
    std::string label;
    bool primary = true;
    bool enabled = true;
    bool progress = false;  // a progress pill instead of a button
    std::optional<Action> on_click;
    std::string spoken{};  // the label without its glyph, for a screen reader; empty: the label
};

// `large` is the form of the cards view's large card.
MainButton main_button_model(const LauncherApp& app, const AppEntry& entry, bool large);

// Progress of the app's job for the progress pill: fraction and text.
struct Progress {
    float fraction = 0;
    std::string text = "\u2026";
};
Progress job_progress(const LauncherApp& app, const AppEntry& entry);

struct MenuItem {
    std::string label;  // empty: a separator
    std::optional<Action> action;
};

// The items of an app's "more" menu, in order, each only under its condition.
std::vector<MenuItem> more_menu(const LauncherApp& app, const AppEntry& entry);

}  // namespace ov
