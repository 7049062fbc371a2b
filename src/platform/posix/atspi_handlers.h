#pragma once
// What the handlers of the AT-SPI2 interfaces share: finding the object a call is for,
// replying, and where an object is. Each interface's table of methods and properties is
// defined beside its handlers and registered by Objects::attach.
#include <systemd/sd-bus.h>

#include <cstdint>
#include <optional>

#include "platform/posix/atspi_objects.h"

namespace ov::platform::atspi {

using Kind = Object::Kind;

// AtspiCoordType.
inline constexpr std::uint32_t kCoordScreen = 0, kCoordWindow = 1;

inline Objects& self_of(void* data) { return *static_cast<Objects*>(data); }

inline int gone(sd_bus_error* error) {
    return sd_bus_error_set(error, SD_BUS_ERROR_UNKNOWN_OBJECT, "The control is no longer in the window");
}

// Calls `f(objects, object, message, error)` for the object the message's path names.
template <auto F>
int method(sd_bus_message* m, void* data, sd_bus_error* error) {
    const Objects& objects = self_of(data);
    const std::optional<Object> o = objects.resolve(sd_bus_message_get_path(m));
    if (!o) return gone(error);
    return F(objects, *o, m, error);
}

// Appends a property's value with `f(objects, object, reply)`.
template <auto F>
int property(sd_bus*, const char* path, const char*, const char*, sd_bus_message* reply, void* data,
             sd_bus_error* error) {
    const Objects& objects = self_of(data);
    const std::optional<Object> o = objects.resolve(path);
    if (!o) return gone(error);
    return F(objects, *o, reply);
}

// Replies to a call with one value appended by `f(reply)`.
template <typename F>
int reply_with(sd_bus_message* m, F f) {
    sd_bus_message* raw = nullptr;
    int r = sd_bus_message_new_method_return(m, &raw);
    if (r < 0) return r;
    const Message reply(raw);
    if ((r = f(raw)) < 0) return r;
    return sd_bus_send(nullptr, raw, nullptr);
}

// Where an object is on the screen.
ScreenRect bounds_of(const Objects& objects, const Object& o);
// The rectangle in the coordinates asked for: the screen's, the window's or the parent's.
ScreenRect in_coords(const Objects& objects, const Object& o, std::uint32_t coords);

// The interfaces beyond Accessible, Application and Cache.
extern const sd_bus_vtable kComponentTable[];
extern const sd_bus_vtable kActionTable[];
extern const sd_bus_vtable kTextTable[];
extern const sd_bus_vtable kValueTable[];
extern const sd_bus_vtable kTableTable[];

}  // namespace ov::platform::atspi
