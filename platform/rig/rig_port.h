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
    // When the link cannot be made for a reason the port can name, `problem` says it ("cannot open
    // /dev/ttyUSB0: No such file or directory").
    virtual RigAnswer Open(std::string& problem) = 0;
    // Receiving or Transmitting; Unknown for an answer that is no push-to-talk state.
    virtual RigAnswer ReadTransmitting(RigLink& link) = 0;
    // 0 for a frequency no receiver tunes, empty for a mode that can be no mode's name.
    virtual RigAnswer ReadFrequency(std::int64_t& frequency_hz) = 0;
    virtual RigAnswer ReadMode(std::string& mode) = 0;
};

// The rig through Hamlib. Makes no link until Open.
std::unique_ptr<RigPort> MakeHamlibPort(const RigConnection& connection);

}  // namespace platform
