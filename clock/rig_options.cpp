#include "clock/rig_options.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <optional>
#include <vector>

namespace {

constexpr std::string_view kRigName = "--rig";
constexpr std::string_view kFlrigName = "--flrig";
constexpr std::string_view kModelName = "--rig-model";
constexpr std::string_view kDeviceName = "--rig-device";
constexpr std::string_view kSpeedName = "--rig-speed";

constexpr int kLastPort = 65535;
// Hamlib's model numbers have at most six digits.
constexpr int kLastModel = 999999;
// The speeds Hamlib sets a serial line to; it refuses any other.
constexpr std::array kSerialSpeedsBaud = {150,   300,   600,   1200,   2400,   4800,  9600,
                                          19200, 38400, 57600, 115200, 230400, 500000};

std::string LowerCase(std::string_view text) {
    std::string lower(text);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char character) { return std::tolower(character); });
    return lower;
}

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

RigArgumentResult Taken() {
    return RigArgumentResult{RigArgumentKind::Taken, {}};
}

RigArgumentResult Refused(std::string message) {
    return RigArgumentResult{RigArgumentKind::Refused, std::move(message)};
}

// The argument as the user typed it, for a message.
std::string Typed(std::string_view name, std::string_view value) {
    return std::string(name) + "=" + std::string(value);
}

// HOST, HOST:PORT, [IPV6]:PORT, [IPV6] or a bare IPv6 address, as "host:port" or "[ipv6]:port",
// into `address`; `default_port` when none is given.
RigArgumentResult ReadHostAddress(std::string_view name, std::string_view value, int default_port,
                                  std::string& address_read) {
    const std::string where = Typed(name, value) + ": ";
    if (value.empty()) {
        return Refused(std::string(name) + " needs a host, as " + std::string(name) +
                       "=127.0.0.1 or " + std::string(name) +
                       "=127.0.0.1:" + std::to_string(default_port));
    }
    std::string_view host = value;
    std::string_view port;
    bool ipv6 = false;
    if (value.front() == '[') {
        const std::size_t close = value.find(']');
        const std::string_view after =
            close == std::string_view::npos ? std::string_view() : value.substr(close + 1);
        if (close == std::string_view::npos || (!after.empty() && after.front() != ':')) {
            return Refused(where + "an IPv6 address is written in brackets, as [::1]:4532");
        }
        host = value.substr(1, close - 1);
        port = after.empty() ? std::string_view() : after.substr(1);
        ipv6 = true;
        if (!after.empty() && port.empty()) {
            return Refused(where + "no port after the colon");
        }
    } else if (std::count(value.begin(), value.end(), ':') == 1) {
        const std::size_t colon = value.find(':');
        host = value.substr(0, colon);
        port = value.substr(colon + 1);
        if (port.empty()) {
            return Refused(where + "no port after the colon");
        }
    } else if (value.find(':') != std::string_view::npos) {
        ipv6 = true;  // a bare IPv6 address, on rigctld's own port
    }
    if (host.empty()) {
        return Refused(where + "no host before the port");
    }
    std::optional<int> port_number = default_port;
    if (!port.empty()) {
        port_number = WholeNumber(port, kLastPort);
    }
    if (!port_number) {
        return Refused(where + "the port is a number from 1 to 65535");
    }
    std::string address(ipv6 ? "[" : "");
    address += host;
    address += ipv6 ? "]:" : ":";
    address += std::to_string(*port_number);
    address_read = address;
    return Taken();
}

RigArgumentResult ReadModel(std::string_view value, RigOptions& options) {
    const std::optional<int> model = WholeNumber(value, kLastModel);
    if (!model) {
        return Refused(Typed(kModelName, value) +
                       ": the rig model is a number that rigctl -l lists, as 1 for Hamlib's dummy");
    }
    options.Model = *model;
    return Taken();
}

RigArgumentResult ReadDevice(std::string_view value, RigOptions& options) {
    if (value.empty()) {
        return Refused("--rig-device needs the rig's control port, as --rig-device=/dev/ttyUSB0");
    }
    options.Device = std::string(value);
    return Taken();
}

RigArgumentResult ReadSpeed(std::string_view value, RigOptions& options) {
    const std::optional<int> speed = WholeNumber(value, kSerialSpeedsBaud.back());
    if (!speed || std::find(kSerialSpeedsBaud.begin(), kSerialSpeedsBaud.end(), *speed) ==
                      kSerialSpeedsBaud.end()) {
        std::string speeds;
        for (int known : kSerialSpeedsBaud) {
            speeds += (speeds.empty() ? "" : ", ") + std::to_string(known);
        }
        return Refused(Typed(kSpeedName, value) + ": the serial speed is one of " + speeds +
                       " baud");
    }
    options.SpeedBaud = *speed;
    return Taken();
}

}  // namespace

RigArgumentResult ReadRigArgument(std::string_view argument, RigOptions& options) {
    const std::size_t equals = argument.find('=');
    const std::string name = LowerCase(argument.substr(0, equals));
    const std::string_view value =
        equals == std::string_view::npos ? std::string_view() : argument.substr(equals + 1);
    if (name == kRigName) {
        return ReadHostAddress(kRigName, value, kDefaultRigctldPort, options.RigctldAddress);
    }
    if (name == kFlrigName) {
        // Alone, flrig on this machine at its own port.
        return ReadHostAddress(
            kFlrigName, equals == std::string_view::npos ? std::string_view("localhost") : value,
            kDefaultFlrigPort, options.FlrigAddress);
    }
    if (name == kModelName) {
        return ReadModel(value, options);
    }
    if (name == kDeviceName) {
        return ReadDevice(value, options);
    }
    if (name == kSpeedName) {
        return ReadSpeed(value, options);
    }
    return RigArgumentResult{};
}

std::string CheckRigOptions(const RigOptions& options) {
    const bool model = options.Model != 0;
    const bool device = !options.Device.empty();
    std::vector<std::string_view> ways;
    if (!options.RigctldAddress.empty()) {
        ways.push_back(kRigName);
    }
    if (!options.FlrigAddress.empty()) {
        ways.push_back(kFlrigName);
    }
    if (model || device) {
        ways.push_back(model ? kModelName : kDeviceName);
    }
    if (ways.size() > 1) {
        return std::string(ways[0]) + " and " + std::string(ways[1]) +
               " name two ways to the rig: give one of --rig for rigctld, --flrig for flrig, or "
               "--rig-model with --rig-device";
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
