#pragma once

// The rig's transmit state, frequency and mode, read through Hamlib on threads of the monitor's
// own and handed to the program's thread without ever making it wait.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace platform {

// Hamlib's rig model that reaches a running rigctld over the network.
inline constexpr int kRigctldModel = 2;

// Where the rig is: a running rigctld, or a rig of a Hamlib model on its control port.
struct RigConnection {
    int Model = kRigctldModel;  // Hamlib's rig model number (`rigctl -l`)
    // rigctld's "host:port" ("[::1]:4532" for an IPv6 address), or the control port's device.
    std::string Address;
    int SerialSpeedBaud = 0;  // 0 keeps the model's own
};

enum class RigLink {
    Unknown,  // not yet answering, no longer answering, or a rig that cannot tell
    Receiving,
    Transmitting,
};

struct RigState {
    RigLink Link = RigLink::Unknown;
    std::int64_t FrequencyHz = 0;  // 0 while unknown
    std::string Mode;  // Hamlib's name for it ("USB", "FM", "PKTUSB"); empty while unknown

    bool operator==(const RigState&) const = default;
};

// Whether Hamlib knows the rig model `model`. Looks in Hamlib's own tables; reaches no rig.
bool RigModelKnown(int model);

struct RigMonitorShared;

// Watches one rig from the moment it is made. The push-to-talk state is read every 100 ms, the
// frequency and mode every second. A rig that does not answer (absent, stopped, slow, answering
// garbage) makes the state Unknown and tells one line for standard error, once until it answers
// again; the monitor keeps trying to reach it again every second.
class RigMonitor {
  public:
    // `changed` is called on one of the monitor's threads after each change of the state, until
    // the monitor is destroyed; `tell` with each line for standard error (without its line end),
    // also by a thread that comes back from a stuck call after that. Both must return at once
    // (WakeWaitForInput and WriteErrorLine, for instance).
    RigMonitor(RigConnection connection, std::function<void()> changed,
               void (*tell)(std::string_view line));
    // Returns at once, whatever the rig is doing: a thread still inside a call to the rig is left
    // to end by itself.
    ~RigMonitor();
    RigMonitor(const RigMonitor&) = delete;
    RigMonitor& operator=(const RigMonitor&) = delete;

    // The latest state, for one thread (the program's). Never waits: while a monitor's thread
    // stores a new one, it is the state read before, and the `changed` call that follows the
    // store asks for another look.
    RigState Latest();

  private:
    std::shared_ptr<RigMonitorShared> shared_;
    RigState last_read_;
};

}  // namespace platform
