#pragma once

// A rig as the monitor's threads talk to it: its state, the answers a port gives, the port
// itself, and a source that names the rig and makes a port for each link. Every call of a port
// may wait on the rig, within the port's own timeouts; only its backend file knows how the rig is
// reached.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace platform {

enum class RigLink {
    Unknown,  // not yet answering, no longer answering, or a rig that cannot tell
    Receiving,
    Transmitting,
};

struct RigState {
    RigLink Link = RigLink::Unknown;
    std::int64_t FrequencyHz = 0;  // 0 while unknown
    std::string Mode;              // the mode's name ("USB", "FM", "PKTUSB"); empty while unknown

    bool operator==(const RigState&) const = default;
};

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

// One way to a rig.
struct RigSource {
    // How the lines for standard error name it: "127.0.0.1:4532", "model 1020 on /dev/ttyUSB0".
    std::string Name;
    // A fresh port for each link, made on one of the monitor's threads; it makes no link until
    // Open. Must be safe to call from several threads at once.
    std::function<std::unique_ptr<RigPort>()> MakePort;
};

}  // namespace platform
