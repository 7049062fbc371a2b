#pragma once
// The AT-SPI2 events that tell a screen reader how one published tree became the next:
// worked out from access_changes, in an order a client's cache can follow (removals
// before additions, each child announced at its index in its parent at that moment).

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/posix/atspi_map.h"

namespace ov::platform::atspi {

inline constexpr const char* kObjectEvents = "org.a11y.atspi.Event.Object";
inline constexpr const char* kWindowEvents = "org.a11y.atspi.Event.Window";
// RemoveAccessible: a control is gone for good, and a client drops what it kept of it.
inline constexpr const char* kCacheEvents = "org.a11y.atspi.Cache";

// One signal, "siiva{sv}" on the object's path (a Cache signal: the object's reference
// on the cache's path); the bus thread fills in references.
struct Event {
    enum class Data : std::uint8_t { None, Child, Text, Number, Role };
    std::uint32_t object = 0;  // 0: the window
    const char* interface = kObjectEvents;
    const char* member = "";
    std::string detail{};
    int detail1 = 0;
    int detail2 = 0;
    Data data = Data::None;
    std::uint32_t child = 0;  // Data::Child; also the role's number for Data::Role
    std::string text{};       // Data::Text
    double number = 0;        // Data::Number
};

// Nothing when nothing changed.
std::vector<Event> events_between(const Tree& before, const Tree& after);

// A progress bar's value as its Value interface gives it, 0 to 100.
double percent(const AccessibleNode& node);

}  // namespace ov::platform::atspi
