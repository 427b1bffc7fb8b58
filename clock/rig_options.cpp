/*
 * Turns the text of the rig options into checked values and decides whether together they name one
 * rig. Readers take one value at a time, write to RigOptions only when it is good, and otherwise
 * return the message for the user. CheckRigOptions belongs after the last argument, because
 * arguments come in any order and a missing partner or a second way to the rig can't be known
 * sooner. An empty string means success throughout.
 */
#include "clock/rig_options.h"

#include <algorithm>
#include <array>
#include <optional>
#include <vector>

namespace {

constexpr std::string_view kRigName = "--rig";
constexpr std::string_view kFlrigName = "--flrig";
constexpr std::string_view kModelName = "--rig-model";
constexpr std::string_view kDeviceName = "--rig-device";
constexpr std::string_view kSpeedName = "--rig-speed";

constexpr int kLastPort = 65535;
// The speeds Hamlib sets a serial line to; it refuses any other.
constexpr std::array kSerialSpeedsBaud = {150,   300,   600,   1200,   2400,   4800,  9600,
                                          19200, 38400, 57600, 115200, 230400, 500000};

// Digits only, and at most `last`: no sign, blank or exponent slips through.
std::optional<int> WholeNumber(std::string_view text, int last) {
    // The length limit also keeps the sum below from overflowing: with a last of 65535 at most
    // five digits pass, so the value stays within 99999. Leading zeros count towards the length:
    // "00080" reads as 80, "000080" is refused.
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
    // The length alone lets 70000 through for a last of 65535, and zeros such as "0" or "000", so
    // the range is still tested.
    if (value < 1 || value > last) {
        return std::nullopt;
    }
    return value;
}

// The argument as the user typed it, for a message.
std::string Typed(std::string_view name, std::string_view value) {
    return std::string(name) + "=" + std::string(value);
}

// HOST, HOST:PORT, [IPV6]:PORT, [IPV6] or a bare IPv6 address, as "host:port" or "[ipv6]:port",
// into `address_read`; `default_port` when none is given.
std::string ReadHostAddress(std::string_view name, std::string_view value, int default_port,
                            std::string& address_read) {
    const std::string where = Typed(name, value) + ": ";
    const std::string port_text = std::to_string(default_port);
    if (value.empty()) {
        return std::string(name) + " needs a host, as " + std::string(name) + "=127.0.0.1 or " +
               std::string(name) + "=127.0.0.1:" + port_text;
    }
    std::string_view host = value;
    std::string_view port;
    bool ipv6 = false;
    // Brackets are looked for before colons are counted, since the colons inside them belong to
    // the address.
    if (value.front() == '[') {
        const std::size_t close = value.find(']');
        const std::string_view after =
            close == std::string_view::npos ? std::string_view() : value.substr(close + 1);
        if (close == std::string_view::npos || (!after.empty() && after.front() != ':')) {
            return where + "an IPv6 address is written in brackets, as [::1]:" + port_text;
        }
        // For "[::1]:4532" the bracket closes at index 4, so the host is the three characters
        // "::1" and the port "4532". "[]" gives an empty host, which is refused further down.
        host = value.substr(1, close - 1);
        port = after.empty() ? std::string_view() : after.substr(1);
        ipv6 = true;
        if (!after.empty() && port.empty()) {
            return where + "no port after the colon";
        }
    } else if (std::count(value.begin(), value.end(), ':') == 1) {
        // Exactly one colon can only part host from port; two or more, as in "::1", are taken as
        // an address without a port.
        const std::size_t colon = value.find(':');
        host = value.substr(0, colon);
        port = value.substr(colon + 1);
        if (port.empty()) {
            return where + "no port after the colon";
        }
    } else if (value.find(':') != std::string_view::npos) {
        ipv6 = true;  // a bare IPv6 address, on the default port
    }
    if (host.empty()) {
        return where + "no host before the port";
    }
    // Starts as the default so that an empty optional afterwards means one thing: a port was given
    // and is not valid.
    std::optional<int> port_number = default_port;
    if (!port.empty()) {
        port_number = WholeNumber(port, kLastPort);
    }
    if (!port_number) {
        return where + "the port is a number from 1 to 65535";
    }
    // A bare IPv6 address gains brackets here, or its own colons would run into the port's: "::1"
    // with default 4532 becomes "[::1]:4532".
    std::string address(ipv6 ? "[" : "");
    address += host;
    address += ipv6 ? "]:" : ":";
    address += std::to_string(*port_number);
    // Written last, so a refused value leaves the option as it was.
    address_read = address;
    return {};
}

}  // namespace

std::string ReadRigctldAddress(std::string_view value, RigOptions& options) {
    return ReadHostAddress(kRigName, value, kDefaultRigctldPort, options.RigctldAddress);
}

std::string ReadFlrigAddress(std::string_view value, RigOptions& options) {
    return ReadHostAddress(kFlrigName, value, kDefaultFlrigPort, options.FlrigAddress);
}

std::string ReadRigSpeed(std::string_view value, RigOptions& options) {
    // The last speed serves as the upper limit, so the table must stay in ascending order: a
    // larger speed placed earlier would be refused before the search.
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
    const bool model = options.Model != 0;
    const bool device = !options.Device.empty();
    // The views point at constants of static storage, so they stay valid while the message is
    // built.
    std::vector<std::string_view> ways;
    if (!options.RigctldAddress.empty()) {
        ways.push_back(kRigName);
    }
    if (!options.FlrigAddress.empty()) {
        ways.push_back(kFlrigName);
    }
    // Either half of the pair counts as a way, so --rig with a lone --rig-device is reported as a
    // conflict, not as a missing model.
    if (model || device) {
        ways.push_back(model ? kModelName : kDeviceName);
    }
    // With three ways given, the message names the first two.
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
    // Model and device are both given or both absent by now, so testing the device covers both.
    // --rig with --rig-speed ends here.
    if (options.SpeedBaud != 0 && !device) {
        return "--rig-speed is the speed of a control port: it needs --rig-model and --rig-device";
    }
    return {};
}
