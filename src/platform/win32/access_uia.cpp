// Not yet connected to the system's screen-reader service: no tree is asked for.
#include "platform/access_bridge.h"

namespace ov::platform {

struct AccessBridge::Impl {};

AccessBridge::AccessBridge(void*, std::function<void()>) : impl_(std::make_unique<Impl>()) {}
AccessBridge::~AccessBridge() = default;
bool AccessBridge::wanted() const { return false; }
void AccessBridge::publish(AccessibleTree) {}
std::vector<AccessRequest> AccessBridge::take_requests() { return {}; }

}  // namespace ov::platform
