#pragma once
// The window's objects on the accessibility bus: the application at
// /org/a11y/atspi/accessible/root, its one window at .../0 and each control at
// .../<id>, answering AT-SPI2's interfaces from the last tree the window published,
// and the events that tell a screen reader what changed. Only the bus thread uses it.
#include <systemd/sd-bus.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/access_bridge.h"
#include "platform/posix/atspi_events.h"
#include "platform/posix/atspi_map.h"

namespace ov::platform::atspi {

struct SlotUnref {
    void operator()(sd_bus_slot* slot) const { sd_bus_slot_unref(slot); }
};
using Slot = std::unique_ptr<sd_bus_slot, SlotUnref>;

// Closed without a flush: a stuck peer must not hold the thread; unsent events can go.
struct BusClose {
    void operator()(sd_bus* bus) const { sd_bus_close_unref(bus); }
};
using Bus = std::unique_ptr<sd_bus, BusClose>;

struct MessageUnref {
    void operator()(sd_bus_message* m) const { sd_bus_message_unref(m); }
};
using Message = std::unique_ptr<sd_bus_message, MessageUnref>;

inline constexpr const char* kRootPath = "/org/a11y/atspi/accessible/root";

// An object a path names.
struct Object {
    enum class Kind : std::uint8_t { Application, Window, Node };
    Kind kind = Kind::Node;
    std::uint32_t id = 0;  // 0 for the window
    const AccessibleNode* node = nullptr;
};

class Objects {
public:
    // `request` takes what a screen reader asks the window to do.
    Objects(sd_bus* bus, std::function<void(AccessRequest)> request);
    Objects(const Objects&) = delete;
    Objects& operator=(const Objects&) = delete;

    // Registers the objects; false when the bus refused one.
    bool attach();
    // Where the application hangs in the desktop's tree (Embed's answer).
    void set_parent(std::string name, std::string path);
    // Answers come from `next` from now on; events go out for what changed.
    void replace(Tree next);

    // For the handlers.
    std::optional<Object> resolve(const char* path) const;
    const Tree& tree() const { return tree_; }
    std::string path_of(Object::Kind kind, std::uint32_t id) const;
    int append_ref(sd_bus_message* m, Object::Kind kind, std::uint32_t id) const;
    int append_null(sd_bus_message* m) const;
    int append_parent(sd_bus_message* m, const Object& o) const;
    std::vector<Object> children(const Object& o) const;
    void ask(AccessRequest request) const { request_(request); }
    std::int32_t app_id = 0;

private:
    void emit(const Event& event);

    sd_bus* bus_;
    std::function<void(AccessRequest)> request_;
    std::string name_;  // ours on the bus
    std::string parent_name_;
    std::string parent_path_ = "/org/a11y/atspi/null";
    Tree tree_;
    std::vector<Slot> slots_;
};

}  // namespace ov::platform::atspi
