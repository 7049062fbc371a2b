#pragma once
// Pointer interaction on an arbitrary rectangle of the current ImGui window.

#include <imgui.h>

#include "ui/frame.h"

namespace ov::ui {

struct Response {
    Rect rect;
    bool hovered = false;         // the pointer is over it (and it is enabled)
    bool held = false;            // pressed on it and not yet released
    bool clicked = false;         // primary press and release on it
    bool double_clicked = false;  // the second press of a double click
    bool drag_started = false;    // a press on it began moving past the drag threshold
};

enum class Sense { Click, Hover };

// Senses the pointer on `rect` under `id`. With Sense::Hover nothing is ever
// pressed or clicked. Items drawn later over this one take the pointer first.
Response interact(ImGuiID id, const Rect& rect, Sense sense = Sense::Click);

inline ImVec2 min(const Rect& r) { return {r.left, r.top}; }
inline ImVec2 max(const Rect& r) { return {r.right, r.bottom}; }
inline float width(const Rect& r) { return r.right - r.left; }
inline float height(const Rect& r) { return r.bottom - r.top; }
inline ImVec2 center(const Rect& r) { return {(r.left + r.right) / 2, (r.top + r.bottom) / 2}; }
inline Rect rect_at(ImVec2 top_left, ImVec2 size) {
    return {top_left.x, top_left.y, top_left.x + size.x, top_left.y + size.y};
}
inline bool contains(const Rect& r, ImVec2 p) {
    return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom;
}

}  // namespace ov::ui
