#pragma once

// The clock's rig options: a running rigctld (`--rig=HOST[:PORT]`), flrig
// (`--flrig[=HOST[:PORT]]`), or a rig of a Hamlib model on its control port
// (`--rig-model=N --rig-device=PATH`, with `--rig-speed=BAUD`). Names are read in any letter case
// (by the clock's option table), values as typed. Nothing is opened or looked up here.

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

// Hamlib's model numbers have at most six digits.
inline constexpr int kLastRigModel = 999999;

// Each reads the value of one rig option, as typed, into `options`: an empty text, or why the
// value is refused, naming the option. Nothing is opened or looked up.
std::string ReadRigctldAddress(std::string_view value, RigOptions& options);
std::string ReadFlrigAddress(std::string_view value, RigOptions& options);
std::string ReadRigSpeed(std::string_view value, RigOptions& options);

// Once every argument is read: whether the options name one rig, or none: one way to it at a
// time. The message names the options at fault; it is empty when they are fine.
std::string CheckRigOptions(const RigOptions& options);
