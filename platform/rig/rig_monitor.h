#pragma once

// The rig's transmit state, frequency and mode, read through a rig source's ports on threads of
// the monitor's own and handed to the program's thread without ever making it wait.

#include <functional>
#include <memory>
#include <string_view>

#include "platform/rig/rig_port.h"

namespace platform {

// Whether Hamlib knows the rig model `model`. Looks in Hamlib's own tables; reaches no rig.
bool RigModelKnown(int model);

struct RigMonitorShared;

// Watches one rig from the moment it is made. The push-to-talk state is read every 100 ms, the
// frequency and mode every second. A rig that does not answer (absent, stopped, slow, answering
// garbage) makes the state Unknown and tells one line for standard error, once for each reason
// until it answers again; the monitor keeps trying to reach it again every second.
class RigMonitor {
  public:
    // `changed` is called on one of the monitor's threads after each change of the state, until
    // the monitor is destroyed; `tell` with each line for standard error (without its line end),
    // also by a thread that comes back from a stuck call after that. Both must return at once
    // (WakeWaitForInput and WriteErrorLine, for instance).
    RigMonitor(RigSource source, std::function<void()> changed,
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
