#pragma once

// One rig as the monitor's threads talk to it. Every call may wait on the rig, within the port's
// own timeouts; only the backend file knows how the rig is reached.

#include <cstdint>
#include <memory>
#include <string>

#include "platform/rig/rig_monitor.h"

namespace platform {

enum class RigAnswer {
    Answered,
    CannotTell,  // the rig answers, but has no such reading
    Silent,      // no answer in time: the same link may answer again later
    Failed,      // no link, a broken one, or an answer that made no sense: a new link is needed
};

class RigPort {
  public:
    // Closes the link, which may wait on the rig too.
    virtual ~RigPort() = default;
    virtual RigAnswer Open() = 0;
    virtual RigAnswer ReadTransmitting(bool& transmitting) = 0;
    virtual RigAnswer ReadFrequency(std::int64_t& frequency_hz) = 0;
    virtual RigAnswer ReadMode(std::string& mode) = 0;
};

// The rig through Hamlib. Makes no link until Open.
std::unique_ptr<RigPort> MakeHamlibPort(const RigConnection& connection);

}  // namespace platform
