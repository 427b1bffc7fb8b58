#pragma once

// The rig sources that Hamlib reaches.

#include <string>

#include "platform/rig/rig_port.h"

namespace platform {

// A running rigctld at "host:port" ("[::1]:4532" for an IPv6 address).
RigSource RigctldSource(const std::string& address);

// A rig of a Hamlib model (`rigctl -l`) on its control port; a speed of 0 keeps the model's own.
RigSource HamlibRigSource(int model, const std::string& device, int speed_baud);

}  // namespace platform
