#include "clock/rig_options.h"

#include <algorithm>
#include <array>
#include <optional>

namespace {

constexpr std::string_view kRigName = "--rig";
constexpr std::string_view kModelName = "--rig-model";
constexpr std::string_view kDeviceName = "--rig-device";
constexpr std::string_view kSpeedName = "--rig-speed";

constexpr int kLastPort = 65535;
// The speeds Hamlib sets a serial line to; it refuses any other.
constexpr std::array kSerialSpeedsBaud = {150,   300,   600,   1200,   2400,   4800,  9600,
                                          19200, 38400, 57600, 115200, 230400, 500000};

// Digits only, and at most `last`: no sign, blank or exponent slips through.
std::optional<int> WholeNumber(std::string_view text, int last) {
    if (text.empty() || text.size() > std::to_string(last).size()) {
        return std::nullopt;
    }
    int value = 0;
    for (char digit : text) {
        if (digit < '0' || digit > '9') {
            return std::nullopt;
        }
        value = value * 10 + (digit - '0');
    }
    if (value < 1 || value > last) {
        return std::nullopt;
    }
    return value;
}

// The argument as the user typed it, for a message.
std::string Typed(std::string_view name, std::string_view value) {
    return std::string(name) + "=" + std::string(value);
}

}  // namespace

// HOST, HOST:PORT, [IPV6]:PORT, [IPV6] or a bare IPv6 address, as Hamlib's network address.
std::string ReadRigctldAddress(std::string_view value, RigOptions& options) {
    const std::string where = Typed(kRigName, value) + ": ";
    if (value.empty()) {
        return "--rig needs a host, as --rig=127.0.0.1 or --rig=127.0.0.1:4532";
    }
    std::string_view host = value;
    std::string_view port;
    bool ipv6 = false;
    if (value.front() == '[') {
        const std::size_t close = value.find(']');
        const std::string_view after =
            close == std::string_view::npos ? std::string_view() : value.substr(close + 1);
        if (close == std::string_view::npos || (!after.empty() && after.front() != ':')) {
            return where + "an IPv6 address is written in brackets, as [::1]:4532";
        }
        host = value.substr(1, close - 1);
        port = after.empty() ? std::string_view() : after.substr(1);
        ipv6 = true;
        if (!after.empty() && port.empty()) {
            return where + "no port after the colon";
        }
    } else if (std::count(value.begin(), value.end(), ':') == 1) {
        const std::size_t colon = value.find(':');
        host = value.substr(0, colon);
        port = value.substr(colon + 1);
        if (port.empty()) {
            return where + "no port after the colon";
        }
    } else if (value.find(':') != std::string_view::npos) {
        ipv6 = true;  // a bare IPv6 address, on rigctld's own port
    }
    if (host.empty()) {
        return where + "no host before the port";
    }
    std::optional<int> port_number = kDefaultRigctldPort;
    if (!port.empty()) {
        port_number = WholeNumber(port, kLastPort);
    }
    if (!port_number) {
        return where + "the port is a number from 1 to 65535";
    }
    std::string address(ipv6 ? "[" : "");
    address += host;
    address += ipv6 ? "]:" : ":";
    address += std::to_string(*port_number);
    options.RigctldAddress = address;
    return {};
}

std::string ReadRigSpeed(std::string_view value, RigOptions& options) {
    const std::optional<int> speed = WholeNumber(value, kSerialSpeedsBaud.back());
    if (!speed || std::find(kSerialSpeedsBaud.begin(), kSerialSpeedsBaud.end(), *speed) ==
                      kSerialSpeedsBaud.end()) {
        std::string speeds;
        for (int known : kSerialSpeedsBaud) {
            speeds += (speeds.empty() ? "" : ", ") + std::to_string(known);
        }
        return Typed(kSpeedName, value) + ": the serial speed is one of " + speeds + " baud";
    }
    options.SpeedBaud = *speed;
    return {};
}

std::string CheckRigOptions(const RigOptions& options) {
    const bool rigctld = !options.RigctldAddress.empty();
    const bool model = options.Model != 0;
    const bool device = !options.Device.empty();
    if (rigctld && (model || device)) {
        return std::string("--rig and ") + std::string(model ? kModelName : kDeviceName) +
               " name two ways to the rig: give --rig for rigctld, or --rig-model with "
               "--rig-device";
    }
    if (model && !device) {
        return "--rig-model needs --rig-device, the rig's control port";
    }
    if (device && !model) {
        return "--rig-device needs --rig-model, the rig's model number from rigctl -l";
    }
    if (options.SpeedBaud != 0 && !device) {
        return "--rig-speed is the speed of a control port: it needs --rig-model and --rig-device";
    }
    return {};
}
