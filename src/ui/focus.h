#pragma once
// The keyboard's ring. Controls that take the keyboard register as stops each frame, in
// the order a person reads them; Tab and Shift+Tab move the ring along last frame's
// stops, Space and Enter act on the stop that has it. A trap (a dialog, a drawer, a menu)
// keeps the ring among its own stops while it is open and gives it back when it closes.
// A press of the pointer hides the ring; the next key brings it back where it was.

#include <imgui.h>

#include <cstdint>
#include <vector>

#include "base/color.h"
#include "ui/frame.h"

struct ImGuiWindow;

namespace ov::ui {

enum class StopKind : std::uint8_t {
    Control,    // Space and Enter press it; the toolkit draws the ring around it
    Composite,  // a list: the arrows move within it and it draws its own ring
    Text,       // a text entry: it takes the typing when the ring arrives
};

struct Stop {
    ImGuiID id = 0;
    Rect rect;
    float rounding = 0;
    StopKind kind = StopKind::Control;
    ImGuiID trap = 0;
    ImGuiID after = 0;
    ImGuiWindow* window = nullptr;
};

struct Trap {
    ImGuiID id = 0;
    bool arrows = false;    // a menu: Up and Down move the ring as Shift+Tab and Tab do
    ImGuiID give_back = 0;  // where the ring was when it opened
};

// Kept in the toolkit's Context, one per ImGui context.
struct FocusState {
    ImGuiID focused = 0;
    bool ring = false;                // shown: the keyboard moved or used it since the last press
    bool arrived = false;             // the ring reached `focused` this frame
    bool arrive_next = false;         // ... at the end of the last frame, for this one
    bool activate = false;            // Space or Enter this frame, for `focused`
    bool menu = false;                // Shift+F10 or the Menu key this frame, for `focused`
    std::vector<ImGuiID> pressed;     // pressed this frame by a screen reader, wherever the ring is
    std::vector<ImGuiID> press_next;  // ... asked for since the last frame began
    std::vector<Stop> stops, last_stops;
    std::vector<Trap> traps, last_traps;
    std::vector<ImGuiID> open_traps;  // begun and not yet ended, innermost last
    Color ring_color = 0xFFFFFFFF;
};

// Called by the frame around the views.
void begin_focus_frame(const Frame& frame);
void end_focus_frame();

// Registers a stop in the current window. Returns whether it has the keyboard.
// `after`: the stop it follows in the tab order, when that is not the one registered before it.
bool tab_stop(ImGuiID id, const Rect& rect, StopKind kind = StopKind::Control, float rounding = 0, ImGuiID after = 0);
// A stock ImGui widget as a stop; Space and Enter activate it as a click would. The
// widget's id and place, or those of the last item; a disabled one is no stop.
bool stock_stop(ImGuiID id, const Rect& rect, float rounding = 0);
bool last_item_stop(float rounding = 0);

void begin_trap(ImGuiID id, bool arrows = false);
void end_trap();

ImGuiID focused_id();  // 0: none
bool has_focus(ImGuiID id);
// The ring reached `id` this frame (by Tab, an arrow or a trap opening or closing).
bool focus_arrived(ImGuiID id);
// Space or Enter pressed this frame while `id` has the keyboard, or a screen reader
// pressed `id`: either acts as a click.
bool activated(ImGuiID id);
// A screen reader's press of `id`, acted on in the next frame.
void press_next_frame(ImGuiID id);
// Shift+F10 or the Menu key pressed this frame while `id` has the keyboard.
bool menu_requested(ImGuiID id);
bool ring_shown();
// Moves the keyboard to `id`; `show` shows the ring.
void set_focus(ImGuiID id, bool show);
void set_ring_color(Color color);

}  // namespace ov::ui
