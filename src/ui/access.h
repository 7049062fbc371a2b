#pragma once
// What a screen reader is told of the window: a tree of the controls the views drew
// this frame, each with its role, name, states and place. Views describe a control
// right where they draw it; the tree is built anew each frame, and only while an
// assistive technology asks for it (`want_access`), so that it costs nothing otherwise.
// Ids are the controls' own, so they stay the same from frame to frame.

#include <imgui.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/access_bridge.h"
#include "ui/frame.h"

namespace ov::ui {

// The roles and states the platform's bridge passes on to screen readers.
using Role = platform::AccessRole;
namespace state = platform::access_state;

struct AccessNode {
    ImGuiID id = 0;
    Role role = Role::Button;
    std::string name{};
    Rect bounds{};  // in points; multiply by the display scale for pixels
    std::uint32_t states = 0;
    std::string description{};
    std::string text{};  // an entry's contents
    float value = -1;    // a progress bar's fraction, 0 to 1; -1 for none
    ImGuiID parent = 0;  // 0: the window; set by the tree
};

struct AccessState {
    bool wanted = false;
    std::vector<AccessNode> building;
    std::vector<AccessNode> tree;  // the last whole frame's, parents before children
    std::vector<ImGuiID> open_groups;
};

// Turned on while an assistive technology listens (and by tests).
void want_access(bool wanted);
bool access_wanted();

// Called by the frame around the views; the window itself is the root, id 0.
void begin_access_frame();
void end_access_frame();

// A control in the innermost open group.
void expose(AccessNode node);
// The last stock ImGui widget, by its own id and place.
void expose_last_item(Role role, std::string_view name, std::uint32_t states = 0);
// The node exposed last, to add what the call did not carry; only while access is wanted.
AccessNode& access_last();
// A control that holds others: the ones exposed until end_group() are its children.
void begin_group(AccessNode node);
void end_group();

// The tree of the last whole frame.
const std::vector<AccessNode>& access_tree();

// That tree for the platform's bridge: `window` is where the window is on the screen, in
// pixels, and `scale` its pixels per point.
platform::AccessibleTree screen_tree(std::string window_name, platform::ScreenRect window, float scale, bool active);
// Carries out a screen reader's request at the next frame.
void take_access_request(const platform::AccessRequest& request);

}  // namespace ov::ui
