#include "clock/rig_options.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/row_name.h"

namespace {

using test_support::PrintTo;

struct ArgumentCase {
    const char* Name;
    const char* Argument;
    RigArgumentKind Kind;
    // For a taken argument, the options it gives from none; for a refused one, the option its
    // message must begin with.
    RigOptions Expected;
    const char* MessageStart = "";
};

class RigArgumentTest : public ::testing::TestWithParam<ArgumentCase> {};

TEST_P(RigArgumentTest, IsReadAsItsKind) {
    const ArgumentCase& row = GetParam();
    RigOptions options;
    const RigArgumentResult result = ReadRigArgument(row.Argument, options);
    ASSERT_EQ(result.Kind, row.Kind) << result.Message;
    EXPECT_EQ(options.RigctldAddress, row.Expected.RigctldAddress);
    EXPECT_EQ(options.Model, row.Expected.Model);
    EXPECT_EQ(options.Device, row.Expected.Device);
    EXPECT_EQ(options.SpeedBaud, row.Expected.SpeedBaud);
    EXPECT_EQ(options.FlrigAddress, row.Expected.FlrigAddress);
    if (row.Kind == RigArgumentKind::Refused) {
        EXPECT_EQ(result.Message.rfind(row.MessageStart, 0), 0U) << result.Message;
    } else {
        EXPECT_EQ(result.Message, "");
    }
}

RigOptions Rigctld(const char* address) {
    return RigOptions{address, 0, "", 0, ""};
}

RigOptions Flrig(const char* address) {
    return RigOptions{"", 0, "", 0, address};
}

constexpr auto kTaken = RigArgumentKind::Taken;
constexpr auto kRefused = RigArgumentKind::Refused;
constexpr auto kNotOurs = RigArgumentKind::NotRigOption;

INSTANTIATE_TEST_SUITE_P(
    Table, RigArgumentTest,
    ::testing::Values(
        ArgumentCase{"HostAlone", "--rig=localhost", kTaken, Rigctld("localhost:4532")},
        ArgumentCase{"HostAndPort", "--rig=127.0.0.1:4533", kTaken, Rigctld("127.0.0.1:4533")},
        ArgumentCase{"LowestPort", "--rig=shack:1", kTaken, Rigctld("shack:1")},
        ArgumentCase{"HighestPort", "--rig=shack:65535", kTaken, Rigctld("shack:65535")},
        ArgumentCase{"BracketedIpv6AndPort", "--rig=[::1]:4600", kTaken, Rigctld("[::1]:4600")},
        ArgumentCase{"BracketedIpv6", "--rig=[::1]", kTaken, Rigctld("[::1]:4532")},
        ArgumentCase{"BareIpv6", "--rig=fe80::1", kTaken, Rigctld("[fe80::1]:4532")},
        ArgumentCase{"NameInAnyCaseValueAsTyped", "--RIG=Shack-PC", kTaken,
                     Rigctld("Shack-PC:4532")},
        ArgumentCase{"Model", "--rig-model=1020", kTaken, RigOptions{"", 1020, "", 0, ""}},
        ArgumentCase{"Device", "--Rig-Device=/dev/ttyUSB0", kTaken,
                     RigOptions{"", 0, "/dev/ttyUSB0", 0, ""}},
        ArgumentCase{"Speed", "--rig-speed=9600", kTaken, RigOptions{"", 0, "", 9600, ""}},
        ArgumentCase{"HighestSpeed", "--rig-speed=500000", kTaken,
                     RigOptions{"", 0, "", 500000, ""}},
        ArgumentCase{"RigWithoutValue", "--rig", kRefused, {}, "--rig "},
        ArgumentCase{"RigEmptyValue", "--rig=", kRefused, {}, "--rig "},
        ArgumentCase{"PortZero", "--rig=shack:0", kRefused, {}, "--rig=shack:0: "},
        ArgumentCase{"PortTooHigh", "--rig=shack:65536", kRefused, {}, "--rig=shack:65536: "},
        ArgumentCase{"PortLetters", "--rig=shack:rigctld", kRefused, {}, "--rig="},
        ArgumentCase{"PortWithSign", "--rig=shack:+80", kRefused, {}, "--rig="},
        ArgumentCase{"NoPortAfterColon", "--rig=shack:", kRefused, {}, "--rig="},
        ArgumentCase{"NoHostBeforePort", "--rig=:4532", kRefused, {}, "--rig="},
        ArgumentCase{"UnclosedBracket", "--rig=[::1:4532", kRefused, {}, "--rig="},
        ArgumentCase{"PortNotAfterColon", "--rig=[::1]4532", kRefused, {}, "--rig="},
        ArgumentCase{"EmptyBrackets", "--rig=[]:4532", kRefused, {}, "--rig="},
        ArgumentCase{"ModelZero", "--rig-model=0", kRefused, {}, "--rig-model="},
        ArgumentCase{"ModelNegative", "--rig-model=-1", kRefused, {}, "--rig-model="},
        ArgumentCase{"ModelName", "--rig-model=IC-7300", kRefused, {}, "--rig-model="},
        ArgumentCase{"ModelPastAnInt", "--rig-model=99999999999", kRefused, {}, "--rig-model="},
        ArgumentCase{"ModelWithoutValue", "--rig-model", kRefused, {}, "--rig-model"},
        ArgumentCase{"DeviceEmpty", "--rig-device=", kRefused, {}, "--rig-device "},
        ArgumentCase{"SpeedHamlibCannotSet", "--rig-speed=12345", kRefused, {}, "--rig-speed="},
        ArgumentCase{"SpeedZero", "--rig-speed=0", kRefused, {}, "--rig-speed="},
        ArgumentCase{"SpeedLetters", "--rig-speed=fast", kRefused, {}, "--rig-speed="},
        ArgumentCase{"FlrigAlone", "--flrig", kTaken, Flrig("localhost:12345")},
        ArgumentCase{"FlrigHost", "--FLRIG=Shack-PC", kTaken, Flrig("Shack-PC:12345")},
        ArgumentCase{"FlrigHostAndPort", "--flrig=127.0.0.1:12346", kTaken,
                     Flrig("127.0.0.1:12346")},
        ArgumentCase{"FlrigIpv6", "--flrig=[::1]", kTaken, Flrig("[::1]:12345")},
        ArgumentCase{"FlrigEmptyValue", "--flrig=", kRefused, {}, "--flrig "},
        ArgumentCase{"FlrigPortZero", "--flrig=shack:0", kRefused, {}, "--flrig=shack:0: "},
        ArgumentCase{"FlrigNoHost", "--flrig=:12345", kRefused, {}, "--flrig="},
        ArgumentCase{"OtherOption", "--ident=10", kNotOurs, {}},
        ArgumentCase{"PeriodOption", "MT", kNotOurs, {}},
        ArgumentCase{"AlarmTime", "1945", kNotOurs, {}},
        ArgumentCase{"FourCharactersOfTheName", "--ri", kNotOurs, {}},
        ArgumentCase{"LongerName", "--rigs=2", kNotOurs, {}}),
    RowName());

struct CombinationCase {
    const char* Name;
    std::vector<const char*> Arguments;
    // The options the message names, each of them; none when the options are fine.
    std::vector<const char*> Named;
};

class RigCombinationTest : public ::testing::TestWithParam<CombinationCase> {};

TEST_P(RigCombinationTest, NamesTheOptionsAtFault) {
    const CombinationCase& row = GetParam();
    RigOptions options;
    for (const char* argument : row.Arguments) {
        ASSERT_EQ(ReadRigArgument(argument, options).Kind, RigArgumentKind::Taken) << argument;
    }
    const std::string message = CheckRigOptions(options);
    EXPECT_EQ(message.empty(), row.Named.empty()) << message;
    for (const char* name : row.Named) {
        EXPECT_NE(message.find(name), std::string::npos) << name << " in: " << message;
    }
}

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
    RigOptions options;
    ReadRigArgument("--rig=first", options);
    ReadRigArgument("--rig=second:4600", options);
    EXPECT_EQ(options.RigctldAddress, "second:4600");
}

}  // namespace
