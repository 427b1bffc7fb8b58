#pragma once

// The rig as flrig serves it over XML-RPC.

#include <string>

#include "platform/rig/rig_port.h"

namespace platform {

// flrig at "host:port" ("[::1]:12345" for an IPv6 address).
RigSource FlrigSource(const std::string& address);

}  // namespace platform
