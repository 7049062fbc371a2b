// Where a control is and what it does: AT-SPI2's Component and Action interfaces.
#include <algorithm>
#include <vector>

#include "platform/posix/atspi_handlers.h"

namespace ov::platform::atspi {
namespace {

// AtspiComponentLayer.
constexpr std::uint32_t kLayerWidget = 3, kLayerWindow = 7;

// --- org.a11y.atspi.Component ------------------------------------------------------

bool inside(const ScreenRect& r, int x, int y) {
    // The right and bottom edges are outside: x 10 with width 5 covers 10 to 14. Neighbours that
    // merely touch do not both claim a point, and an empty box holds none.
    return x >= r.x && y >= r.y && x < r.x + r.width && y < r.y + r.height;
}

// A point in `coords` as a point on the screen.
void to_screen(const Objects& s, const Object& o, std::uint32_t coords, int& x, int& y) {
    // Both boxes describe the same control, so their difference is the shift between the two
    // coordinate systems. With here.x 300 and inner.x 20, a given x of 25 becomes 305, five units
    // into the control either way.
    const ScreenRect here = bounds_of(s, o);
    const ScreenRect inner = in_coords(s, o, coords);
    x += here.x - inner.x;
    y += here.y - inner.y;
}

int get_extents(const Objects& s, const Object& o, sd_bus_message* m, sd_bus_error*) {
    std::uint32_t coords = 0;
    if (const int r = sd_bus_message_read(m, "u", &coords); r < 0) return r;
    const ScreenRect r = in_coords(s, o, coords);
    // The four numbers go out as one struct, "(iiii)", unlike the text interface's extents, which
    // are four separate values.
    return reply_with(
        m, [&](sd_bus_message* reply) { return sd_bus_message_append(reply, "(iiii)", r.x, r.y, r.width, r.height); });
}

int get_position(const Objects& s, const Object& o, sd_bus_message* m, sd_bus_error*) {
    std::uint32_t coords = 0;
    if (const int r = sd_bus_message_read(m, "u", &coords); r < 0) return r;
    const ScreenRect r = in_coords(s, o, coords);
    return sd_bus_reply_method_return(m, "ii", r.x, r.y);
}

int get_size(const Objects& s, const Object& o, sd_bus_message* m, sd_bus_error*) {
    const ScreenRect r = bounds_of(s, o);
    return sd_bus_reply_method_return(m, "ii", r.width, r.height);
}

int contains(const Objects& s, const Object& o, sd_bus_message* m, sd_bus_error*) {
    std::int32_t x = 0, y = 0;
    std::uint32_t coords = 0;
    if (const int r = sd_bus_message_read(m, "iiu", &x, &y, &coords); r < 0) return r;
    // The box tested below is in screen coordinates, so the point has to be moved there first.
    to_screen(s, o, coords, x, y);
    return sd_bus_reply_method_return(m, "b", inside(bounds_of(s, o), x, y) ? 1 : 0);
}

// The child under the point; the one drawn last is on top.
int accessible_at_point(const Objects& s, const Object& o, sd_bus_message* m, sd_bus_error*) {
    std::int32_t x = 0, y = 0;
    std::uint32_t coords = 0;
    if (const int r = sd_bus_message_read(m, "iiu", &x, &y, &coords); r < 0) return r;
    to_screen(s, o, coords, x, y);
    // Only direct children are looked at, in reverse so that the first match is the one drawn
    // last. A point that hits none gives the null reference, even when it lies inside o itself.
    // The list must outlive the reply, because hit points into it.
    const std::vector<Object> children = s.children(o);
    const auto hit = std::find_if(children.rbegin(), children.rend(),
                                  [&](const Object& child) { return inside(bounds_of(s, child), x, y); });
    return reply_with(m, [&](sd_bus_message* reply) {
        return hit == children.rend() ? s.append_null(reply) : s.append_ref(reply, hit->kind, hit->id);
    });
}

int get_layer(const Objects&, const Object& o, sd_bus_message* m, sd_bus_error*) {
    return sd_bus_reply_method_return(m, "u", o.kind == Kind::Window ? kLayerWindow : kLayerWidget);
}

int get_mdi_z_order(const Objects&, const Object&, sd_bus_message* m, sd_bus_error*) {
    return sd_bus_reply_method_return(m, "n", std::int16_t(0));
}

int grab_focus(const Objects& s, const Object& o, sd_bus_message* m, sd_bus_error*) {
    // An object without a node cannot take the focus. True means that the request was handed on,
    // not that the focus has moved: the window acts after it has fetched the request with
    // take_requests().
    const bool can = o.node && (o.node->states & access_state::kFocusable);
    if (can) s.ask({AccessRequest::Kind::Focus, o.id});
    return sd_bus_reply_method_return(m, "b", can ? 1 : 0);
}

int get_alpha(const Objects&, const Object&, sd_bus_message* m, sd_bus_error*) {
    return sd_bus_reply_method_return(m, "d", 1.0);
}

// The window moves and scrolls itself; a screen reader's request to do it is declined.
int refuse(const Objects&, const Object&, sd_bus_message* m, sd_bus_error*) {
    // Shared by five methods with different arguments, which works because it reads none of them.
    // The caller gets a plain false, not a D-Bus error.
    return sd_bus_reply_method_return(m, "b", 0);
}

}  // namespace

// Each row gives a method's name, its argument types and its result types. sd-bus checks calls
// against the argument types, and the handler has to read and reply in just these types, so change
// both together.
const sd_bus_vtable kComponentTable[] = {
    SD_BUS_VTABLE_START(0),
    SD_BUS_METHOD("Contains", "iiu", "b", method<contains>, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_METHOD("GetAccessibleAtPoint", "iiu", "(so)", method<accessible_at_point>, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_METHOD("GetExtents", "u", "(iiii)", method<get_extents>, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_METHOD("GetPosition", "u", "ii", method<get_position>, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_METHOD("GetSize", "", "ii", method<get_size>, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_METHOD("GetLayer", "", "u", method<get_layer>, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_METHOD("GetMDIZOrder", "", "n", method<get_mdi_z_order>, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_METHOD("GrabFocus", "", "b", method<grab_focus>, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_METHOD("GetAlpha", "", "d", method<get_alpha>, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_METHOD("SetExtents", "iiiiu", "b", method<refuse>, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_METHOD("SetPosition", "iiu", "b", method<refuse>, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_METHOD("SetSize", "ii", "b", method<refuse>, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_METHOD("ScrollTo", "u", "b", method<refuse>, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_METHOD("ScrollToPoint", "uii", "b", method<refuse>, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_VTABLE_END,
};

namespace {

// --- org.a11y.atspi.Action: one action, a click -------------------------------------

int get_one(const Objects&, const Object&, sd_bus_message* reply) {
    // Has to agree with the single entry of get_actions() and with the index 0 that action_text()
    // and do_action() accept.
    return sd_bus_message_append(reply, "i", std::int32_t(1));
}

// GetName, GetLocalizedName: "click" for the one action; GetDescription, GetKeyBinding: nothing.
template <bool Named>
int action_text(const Objects&, const Object&, sd_bus_message* m, sd_bus_error*) {
    std::int32_t index = 0;
    if (const int r = sd_bus_message_read(m, "i", &index); r < 0) return r;
    // An index outside the one action gives an empty text, not an error.
    return sd_bus_reply_method_return(m, "s", Named && index == 0 ? "click" : "");
}

int get_actions(const Objects&, const Object&, sd_bus_message* m, sd_bus_error*) {
    // The 1 is the number of array elements; the three strings after it are that element's name,
    // description and key binding.
    return reply_with(m,
                      [](sd_bus_message* reply) { return sd_bus_message_append(reply, "a(sss)", 1, "click", "", ""); });
}

int do_action(const Objects& s, const Object& o, sd_bus_message* m, sd_bus_error*) {
    std::int32_t index = 0;
    if (const int r = sd_bus_message_read(m, "i", &index); r < 0) return r;
    // Counts on o.node being set. Index 1, or a disabled control, gets false and nothing is asked;
    // true says that the press was passed on, not that it has happened.
    const bool can = index == 0 && !(o.node->states & access_state::kDisabled);
    if (can) s.ask({AccessRequest::Kind::Press, o.id});
    return sd_bus_reply_method_return(m, "b", can ? 1 : 0);
}

}  // namespace

// NActions is marked constant, as get_one() gives the same count for each object at all times.
const sd_bus_vtable kActionTable[] = {
    SD_BUS_VTABLE_START(0),
    SD_BUS_PROPERTY("NActions", "i", property<get_one>, 0, SD_BUS_VTABLE_PROPERTY_CONST),
    SD_BUS_METHOD("GetDescription", "i", "s", method<action_text<false>>, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_METHOD("GetName", "i", "s", method<action_text<true>>, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_METHOD("GetLocalizedName", "i", "s", method<action_text<true>>, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_METHOD("GetKeyBinding", "i", "s", method<action_text<false>>, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_METHOD("GetActions", "", "a(sss)", method<get_actions>, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_METHOD("DoAction", "i", "b", method<do_action>, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_VTABLE_END,
};

}  // namespace ov::platform::atspi
