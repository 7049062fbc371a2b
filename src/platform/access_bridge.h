#pragma once
// The window's controls as the system's screen-reader service sees them: AT-SPI2 over
// D-Bus on Linux, UI Automation on Windows. The window hands over the tree it drew each
// frame; the bridge answers the screen reader's questions from the last tree on its own
// thread, tells it what changed, and queues what it asks the window to do (press a
// control, move the keyboard there), which the window takes at its next frame.
// While no assistive technology listens, the bridge asks for no tree and costs nothing.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace ov::platform {

enum class AccessRole : std::uint8_t {
    Window,
    Button,
    Link,
    CheckBox,
    RadioButton,
    ComboBox,
    Menu,
    MenuItem,
    List,
    ListItem,
    Table,
    Row,
    ColumnHeader,
    Entry,
    ProgressBar,
    Dialog,
    Notification,
};

// A node's states, as bits.
namespace access_state {
inline constexpr std::uint32_t kDisabled = 1u << 0;
inline constexpr std::uint32_t kChecked = 1u << 1;
inline constexpr std::uint32_t kExpanded = 1u << 2;
inline constexpr std::uint32_t kSelected = 1u << 3;
inline constexpr std::uint32_t kModal = 1u << 4;
inline constexpr std::uint32_t kSortedUp = 1u << 5;
inline constexpr std::uint32_t kSortedDown = 1u << 6;
inline constexpr std::uint32_t kFocused = 1u << 7;
inline constexpr std::uint32_t kFocusable = 1u << 8;
}  // namespace access_state

struct ScreenRect {
    int x = 0, y = 0, width = 0, height = 0;  // screen pixels
};

struct AccessibleNode {
    std::uint32_t id = 0;      // the control's own, the same from frame to frame; never 0
    std::uint32_t parent = 0;  // 0: the window
    AccessRole role = AccessRole::Button;
    std::string name{};
    std::string description{};
    std::string text{};  // an entry's contents
    ScreenRect bounds{};
    std::uint32_t states = 0;
    float value = -1;  // a progress bar's fraction, 0 to 1; -1 for none
};

// One frame's tree: the window, then its nodes, parents before children.
struct AccessibleTree {
    std::string window_name{};
    ScreenRect window{};
    bool window_active = false;
    std::vector<AccessibleNode> nodes{};
};

// What differs between two frames' trees, for the events a screen reader is sent.
struct AccessChanges {
    bool children = false;                 // a node came or went (the structure changed)
    std::vector<std::uint32_t> added{};    // nodes new in the later tree
    std::vector<std::uint32_t> removed{};  // nodes gone from it
    std::vector<std::uint32_t> renamed{};  // name or description changed
    std::vector<std::uint32_t> texts{};    // an entry's contents changed
    std::vector<std::uint32_t> values{};   // a progress bar's value changed
    // A kept node whose states changed, and the bits that flipped.
    std::vector<std::pair<std::uint32_t, std::uint32_t>> states{};
    std::optional<std::uint32_t> focus{};    // the node that took the keyboard; 0: the window
    std::vector<std::uint32_t> announced{};  // notifications that appeared: read once
};
AccessChanges access_changes(const AccessibleTree& before, const AccessibleTree& after);

// What a screen reader asked the window to do.
struct AccessRequest {
    enum class Kind : std::uint8_t {
        Press,  // what a click on the control does
        Focus,  // move the keyboard's ring to the control
    };
    Kind kind = Kind::Press;
    std::uint32_t id = 0;
};

class AccessBridge {
public:
    // `native`: the window's system handle (an HWND on Windows; unused elsewhere).
    // `wake` is called on another thread when a request waits or when the bridge
    // starts or stops wanting the tree; the window then runs a frame.
    AccessBridge(void* native, std::function<void()> wake);
    ~AccessBridge();
    AccessBridge(const AccessBridge&) = delete;
    AccessBridge& operator=(const AccessBridge&) = delete;

    // An assistive technology listens: the window should build and publish its tree.
    bool wanted() const;
    // The tree of the frame just drawn. Events go out for what differs from the last one.
    void publish(AccessibleTree tree);
    // What was asked since the last call, oldest first.
    std::vector<AccessRequest> take_requests();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace ov::platform
