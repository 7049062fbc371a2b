#pragma once
// What the threads that own an sd-bus connection share: they sleep in poll() until a bus
// or the launcher has something for them, never on a timer of their own.
#include <systemd/sd-bus.h>

#include <initializer_list>

namespace ov::platform {

// An eventfd another thread pokes to end the owner's poll().
class Wakeup {
public:
    Wakeup();
    ~Wakeup();
    Wakeup(const Wakeup&) = delete;
    Wakeup& operator=(const Wakeup&) = delete;

    bool ok() const { return fd_ >= 0; }
    int fd() const { return fd_; }
    void poke() const;
    // After poll() saw it: reads the pokes so the next poll() sleeps again.
    void clear() const;

private:
    int fd_ = -1;
};

// Milliseconds until the earliest deadline of the buses' pending calls, for poll(); -1
// when none has one. Null buses are passed over.
int poll_timeout(std::initializer_list<sd_bus*> buses);

// Handles what a bus has read; false when the connection is gone.
bool drain(sd_bus* bus);

}  // namespace ov::platform
