#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>

#include "engine/launcher_app.h"
#include "look/fonts.h"
#include "platform/clock.h"
#include "ui/access.h"
#include "views/views.h"

namespace ov {
namespace {

constexpr std::size_t kShown = 4;
constexpr float kContentWidth = 330;
constexpr float kMarginX = 16;
constexpr float kMarginY = 12;
constexpr float kSlot = 58;  // a toast of up to two rows; taller ones push the stack up
constexpr int kSlotRows = 2;
constexpr int kMaxRows = 7;  // a failure names a folder and says what to do: shown whole

}  // namespace

void draw_toasts(LauncherApp& app, const ui::Rect& screen) {
    const platform::Instant now = app.clock.monotonic();
    std::erase_if(app.toasts, [&](const Toast& toast) { return toast.expires <= now; });

    // Above every window and pop-up; the newest lowest, older ones stacked upward.
    ImDrawList* painter = ImGui::GetForegroundDrawList();
    const std::size_t shown = std::min(app.toasts.size(), kShown);
    float raised = 0;
    for (std::size_t i = 0; i < shown; ++i) {
        const Toast& toast = app.toasts[app.toasts.size() - 1 - i];
        // Toasts quote catalog names, which can be any length.
        const ui::TextLayout text = ui::layout(toast.text, {proportional_font(13.5f), app.palette.ink_text, 0},
                                               {.max_width = kContentWidth, .max_rows = kMaxRows});
        const int extra_rows = std::max(int(text.rows.size()) - kSlotRows, 0);
        raised += float(extra_rows) * text.row_height();
        const ImVec2 at{screen.right - 380, screen.bottom - 98 - kSlot * float(i) - raised};
        painter->AddRectFilled(at, {at.x + kContentWidth + 2 * kMarginX, at.y + text.size.y + 2 * kMarginY},
                               app.palette.ink);
        ui::paint(painter, {at.x + kMarginX, at.y + kMarginY}, text);
        ui::expose({.id = ImHashStr(toast.text.c_str()),
                    .role = ui::Role::Notification,
                    .name = toast.text,
                    .bounds = {at.x, at.y, at.x + kContentWidth + 2 * kMarginX, at.y + text.size.y + 2 * kMarginY}});
    }
}

}  // namespace ov
