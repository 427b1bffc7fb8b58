/*
 * Runs rig arguments through ReadOptionArgument and checks both the ClockOptions it fills and the
 * message it returns, where an empty message means the argument was taken. The first table reads
 * one argument into fresh options, so what it sets and what it leaves alone both show. The second
 * reads several arguments into the same options and only then calls CheckRigOptions, which judges
 * how they go together. The last test reads the same option twice.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "clock/clock_options.h"
#include "tests/support/row_name.h"

namespace {

using test_support::PrintTo;

// Rows fill these members in order. MessageStart stands last with a default, so a row for an
// argument that is taken can end after Expected.
struct ArgumentCase {
    const char* Name;
    const char* Argument;
    // The options it gives from none; for a refused argument, none.
    RigOptions Expected;
    // For a refused argument, the start of its message; "" for one the clock takes.
    const char* MessageStart = "";
};

class RigArgumentTest : public ::testing::TestWithParam<ArgumentCase> {};

TEST_P(RigArgumentTest, IsTakenOrRefusedByName) {
    const ArgumentCase& row = GetParam();
    // Fresh for each row, so nothing an earlier row set can make a later one pass.
    ClockOptions options;
    const std::string message = ReadOptionArgument(row.Argument, options);
    // All five rig fields are compared in every row, also when the argument is refused:
    // "--rig=shack:0" must leave RigctldAddress empty, not half filled, and "--rig-speed=9600"
    // must leave the other four at their defaults.
    EXPECT_EQ(options.Rig.RigctldAddress, row.Expected.RigctldAddress);
    EXPECT_EQ(options.Rig.Model, row.Expected.Model);
    EXPECT_EQ(options.Rig.Device, row.Expected.Device);
    EXPECT_EQ(options.Rig.SpeedBaud, row.Expected.SpeedBaud);
    EXPECT_EQ(options.Rig.FlrigAddress, row.Expected.FlrigAddress);
    // Reads the first character, so a row must give a string here and not a null pointer.
    if (*row.MessageStart == '\0') {
        EXPECT_EQ(message, "");
    } else {
        // With position 0, rfind can match only at the very start: it gives 0 when the message
        // begins with the text and npos otherwise. The message is printed on failure because the
        // rest of its wording is not compared.
        EXPECT_EQ(message.rfind(row.MessageStart, 0), 0U) << message;
    }
}

// The members go in as rigctld address, model, device, speed, flrig address; a change of order in
// RigOptions must be followed here and in the rows that spell them out.
RigOptions Rigctld(const char* address) {
    return RigOptions{address, 0, "", 0, ""};
}

RigOptions Flrig(const char* address) {
    return RigOptions{"", 0, "", 0, address};
}

// A missing port is filled in, 4532 for --rig and 12345 for --flrig, so "--rig=localhost" gives
// "localhost:4532". In "fe80::1" no colon starts a port: the whole is the host and gains brackets,
// "[fe80::1]:4532". Ports run from 1 to 65535, and rows stand on both sides of each end. Option
// names match in any case while values keep theirs. The space in "--rig " tells a missing value
// from a bad one, whose message starts "--rig=". The --ident row expects no message and untouched
// rig fields.
INSTANTIATE_TEST_SUITE_P(
    Table, RigArgumentTest,
    ::testing::Values(
        ArgumentCase{"HostAlone", "--rig=localhost", Rigctld("localhost:4532")},
        ArgumentCase{"HostAndPort", "--rig=127.0.0.1:4533", Rigctld("127.0.0.1:4533")},
        ArgumentCase{"LowestPort", "--rig=shack:1", Rigctld("shack:1")},
        ArgumentCase{"HighestPort", "--rig=shack:65535", Rigctld("shack:65535")},
        ArgumentCase{"BracketedIpv6AndPort", "--rig=[::1]:4600", Rigctld("[::1]:4600")},
        ArgumentCase{"BracketedIpv6", "--rig=[::1]", Rigctld("[::1]:4532")},
        ArgumentCase{"BareIpv6", "--rig=fe80::1", Rigctld("[fe80::1]:4532")},
        ArgumentCase{"NameInAnyCaseValueAsTyped", "--RIG=Shack-PC", Rigctld("Shack-PC:4532")},
        ArgumentCase{"Model", "--rig-model=1020", RigOptions{"", 1020, "", 0, ""}},
        ArgumentCase{"Device", "--Rig-Device=/dev/ttyUSB0",
                     RigOptions{"", 0, "/dev/ttyUSB0", 0, ""}},
        ArgumentCase{"Speed", "--rig-speed=9600", RigOptions{"", 0, "", 9600, ""}},
        ArgumentCase{"HighestSpeed", "--rig-speed=500000", RigOptions{"", 0, "", 500000, ""}},
        ArgumentCase{"RigWithoutValue", "--rig", {}, "--rig "},
        ArgumentCase{"RigEmptyValue", "--rig=", {}, "--rig "},
        ArgumentCase{"PortZero", "--rig=shack:0", {}, "--rig=shack:0: "},
        ArgumentCase{"PortTooHigh", "--rig=shack:65536", {}, "--rig=shack:65536: "},
        ArgumentCase{"PortLetters", "--rig=shack:rigctld", {}, "--rig="},
        ArgumentCase{"PortWithSign", "--rig=shack:+80", {}, "--rig="},
        ArgumentCase{"NoPortAfterColon", "--rig=shack:", {}, "--rig="},
        ArgumentCase{"NoHostBeforePort", "--rig=:4532", {}, "--rig="},
        ArgumentCase{"UnclosedBracket", "--rig=[::1:4532", {}, "--rig="},
        ArgumentCase{"PortNotAfterColon", "--rig=[::1]4532", {}, "--rig="},
        ArgumentCase{"EmptyBrackets", "--rig=[]:4532", {}, "--rig="},
        ArgumentCase{"ModelZero", "--rig-model=0", {}, "--rig-model="},
        ArgumentCase{"ModelNegative", "--rig-model=-1", {}, "--rig-model="},
        ArgumentCase{"ModelName", "--rig-model=IC-7300", {}, "--rig-model="},
        ArgumentCase{"ModelPastAnInt", "--rig-model=99999999999", {}, "--rig-model="},
        ArgumentCase{"ModelWithoutValue", "--rig-model", {}, "--rig-model"},
        ArgumentCase{"DeviceEmpty", "--rig-device=", {}, "--rig-device "},
        ArgumentCase{"SpeedHamlibCannotSet", "--rig-speed=12345", {}, "--rig-speed="},
        ArgumentCase{"SpeedZero", "--rig-speed=0", {}, "--rig-speed="},
        ArgumentCase{"SpeedLetters", "--rig-speed=fast", {}, "--rig-speed="},
        ArgumentCase{"FlrigAlone", "--flrig", Flrig("localhost:12345")},
        ArgumentCase{"FlrigHost", "--FLRIG=Shack-PC", Flrig("Shack-PC:12345")},
        ArgumentCase{"FlrigHostAndPort", "--flrig=127.0.0.1:12346", Flrig("127.0.0.1:12346")},
        ArgumentCase{"FlrigIpv6", "--flrig=[::1]", Flrig("[::1]:12345")},
        ArgumentCase{"FlrigEmptyValue", "--flrig=", {}, "--flrig "},
        ArgumentCase{"FlrigPortZero", "--flrig=shack:0", {}, "--flrig=shack:0: "},
        ArgumentCase{"FlrigNoHost", "--flrig=:12345", {}, "--flrig="},
        ArgumentCase{"OtherOption", "--ident=10", {}},
        ArgumentCase{"LongerName", "--rigs=2", {}, "unknown option --rigs "}),
    RowName());

struct CombinationCase {
    const char* Name;
    // Read in this order into one ClockOptions. Each must be acceptable alone, since the test
    // stops at a refused one.
    std::vector<const char*> Arguments;
    // The options the message names, each of them; none when the options are fine.
    std::vector<const char*> Named;
};

class RigCombinationTest : public ::testing::TestWithParam<CombinationCase> {};

TEST_P(RigCombinationTest, NamesTheOptionsAtFault) {
    const CombinationCase& row = GetParam();
    ClockOptions options;
    for (const char* argument : row.Arguments) {
        // ASSERT ends the row here, so CheckRigOptions is not judged on options that were only
        // partly read.
        ASSERT_EQ(ReadOptionArgument(argument, options), "") << argument;
    }
    const std::string message = CheckRigOptions(options.Rig);
    // This decides the rows with no names, for which the loop below does not run. For the others
    // it demands some message before the names are looked for.
    EXPECT_EQ(message.empty(), row.Named.empty()) << message;
    for (const char* name : row.Named) {
        // Looks anywhere in the message, so the order of the names and the words between them may
        // change freely.
        EXPECT_NE(message.find(name), std::string::npos) << name << " in: " << message;
    }
}

// Rigctld, a model on a device, and flrig shut each other out; model and device need each other,
// and a speed needs a device. ModelOnDeviceAtSpeed gives the speed first to show that order does
// not matter. "--rig " keeps its space because a bare "--rig" would also be found inside
// "--rig-model".
INSTANTIATE_TEST_SUITE_P(
    Table, RigCombinationTest,
    ::testing::Values(
        CombinationCase{"NoRig", {}, {}}, CombinationCase{"Rigctld", {"--rig=shack"}, {}},
        CombinationCase{"ModelOnDevice", {"--rig-model=1", "--rig-device=/dev/null"}, {}},
        CombinationCase{"ModelOnDeviceAtSpeed",
                        {"--rig-speed=4800", "--rig-device=/dev/ttyS0", "--rig-model=1020"},
                        {}},
        CombinationCase{
            "ModelWithoutDevice", {"--rig-model=1020"}, {"--rig-model", "--rig-device"}},
        CombinationCase{
            "DeviceWithoutModel", {"--rig-device=/dev/ttyS0"}, {"--rig-device", "--rig-model"}},
        CombinationCase{"RigctldAndModel",
                        {"--rig=shack", "--rig-model=1", "--rig-device=/dev/null"},
                        {"--rig ", "--rig-model"}},
        CombinationCase{"RigctldAndDevice",
                        {"--rig=shack", "--rig-device=/dev/ttyS0"},
                        {"--rig ", "--rig-device"}},
        CombinationCase{"SpeedForRigctld",
                        {"--rig=shack", "--rig-speed=9600"},
                        {"--rig-speed", "--rig-device"}},
        CombinationCase{"SpeedAlone", {"--rig-speed=9600"}, {"--rig-speed", "--rig-device"}},
        CombinationCase{"Flrig", {"--flrig"}, {}},
        CombinationCase{"FlrigAndRigctld", {"--flrig", "--rig=shack"}, {"--rig ", "--flrig"}},
        CombinationCase{"FlrigAndModel",
                        {"--flrig=shack", "--rig-model=1", "--rig-device=/dev/null"},
                        {"--flrig", "--rig-model"}},
        CombinationCase{
            "SpeedForFlrig", {"--flrig", "--rig-speed=9600"}, {"--rig-speed", "--rig-device"}}),
    RowName());

TEST(RigOptionsTest, ALaterOptionReplacesAnEarlierOne) {
    ClockOptions options;
    ReadOptionArgument("--rig=first", options);
    ReadOptionArgument("--rig=second:4600", options);
    // The whole address is replaced, port included: nothing of "first" or its filled-in port
    // remains.
    EXPECT_EQ(options.Rig.RigctldAddress, "second:4600");
}

}  // namespace
