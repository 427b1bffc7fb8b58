#pragma once

// The clock's rig options: a running rigctld (`--rig=HOST[:PORT]`), flrig
// (`--flrig[=HOST[:PORT]]`), or a rig of a Hamlib model on its control port
// (`--rig-model=N --rig-device=PATH`, with `--rig-speed=BAUD`). Names are read in any letter case,
// values as typed. Nothing is opened or looked up here.

#include <string>
#include <string_view>

inline constexpr int kDefaultRigctldPort = 4532;
inline constexpr int kDefaultFlrigPort = 12345;

struct RigOptions {
    std::string RigctldAddress;  // `--rig` as "host:port" or "[::1]:port"; empty when not given
    int Model = 0;               // `--rig-model`; 0 when not given
    std::string Device;          // `--rig-device`; empty when not given
    int SpeedBaud = 0;           // `--rig-speed`; 0 when not given
    std::string FlrigAddress;    // `--flrig` as "host:port" or "[::1]:port"; empty when not given
};

enum class RigArgumentKind { NotRigOption, Taken, Refused };

struct RigArgumentResult {
    RigArgumentKind Kind = RigArgumentKind::NotRigOption;
    std::string Message;  // why it was refused, naming the option
};

// Reads one command-line argument, as typed, into `options` when it is a rig option; a later one
// replaces an earlier one of the same name. Anything else leaves `options` as it was.
RigArgumentResult ReadRigArgument(std::string_view argument, RigOptions& options);

// Once every argument is read: whether the options name one rig, or none: one way to it at a
// time. The message names the
// options at fault; it is empty when they are fine.
std::string CheckRigOptions(const RigOptions& options);
