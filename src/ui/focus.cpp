#include "ui/focus.h"

#include <imgui_internal.h>

#include <algorithm>
#include <optional>

#include "ui/context.h"

namespace ov::ui {
namespace {

FocusState& focus_state() { return context().focus; }

bool key_pressed(ImGuiKey key) { return ImGui::IsKeyPressed(ImGui::GetKeyIndex(key), true); }

bool typing() { return ImGui::GetIO().WantTextInput; }

// The stops the ring may move among: those of the innermost trap still open, or of no trap.
std::vector<const Stop*> reachable(const FocusState& s) {
    const ImGuiID trap = s.last_traps.empty() ? 0 : s.last_traps.back().id;
    std::vector<const Stop*> out;
    for (const Stop& stop : s.last_stops)
        if (stop.trap == trap && stop.after == 0) out.push_back(&stop);
    // A stop that names the one it follows goes right after it.
    for (const Stop& stop : s.last_stops) {
        if (stop.trap != trap || stop.after == 0) continue;
        const auto at = std::find_if(out.begin(), out.end(), [&](const Stop* o) { return o->id == stop.after; });
        out.insert(at == out.end() ? out.end() : at + 1, &stop);
    }
    return out;
}

void move(FocusState& s, int step) {
    const std::vector<const Stop*> stops = reachable(s);
    s.ring = true;
    if (stops.empty()) return;
    const auto at = std::find_if(stops.begin(), stops.end(), [&](const Stop* stop) { return stop->id == s.focused; });
    const auto count = static_cast<std::ptrdiff_t>(stops.size());
    std::ptrdiff_t index = 0;
    if (at == stops.end()) index = step > 0 ? 0 : count - 1;
    else
        index = ((at - stops.begin()) + step + count) % count;
    s.focused = stops[static_cast<std::size_t>(index)]->id;
    s.arrived = true;
}

}  // namespace

void begin_focus_frame(const Frame& frame) {
    FocusState& s = focus_state();
    // Swapped, not moved: the vectors keep their room from frame to frame.
    s.last_stops.swap(s.stops);
    s.stops.clear();
    s.last_traps.swap(s.traps);
    s.traps.clear();
    s.open_traps.clear();
    s.arrived = std::exchange(s.arrive_next, false);
    s.activate = false;
    s.pressed.swap(s.press_next);
    s.press_next.clear();
    s.menu = frame.menu_pressed && s.focused != 0;
    if (s.menu) s.ring = true;

    const ImGuiIO& io = ImGui::GetIO();
    // A press of the pointer hides the ring; the control pressed takes the keyboard.
    if (ImGui::IsMouseClicked(ImGuiMouseButton_Left) || ImGui::IsMouseClicked(ImGuiMouseButton_Right)) s.ring = false;

    const bool arrows = !s.last_traps.empty() && s.last_traps.back().arrows;
    int step = 0;
    if (key_pressed(ImGuiKey_Tab) && !io.KeyCtrl && !io.KeyAlt) step = io.KeyShift ? -1 : 1;
    if (arrows && key_pressed(ImGuiKey_DownArrow)) step = 1;
    if (arrows && key_pressed(ImGuiKey_UpArrow)) step = -1;
    if (step != 0) {
        ImGui::NavMoveRequestCancel();  // the ring moves, not ImGui's own tabbing between text entries
        // A text entry lets go of the keyboard as the ring leaves it.
        if (typing()) ImGui::ClearActiveID();
        move(s, step);
        return;
    }
    if (!typing() && s.focused != 0 &&
        (key_pressed(ImGuiKey_Space) || key_pressed(ImGuiKey_Enter) || key_pressed(ImGuiKey_KeyPadEnter))) {
        s.activate = true;
        s.ring = true;
    }
}

void end_focus_frame() {
    FocusState& s = focus_state();
    // A trap that closed gives the ring back; one that opened takes it to its first stop. A
    // dialog opened from a menu gives it back, when it closes, where the menu would have.
    std::optional<ImGuiID> given_back;
    for (const Trap& trap : s.last_traps) {
        const bool still_open =
            std::any_of(s.traps.begin(), s.traps.end(), [&](const Trap& t) { return t.id == trap.id; });
        if (still_open) continue;
        s.focused = trap.give_back;
        s.arrive_next = true;
        given_back = trap.give_back;
    }
    for (Trap& trap : s.traps) {
        const bool was_open =
            std::any_of(s.last_traps.begin(), s.last_traps.end(), [&](const Trap& t) { return t.id == trap.id; });
        if (was_open) continue;
        if (given_back) trap.give_back = *given_back;
        const auto first =
            std::find_if(s.stops.begin(), s.stops.end(), [&](const Stop& stop) { return stop.trap == trap.id; });
        const bool inside = std::any_of(s.stops.begin(), s.stops.end(),
                                        [&](const Stop& stop) { return stop.trap == trap.id && stop.id == s.focused; });
        if (first != s.stops.end() && !inside) {
            s.focused = first->id;
            s.arrive_next = true;
        }
    }

    if (!s.ring) return;
    const auto stop = std::find_if(s.stops.begin(), s.stops.end(), [&](const Stop& st) { return st.id == s.focused; });
    if (stop == s.stops.end() || stop->kind == StopKind::Composite || !stop->window) return;
    // Drawn last in the stop's window and outside its clip, so that no edge is cut.
    ImDrawList* painter = stop->window->DrawList;
    painter->PushClipRectFullScreen();
    constexpr float kGap = 3;
    painter->AddRect({stop->rect.left - kGap, stop->rect.top - kGap},
                     {stop->rect.right + kGap, stop->rect.bottom + kGap}, s.ring_color,
                     stop->rounding > 0 ? stop->rounding + kGap : 0, ImDrawFlags_None, 2);
    painter->PopClipRect();
}

bool tab_stop(ImGuiID id, const Rect& rect, StopKind kind, float rounding, ImGuiID after) {
    FocusState& s = focus_state();
    ImGuiWindow* window = ImGui::GetCurrentWindow();
    const ImGuiID trap = s.open_traps.empty() ? 0 : s.open_traps.back();
    // A press on it gives it the keyboard, without the ring.
    const ImGuiContext& g = *GImGui;
    if (g.ActiveId == id && g.ActiveIdIsJustActivated && ImGui::IsMouseClicked(ImGuiMouseButton_Left))
        set_focus(id, false);
    s.stops.push_back({id, rect, rounding, kind, trap, after, window});
    if (s.focused != id) return false;
    if (s.arrived && s.ring)
        ImGui::ScrollToBringRectIntoView(window, ImRect({rect.left, rect.top}, {rect.right, rect.bottom}));
    return true;
}

bool stock_stop(ImGuiID id, const Rect& rect, float rounding) {
    const bool focused = tab_stop(id, rect, StopKind::Control, rounding);
    // A stock widget acts on its own activation, in the next frame.
    if (activated(id)) ImGui::ActivateItem(id);
    return focused;
}

bool last_item_stop(float rounding) {
    const ImGuiContext& g = *GImGui;
    if (g.LastItemData.InFlags & ImGuiItemFlags_Disabled) return false;
    const ImRect& r = g.LastItemData.Rect;
    return stock_stop(g.LastItemData.ID, {r.Min.x, r.Min.y, r.Max.x, r.Max.y}, rounding);
}

void begin_trap(ImGuiID id, bool arrows) {
    FocusState& s = focus_state();
    const auto before =
        std::find_if(s.last_traps.begin(), s.last_traps.end(), [&](const Trap& t) { return t.id == id; });
    s.traps.push_back({id, arrows, before != s.last_traps.end() ? before->give_back : s.focused});
    s.open_traps.push_back(id);
}

void end_trap() {
    FocusState& s = focus_state();
    if (!s.open_traps.empty()) s.open_traps.pop_back();
}

ImGuiID focused_id() { return focus_state().focused; }

bool menu_requested(ImGuiID id) { return has_focus(id) && focus_state().menu; }

bool has_focus(ImGuiID id) { return id != 0 && focus_state().focused == id; }

bool focus_arrived(ImGuiID id) { return has_focus(id) && focus_state().arrived; }

bool activated(ImGuiID id) {
    const FocusState& s = focus_state();
    return (has_focus(id) && s.activate) ||
           (id != 0 && std::find(s.pressed.begin(), s.pressed.end(), id) != s.pressed.end());
}

void press_next_frame(ImGuiID id) { focus_state().press_next.push_back(id); }

bool ring_shown() { return focus_state().ring; }

void set_focus(ImGuiID id, bool show) {
    FocusState& s = focus_state();
    if (s.focused != id) s.arrived = true;
    s.focused = id;
    if (show) s.ring = true;
}

void set_ring_color(Color color) { focus_state().ring_color = color; }

}  // namespace ov::ui
