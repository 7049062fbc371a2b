/*
 * Answers calls on the accessibility bus from a snapshot of the window's tree and sends signals
 * when a new snapshot differs. attach() registers one fallback table per interface plus the cache
 * object; for a call below the prefix, sd-bus first asks find<H> whether the path names an object
 * with that interface, then runs the handler, which writes its reply from the same snapshot.
 * replace() installs the new tree before it emits, so a client that calls back on an event sees
 * the new state. Object values point into the snapshot, so none may be kept across a replace().
 */
#include "platform/posix/atspi_objects.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <string>
#include <string_view>

#include "platform/posix/atspi_handlers.h"
#include "platform/version.h"

namespace ov::platform::atspi {
namespace {

// Both the fallback registration and resolve() depend on this prefix, and kRootPath in the header
// spells it out again, so the two must change together.
constexpr std::string_view kPrefix = "/org/a11y/atspi/accessible";
constexpr const char* kNullPath = "/org/a11y/atspi/null";
constexpr const char* kAccessible = "org.a11y.atspi.Accessible";
constexpr const char* kApplication = "org.a11y.atspi.Application";
constexpr const char* kComponent = "org.a11y.atspi.Component";
constexpr const char* kAction = "org.a11y.atspi.Action";
constexpr const char* kText = "org.a11y.atspi.Text";
constexpr const char* kValue = "org.a11y.atspi.Value";
constexpr const char* kTable = "org.a11y.atspi.Table";
constexpr const char* kCache = "org.a11y.atspi.Cache";
constexpr const char* kCachePath = "/org/a11y/atspi/cache";
// One cache entry as an array element type, with the struct's parentheses; append_item() opens the
// struct with the same text without them, as sd-bus wants the contents only.
constexpr const char* kCacheItem = "((so)(so)(so)iiassusau)";

// Objects and the interfaces they answer.
enum class Has : std::uint8_t { Any, Application, Component, Action, Text, Value, Table };

// Returning 0 tells sd-bus that this path lacks the interface, 1 that it has it. What goes into
// *found is the Objects pointer itself, not the node, and it becomes the handler's user data;
// set_id() relies on that.
template <Has H>
int find(sd_bus*, const char* path, const char*, void* data, void** found, sd_bus_error*) {
    const std::optional<Object> o = self_of(data).resolve(path);
    if (!o) return 0;
    // The application and the window have no node, so their mask is 0 and the four role-dependent
    // cases below fail for them.
    const std::uint32_t interfaces = o->node ? interfaces_of(o->node->role) : 0;
    bool yes = false;
    switch (H) {
        case Has::Any: yes = true; break;
        case Has::Application: yes = o->kind == Kind::Application; break;
        // Everything with a place on the screen, the window included, whatever its role.
        case Has::Component: yes = o->kind != Kind::Application; break;
        case Has::Action: yes = interfaces & kWithAction; break;
        case Has::Text: yes = interfaces & kWithText; break;
        case Has::Value: yes = interfaces & kWithValue; break;
        case Has::Table: yes = interfaces & kWithTable; break;
    }
    if (yes) *found = data;
    return yes ? 1 : 0;
}

// --- What every object is -------------------------------------------------------

std::string name_of(const Objects& objects, const Object& o) {
    // The application has no name of its own in the tree, so it shares the window's.
    return o.node ? o.node->name : objects.tree().tree.window_name;
}

// The application's role has no AccessRole here, so its number and name are given directly.
Role role_number(const Object& o) {
    if (o.kind == Kind::Application) return {kRoleApplication, "application"};
    return role_of(o.node ? o.node->role : AccessRole::Window);
}

// The application gets an empty set; only nodes and the window have states.
StateSet states(const Objects& objects, const Object& o) {
    if (o.node) return states_of(*o.node);
    if (o.kind == Kind::Window) return window_states(objects.tree().tree.window_active);
    return {};
}

std::uint32_t interfaces(const Object& o) { return o.node ? interfaces_of(o.node->role) : 0; }

// This list should agree with what find<H> accepts, since clients choose the interfaces they call
// from it.
std::vector<std::string_view> interface_list(const Object& o) {
    if (o.kind == Kind::Application) return {kAccessible, kApplication};
    return interface_names(interfaces(o));
}

// The window is the application's one child, hence 0. The application answers -1, as its place
// among the desktop's applications is not kept here, and so does an id missing from the index.
int index_in_parent(const Objects& objects, const Object& o) {
    if (o.kind == Kind::Window) return 0;
    if (o.kind == Kind::Application) return -1;
    const auto it = objects.tree().index.find(o.id);
    return it == objects.tree().index.end() ? -1 : it->second;
}

// Like the other append helpers, this returns the first negative sd-bus result and skips the rest.
// The container then stays open, so the caller must give up the message.
int append_strings(sd_bus_message* m, const std::vector<std::string_view>& list) {
    int r = sd_bus_message_open_container(m, 'a', "s");
    for (std::string_view s : list)
        if (r >= 0) r = sd_bus_message_append(m, "s", std::string(s).c_str());
    // An empty list still opens and closes the array, which keeps the reply's type right.
    return r < 0 ? r : sd_bus_message_close_container(m);
}

// For an array, the variadic append takes the element count first: 2, then the two words of the
// set.
int append_states(sd_bus_message* m, const StateSet& set) { return sd_bus_message_append(m, "au", 2, set[0], set[1]); }

int append_attributes(sd_bus_message* m, const Object& o) {
    int r = sd_bus_message_open_container(m, 'a', "{ss}");
    // A dictionary with at most one entry: no node or an empty sort text leaves it empty.
    if (r >= 0 && o.node)
        if (const std::string_view sort = sort_of(o.node->states); !sort.empty())
            r = sd_bus_message_append(m, "{ss}", "sort", std::string(sort).c_str());
    return r < 0 ? r : sd_bus_message_close_container(m);
}

// --- org.a11y.atspi.Accessible -----------------------------------------------------

int get_name(const Objects& s, const Object& o, sd_bus_message* reply) {
    return sd_bus_message_append(reply, "s", name_of(s, o).c_str());
}
int get_description(const Objects&, const Object& o, sd_bus_message* reply) {
    return sd_bus_message_append(reply, "s", o.node ? o.node->description.c_str() : "");
}
int get_parent(const Objects& s, const Object& o, sd_bus_message* reply) { return s.append_parent(reply, o); }
int get_child_count(const Objects& s, const Object& o, sd_bus_message* reply) {
    // The cast matters: "i" makes sd-bus read a 32-bit argument from the variadic list, and a
    // size_t would have the wrong width.
    return sd_bus_message_append(reply, "i", static_cast<std::int32_t>(s.children(o).size()));
}
int get_empty(const Objects&, const Object&, sd_bus_message* reply) { return sd_bus_message_append(reply, "s", ""); }

int child_at_index(const Objects& s, const Object& o, sd_bus_message* m, sd_bus_error*) {
    std::int32_t index = 0;
    if (const int r = sd_bus_message_read(m, "i", &index); r < 0) return r;
    const std::vector<Object> children = s.children(o);
    return reply_with(m, [&](sd_bus_message* reply) {
        // An index out of range is answered with the null reference, not an error. With three
        // children, 2 gives the last one, while 3 and -1 give null.
        if (index < 0 || std::size_t(index) >= children.size()) return s.append_null(reply);
        return s.append_ref(reply, children[std::size_t(index)].kind, children[std::size_t(index)].id);
    });
}

int get_children(const Objects& s, const Object& o, sd_bus_message* m, sd_bus_error*) {
    return reply_with(m, [&](sd_bus_message* reply) {
        int r = sd_bus_message_open_container(reply, 'a', "(so)");
        for (const Object& child : s.children(o))
            if (r >= 0) r = s.append_ref(reply, child.kind, child.id);
        return r < 0 ? r : sd_bus_message_close_container(reply);
    });
}

int get_index_in_parent(const Objects& s, const Object& o, sd_bus_message* m, sd_bus_error*) {
    return sd_bus_reply_method_return(m, "i", index_in_parent(s, o));
}

// No relations are reported, but the array is still opened with its element type so that the reply
// matches the declared signature.
int get_relation_set(const Objects&, const Object&, sd_bus_message* m, sd_bus_error*) {
    return reply_with(m, [](sd_bus_message* reply) {
        const int r = sd_bus_message_open_container(reply, 'a', "(ua(so))");
        return r < 0 ? r : sd_bus_message_close_container(reply);
    });
}

int get_role(const Objects&, const Object& o, sd_bus_message* m, sd_bus_error*) {
    return sd_bus_reply_method_return(m, "u", role_number(o).number);
}

int get_role_name(const Objects&, const Object& o, sd_bus_message* m, sd_bus_error*) {
    return sd_bus_reply_method_return(m, "s", std::string(role_number(o).name).c_str());
}

int get_state(const Objects& s, const Object& o, sd_bus_message* m, sd_bus_error*) {
    return reply_with(m, [&](sd_bus_message* reply) { return append_states(reply, states(s, o)); });
}

int get_attributes(const Objects&, const Object& o, sd_bus_message* m, sd_bus_error*) {
    return reply_with(m, [&](sd_bus_message* reply) { return append_attributes(reply, o); });
}

int get_application(const Objects& s, const Object&, sd_bus_message* m, sd_bus_error*) {
    // Every object belongs to the one application, so the object asked does not matter.
    return reply_with(m, [&](sd_bus_message* reply) { return s.append_ref(reply, Kind::Application, 0); });
}

int get_interfaces(const Objects&, const Object& o, sd_bus_message* m, sd_bus_error*) {
    return reply_with(m, [&](sd_bus_message* reply) { return append_strings(reply, interface_list(o)); });
}

// The signatures must match what the handlers append, as nothing checks the two at compile time.
// sd-bus keeps a pointer to the table, so it has to outlive the registration.
const sd_bus_vtable kAccessibleTable[] = {
    SD_BUS_VTABLE_START(0),
    SD_BUS_PROPERTY("Name", "s", property<get_name>, 0, 0),
    SD_BUS_PROPERTY("Description", "s", property<get_description>, 0, 0),
    SD_BUS_PROPERTY("Parent", "(so)", property<get_parent>, 0, 0),
    SD_BUS_PROPERTY("ChildCount", "i", property<get_child_count>, 0, 0),
    SD_BUS_PROPERTY("Locale", "s", property<get_empty>, 0, 0),
    SD_BUS_PROPERTY("AccessibleId", "s", property<get_empty>, 0, 0),
    SD_BUS_METHOD("GetChildAtIndex", "i", "(so)", method<child_at_index>, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_METHOD("GetChildren", "", "a(so)", method<get_children>, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_METHOD("GetIndexInParent", "", "i", method<get_index_in_parent>, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_METHOD("GetRelationSet", "", "a(ua(so))", method<get_relation_set>, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_METHOD("GetRole", "", "u", method<get_role>, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_METHOD("GetRoleName", "", "s", method<get_role_name>, SD_BUS_VTABLE_UNPRIVILEGED),
    // Role names are AT-SPI's own; the screen reader translates them.
    SD_BUS_METHOD("GetLocalizedRoleName", "", "s", method<get_role_name>, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_METHOD("GetState", "", "au", method<get_state>, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_METHOD("GetAttributes", "", "a{ss}", method<get_attributes>, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_METHOD("GetApplication", "", "(so)", method<get_application>, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_METHOD("GetInterfaces", "", "as", method<get_interfaces>, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_VTABLE_END,
};

// --- org.a11y.atspi.Application ----------------------------------------------------

int get_toolkit(const Objects&, const Object&, sd_bus_message* reply) {
    return sd_bus_message_append(reply, "s", "Suite OV");
}
int get_version(const Objects&, const Object&, sd_bus_message* reply) {
    return sd_bus_message_append(reply, "s", std::string(kVersion).c_str());
}
int get_atspi_version(const Objects&, const Object&, sd_bus_message* reply) {
    return sd_bus_message_append(reply, "s", "2.1");
}
int get_id(const Objects& s, const Object&, sd_bus_message* reply) {
    return sd_bus_message_append(reply, "i", s.app_id);
}
// The registry numbers the applications it holds.
int set_id(sd_bus*, const char*, const char*, const char*, sd_bus_message* value, void* data, sd_bus_error*) {
    // The value is read into a local first, so a failed read leaves the old id in place. The path
    // needs no check: find<Has::Application> lets only the root through.
    std::int32_t id = 0;
    if (const int r = sd_bus_message_read(value, "i", &id); r < 0) return r;
    self_of(data).app_id = id;
    return 0;
}
int get_locale(const Objects&, const Object&, sd_bus_message* m, sd_bus_error*) {
    // The argument is left unread, since the answer is the same for any value.
    return sd_bus_reply_method_return(m, "s", "");
}

// Id is not marked constant like its neighbours, because set_id() can change it.
const sd_bus_vtable kApplicationTable[] = {
    SD_BUS_VTABLE_START(0),
    SD_BUS_PROPERTY("ToolkitName", "s", property<get_toolkit>, 0, SD_BUS_VTABLE_PROPERTY_CONST),
    SD_BUS_PROPERTY("Version", "s", property<get_version>, 0, SD_BUS_VTABLE_PROPERTY_CONST),
    SD_BUS_PROPERTY("AtspiVersion", "s", property<get_atspi_version>, 0, SD_BUS_VTABLE_PROPERTY_CONST),
    SD_BUS_WRITABLE_PROPERTY("Id", "i", property<get_id>, set_id, 0, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_METHOD("GetLocale", "u", "s", method<get_locale>, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_VTABLE_END,
};

// --- org.a11y.atspi.Cache: every object at once, for a client that keeps a copy --------

int append_item(const Objects& s, sd_bus_message* m, const Object& o) {
    // The fields must follow the signature: the object, its application, its parent, index and
    // child count, interfaces, name, role number, description, states. For the window that starts
    // with .../0, then root twice, then index 0.
    int r = sd_bus_message_open_container(m, 'r', "(so)(so)(so)iiassusau");
    if (r >= 0) r = s.append_ref(m, o.kind, o.id);
    if (r >= 0) r = s.append_ref(m, Kind::Application, 0);
    if (r >= 0) r = s.append_parent(m, o);
    if (r >= 0) r = sd_bus_message_append(m, "ii", index_in_parent(s, o), std::int32_t(s.children(o).size()));
    if (r >= 0) r = append_strings(m, interface_list(o));
    if (r >= 0) r = sd_bus_message_append(m, "su", name_of(s, o).c_str(), role_number(o).number);
    if (r >= 0) r = sd_bus_message_append(m, "s", o.node ? o.node->description.c_str() : "");
    if (r >= 0) r = append_states(m, states(s, o));
    return r < 0 ? r : sd_bus_message_close_container(m);
}

int get_items(sd_bus_message* m, void* data, sd_bus_error*) {
    // The cache has a fixed path and no find callback, so data is the pointer given at
    // registration.
    const Objects& s = self_of(data);
    return reply_with(m, [&](sd_bus_message* reply) {
        int r = sd_bus_message_open_container(reply, 'a', kCacheItem);
        // The application and the window are not in the node list, so they are written by hand
        // ahead of it.
        if (r >= 0) r = append_item(s, reply, {Kind::Application, 0, nullptr});
        if (r >= 0) r = append_item(s, reply, {Kind::Window, 0, nullptr});
        for (const AccessibleNode& node : s.tree().tree.nodes)
            if (r >= 0 && s.tree().position.contains(node.id)) r = append_item(s, reply, {Kind::Node, node.id, &node});
        return r < 0 ? r : sd_bus_message_close_container(reply);
    });
}

// The signal entries only describe the signals to clients that introspect; emit() builds the
// messages itself.
const sd_bus_vtable kCacheTable[] = {
    SD_BUS_VTABLE_START(0),
    SD_BUS_METHOD("GetItems", "", "a((so)(so)(so)iiassusau)", get_items, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_SIGNAL("AddAccessible", "((so)(so)(so)iiassusau)", 0),
    SD_BUS_SIGNAL("RemoveAccessible", "(so)", 0),
    SD_BUS_VTABLE_END,
};

}  // namespace

// Where an object is on the screen.
ScreenRect bounds_of(const Objects& objects, const Object& o) {
    // The application, too, reports the window's rectangle.
    return o.node ? o.node->bounds : objects.tree().tree.window;
}

// The rectangle in the coordinates asked for: the screen's, the window's or the parent's.
ScreenRect in_coords(const Objects& objects, const Object& o, std::uint32_t coords) {
    // Only the corner moves; the size stays. For a node at x 130 with its parent at 100 and the
    // window at 40, the parent's coordinates give 30 and the window's give 90.
    ScreenRect r = bounds_of(objects, o);
    if (coords == kCoordScreen || o.kind != Kind::Node) return r;
    ScreenRect origin = objects.tree().tree.window;
    // Any value other than screen or window counts as the parent's. Parent 0 is the window, so its
    // origin is kept, as it is when the parent cannot be found.
    if (coords != kCoordWindow && o.node->parent != 0)
        if (const AccessibleNode* parent = find(objects.tree(), o.node->parent)) origin = parent->bounds;
    r.x -= origin.x;
    r.y -= origin.y;
    return r;
}

// The bus is borrowed, not owned, and nothing is registered until attach().
Objects::Objects(sd_bus* bus, std::function<void(AccessRequest)> request) : bus_(bus), request_(std::move(request)) {}

bool Objects::attach() {
    const char* unique = nullptr;
    // Each reference sent to a client carries this name, so without it there is nothing useful to
    // register.
    if (sd_bus_get_unique_name(bus_, &unique) < 0 || !unique) return false;
    name_ = unique;
    // A placeholder until the desktop answers; set_parent() must come after attach(), or its name
    // would be overwritten here.
    parent_name_ = name_;
    struct Part {
        const char* interface;
        const sd_bus_vtable* table;
        sd_bus_object_find_t find;
    };
    const Part parts[] = {
        {kAccessible, kAccessibleTable, find<Has::Any>},
        {kApplication, kApplicationTable, find<Has::Application>},
        {kComponent, kComponentTable, find<Has::Component>},
        {kAction, kActionTable, find<Has::Action>},
        {kText, kTextTable, find<Has::Text>},
        {kValue, kValueTable, find<Has::Value>},
        {kTable, kTableTable, find<Has::Table>},
    };
    const std::string prefix(kPrefix);
    for (const Part& part : parts) {
        sd_bus_slot* slot = nullptr;
        // A fallback table covers every path below the prefix, so controls can come and go without
        // registering anything. The this pointer is kept by sd-bus, so the object must stay where
        // it is while the slots live.
        if (sd_bus_add_fallback_vtable(bus_, &slot, prefix.c_str(), part.interface, part.table, part.find, this) < 0)
            return false;
        // Dropping a slot unregisters its table. After a failure the slots already taken stay
        // until Objects is destroyed.
        slots_.emplace_back(slot);
    }
    sd_bus_slot* slot = nullptr;
    // The cache lies outside the prefix and is a single object, so it is registered by its exact
    // path.
    if (sd_bus_add_object_vtable(bus_, &slot, kCachePath, kCache, kCacheTable, this) < 0) return false;
    slots_.emplace_back(slot);
    return true;
}

void Objects::set_parent(std::string name, std::string path) {
    // The pair is what append_parent() answers for the application; no event is sent for the
    // change.
    parent_name_ = std::move(name);
    parent_path_ = std::move(path);
}

void Objects::replace(Tree next) {
    // The old tree is kept for the comparison and freed on return. A removed object can still be
    // named in an event, because its path needs only the id.
    const Tree before = std::exchange(tree_, std::move(next));
    for (const Event& event : events_between(before, tree_)) emit(event);
}

std::optional<Object> Objects::resolve(const char* path) const {
    if (!path) return std::nullopt;
    std::string_view p(path);
    // Needs a slash and at least one more character, so the prefix alone or a longer word that
    // begins with it is refused.
    if (!p.starts_with(kPrefix) || p.size() < kPrefix.size() + 2 || p[kPrefix.size()] != '/') return std::nullopt;
    p.remove_prefix(kPrefix.size() + 1);
    if (p == "root") return Object{Kind::Application, 0, nullptr};
    std::uint32_t id = 0;
    const auto [end, ec] = std::from_chars(p.data(), p.data() + p.size(), id);
    // The whole rest must be a number that fits 32 bits: "12" gives 12, while "12x", "-1" and
    // "4294967296" are refused.
    if (ec != std::errc() || end != p.data() + p.size()) return std::nullopt;
    if (id == 0) return Object{Kind::Window, 0, nullptr};
    const AccessibleNode* node = find(tree_, id);
    // An id that has left the tree is unknown, so find<H> returns 0 for a client still holding the
    // old path.
    if (!node) return std::nullopt;
    return Object{Kind::Node, id, node};
}

// The window's path comes from its id, so callers must pass 0 with Kind::Window; Kind::Application
// ignores the id.
std::string Objects::path_of(Object::Kind kind, std::uint32_t id) const {
    if (kind == Kind::Application) return kRootPath;
    return std::string(kPrefix) + "/" + std::to_string(id);
}

int Objects::append_ref(sd_bus_message* m, Object::Kind kind, std::uint32_t id) const {
    return sd_bus_message_append(m, "(so)", name_.c_str(), path_of(kind, id).c_str());
}

int Objects::append_null(sd_bus_message* m) const { return sd_bus_message_append(m, "(so)", name_.c_str(), kNullPath); }

int Objects::append_parent(sd_bus_message* m, const Object& o) const {
    switch (o.kind) {
        case Kind::Application: return sd_bus_message_append(m, "(so)", parent_name_.c_str(), parent_path_.c_str());
        case Kind::Window: return append_ref(m, Kind::Application, 0);
        case Kind::Node: break;
    }
    // A node must be set for Kind::Node. Parent 0 means the window, and the same 0 then yields its
    // path.
    return append_ref(m, o.node->parent == 0 ? Kind::Window : Kind::Node, o.node->parent);
}

std::vector<Object> Objects::children(const Object& o) const {
    // Must come before the lookup: the application's id is 0 like the window's, and would
    // otherwise list the window's top-level nodes.
    if (o.kind == Kind::Application) return {Object{Kind::Window, 0, nullptr}};
    std::vector<Object> out;
    for (const std::uint32_t id : children_of(tree_, o.id)) out.push_back({Kind::Node, id, find(tree_, id)});
    return out;
}

void Objects::emit(const Event& event) {
    sd_bus_message* raw = nullptr;
    // Compares the text, since equal literals need not share an address.
    const bool cache = std::strcmp(event.interface, kCacheEvents) == 0;
    const std::string path = cache ? kCachePath : path_of(event.object == 0 ? Kind::Window : Kind::Node, event.object);
    if (sd_bus_message_new_signal(bus_, &raw, path.c_str(), event.interface, event.member) < 0) return;
    // Owns the message from here on, so each return below releases it.
    const Message m(raw);
    if (cache) {
        // Cache events carry just a reference, without the detail fields. A failed send is
        // ignored, which loses that one event.
        if (append_ref(raw, Kind::Node, event.object) >= 0) (void)sd_bus_send(bus_, raw, nullptr);
        return;
    }
    // Other events share one body: a string, two integers, a variant and a dictionary. The
    // variant's type depends on the data kind.
    int r = sd_bus_message_append(raw, "sii", event.detail.c_str(), event.detail1, event.detail2);
    switch (event.data) {
        case Event::Data::None:
            // The variant cannot be left out, so an event without data sends the integer 0.
            if (r >= 0) r = sd_bus_message_append(raw, "v", "i", std::int32_t(0));
            break;
        case Event::Data::Child:
            // Opened by hand because append_ref() writes the struct inside it.
            if (r >= 0) r = sd_bus_message_open_container(raw, 'v', "(so)");
            if (r >= 0) r = append_ref(raw, Kind::Node, event.child);
            if (r >= 0) r = sd_bus_message_close_container(raw);
            break;
        case Event::Data::Text:
            if (r >= 0) r = sd_bus_message_append(raw, "v", "s", event.text.c_str());
            break;
        case Event::Data::Number:
            if (r >= 0) r = sd_bus_message_append(raw, "v", "d", event.number);
            break;
        case Event::Data::Role:
            // For a role, the child field holds the role number, not an object id.
            if (r >= 0) r = sd_bus_message_append(raw, "v", "u", event.child);
            break;
    }
    // The closing dictionary is always empty, but the body needs it.
    if (r >= 0) r = sd_bus_message_open_container(raw, 'a', "{sv}");
    if (r >= 0) r = sd_bus_message_close_container(raw);
    if (r >= 0) (void)sd_bus_send(bus_, raw, nullptr);
}

}  // namespace ov::platform::atspi
