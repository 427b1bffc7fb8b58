#include "platform/rig/rig_monitor.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <mutex>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/console/console.h"
#include "platform/rig/hamlib_port.h"
#include "tests/support/program_run.h"
#include "tests/support/rig_peers.h"
#include "tests/support/row_name.h"
#include "tests/support/scratch_folder.h"
#include "tests/support/wait_until.h"
#include "tests/support/watched_rig.h"

// Hamlib is built without frame pointers: only the slow unwinder sees through it to the calls
// that tests/leak_suppressions.txt names for its leaks.
// NOLINTNEXTLINE(bugprone-reserved-identifier): the sanitizer's own name for its options
extern "C" const char* __asan_default_options() {
    return "fast_unwind_on_malloc=0";
}

namespace {

using namespace std::chrono_literals;
using platform::RigLink;
using platform::RigState;
using test_support::Fd;
using test_support::FreeLoopbackPort;
using test_support::ListenOnLoopback;
using test_support::PeerThread;
using test_support::PortOf;
using test_support::PrintTo;
using test_support::Rigctld;
using test_support::WatchedRig;

constexpr std::int64_t kDummyFrequencyHz = Rigctld::kStartFrequencyHz;

platform::RigSource RigctldAt(int port) {
    return platform::RigctldSource("127.0.0.1:" + std::to_string(port));
}

using RigMonitorTest = test_support::RigLinesTest;

TEST_F(RigMonitorTest, FollowsPushToTalkFrequencyAndModeSetThroughRigctld) {
    const int port = FreeLoopbackPort();
    const Rigctld rigctld(port);
    WatchedRig rig(RigctldAt(port));
    ASSERT_TRUE(rig.WaitFor([](const RigState& state) {
        return state == RigState{RigLink::Receiving, kDummyFrequencyHz, "FM"};
    })) << ::testing::PrintToString(rig.LastSeen());

    rigctld.Command({"T", "1"});
    EXPECT_TRUE(rig.WaitForLink(RigLink::Transmitting));
    rigctld.Command({"T", "0"});
    EXPECT_TRUE(rig.WaitForLink(RigLink::Receiving));
    rigctld.Command({"F", "14074000"});
    rigctld.Command({"M", "USB", "2400"});
    EXPECT_TRUE(rig.WaitFor([](const RigState& state) {
        return state == RigState{RigLink::Receiving, 14'074'000, "USB"};
    })) << ::testing::PrintToString(rig.LastSeen());
    EXPECT_EQ(ErrorText(), "");
}

TEST_F(RigMonitorTest, StoppedRigctldIsUnknownWithOneLineAndFollowedAgainOnceItGoesOn) {
    const int port = FreeLoopbackPort();
    Rigctld rigctld(port);
    WatchedRig rig(RigctldAt(port));
    ASSERT_TRUE(rig.WaitForLink(RigLink::Receiving));

    rigctld.Stop();
    EXPECT_TRUE(rig.WaitFor([](const RigState& state) { return state == RigState{}; }))
        << "frequency and mode are unknown too";
    // Long enough for several tries on the silent link, each of which might have said so again.
    std::this_thread::sleep_for(3s);
    EXPECT_EQ(rig.Latest(), RigState{});
    ExpectOneLossLine("127.0.0.1:" + std::to_string(port));

    rigctld.Continue();
    EXPECT_TRUE(rig.WaitForLink(RigLink::Receiving));
    rigctld.Command({"T", "1"});
    EXPECT_TRUE(rig.WaitForLink(RigLink::Transmitting));
}

TEST_F(RigMonitorTest, KilledRigctldStartedAgainOnItsPortIsFollowedAgain) {
    const int port = FreeLoopbackPort();
    std::optional<Rigctld> rigctld(std::in_place, port);
    WatchedRig rig(RigctldAt(port));
    ASSERT_TRUE(rig.WaitForLink(RigLink::Receiving));

    rigctld.reset();
    EXPECT_TRUE(rig.WaitForLink(RigLink::Unknown));
    rigctld.emplace(port);
    EXPECT_TRUE(rig.WaitForLink(RigLink::Receiving));
    rigctld->Command({"T", "1"});
    EXPECT_TRUE(rig.WaitForLink(RigLink::Transmitting));
    ExpectOneLossLine("127.0.0.1:" + std::to_string(port));
}

TEST_F(RigMonitorTest, RigctldAbsentAtStartIsFollowedOnceItComes) {
    const int port = FreeLoopbackPort();
    WatchedRig rig(RigctldAt(port));
    EXPECT_TRUE(test_support::WaitUntil([&] { return !ErrorLines().empty(); }));
    EXPECT_EQ(rig.Latest(), RigState{});

    const Rigctld rigctld(port);
    EXPECT_TRUE(rig.WaitForLink(RigLink::Receiving));
    ExpectOneLossLine("127.0.0.1:" + std::to_string(port));
}

TEST_F(RigMonitorTest, RigctldOnTheIpv6LoopbackIsFollowed) {
    const Fd probe(socket(AF_INET6, SOCK_STREAM | SOCK_CLOEXEC, 0));
    sockaddr_in6 address{};
    address.sin6_family = AF_INET6;
    address.sin6_addr = in6addr_loopback;
    if (bind(probe.Get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        GTEST_SKIP() << "this machine has no IPv6 loopback";
    }
    const int port = FreeLoopbackPort();
    const Rigctld rigctld(port, "::1");
    WatchedRig rig(platform::RigctldSource("[::1]:" + std::to_string(port)));
    EXPECT_TRUE(rig.WaitForLink(RigLink::Receiving));
}

// A server of the test's own on the loopback that answers every request with `reply`.
class GarbageServer {
  public:
    explicit GarbageServer(std::string reply)
        : listener_(ListenOnLoopback(8)),
          reply_(std::move(reply)),
          peer_([this](int stop_fd) { Serve(stop_fd); }) {}

    int Port() const { return PortOf(listener_); }

  private:
    void Serve(int stop_fd) {
        std::vector<Fd> clients;
        for (;;) {
            std::vector<pollfd> watched{{stop_fd, POLLIN, 0}, {listener_.Get(), POLLIN, 0}};
            for (const Fd& client : clients) {
                watched.push_back({client.Get(), POLLIN, 0});
            }
            poll(watched.data(), watched.size(), -1);
            if (watched[0].revents != 0) {
                return;
            }
            if (watched[1].revents != 0) {
                clients.emplace_back(accept4(listener_.Get(), nullptr, nullptr, SOCK_CLOEXEC));
            }
            for (std::size_t index = 2; index < watched.size(); ++index) {
                if (watched[index].revents == 0) {
                    continue;
                }
                std::array<char, 4096> request{};
                const int fd = watched[index].fd;
                if (read(fd, request.data(), request.size()) <= 0) {
                    std::erase_if(clients, [fd](const Fd& client) { return client.Get() == fd; });
                    break;
                }
                // Never waits on a client that does not read: the rest is dropped.
                send(fd, reply_.data(), reply_.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
            }
        }
    }

    Fd listener_;
    std::string reply_;
    PeerThread peer_;  // last, so it starts once the rest is there
};

struct GarbageCase {
    const char* Name;
    std::string Reply;
};

class RigMonitorGarbageTest : public RigMonitorTest,
                              public ::testing::WithParamInterface<GarbageCase> {};

TEST_P(RigMonitorGarbageTest, IsUnknownWithOneLineAndEndsAtOnce) {
    const GarbageServer server(GetParam().Reply);
    const std::string address = "127.0.0.1:" + std::to_string(server.Port());
    {
        WatchedRig rig(platform::RigctldSource(address));
        EXPECT_TRUE(test_support::WaitUntil([&] { return !ErrorLines().empty(); }));
        // A few more tries, none of which may say so again or make the state known.
        std::this_thread::sleep_for(3s);
        EXPECT_EQ(rig.Latest(), RigState{});
    }
    ExpectOneLossLine(address);
}

INSTANTIATE_TEST_SUITE_P(Table, RigMonitorGarbageTest,
                         ::testing::Values(GarbageCase{"WordsInLines", "nonsense here\nRPRT x\n"},
                                           GarbageCase{"NoLineEnd", "0 1 2"},
                                           GarbageCase{"BinaryFlood", std::string(65536, '\xA5')},
                                           GarbageCase{"ErrorReports", "RPRT -1\n"}),
                         RowName());

TEST_F(RigMonitorTest, ConnectThatNeverCompletesIsLeftBehindAndEndingDoesNotWaitForIt) {
    // A listener that never accepts, with its queue full: the kernel drops further connection
    // requests, so a connect to it waits for minutes, as one to a host that drops them would.
    const Fd listener = ListenOnLoopback(0);
    const int port = PortOf(listener);
    std::vector<Fd> queued;
    for (int connection = 0; connection < 3; ++connection) {
        queued.emplace_back(socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
        const sockaddr_in address = test_support::LoopbackAddress(port);
        const int connected = connect(queued.back().Get(),
                                      reinterpret_cast<const sockaddr*>(&address), sizeof address);
        EXPECT_TRUE(connected == 0 || errno == EINPROGRESS) << errno;
    }
    {
        WatchedRig rig(RigctldAt(port));
        EXPECT_TRUE(test_support::WaitUntil([&] { return !ErrorLines().empty(); }))
            << "the stuck connect is taken as no answer";
        EXPECT_EQ(rig.Latest(), RigState{});
    }
    ExpectOneLossLine("127.0.0.1:" + std::to_string(port));
}

// A Yaesu FT-817 on a pseudo-terminal, answered by the test: Hamlib's model 1020 speaks the
// rig's binary protocol of five-byte commands over the serial line.
class Ft817OnPseudoTerminal {
  public:
    static constexpr int kModel = 1020;

    Ft817OnPseudoTerminal() : master_(posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC)) {
        EXPECT_EQ(grantpt(master_.Get()), 0);
        EXPECT_EQ(unlockpt(master_.Get()), 0);
        path_ = ptsname(master_.Get());
        // Held open, so the line never hangs up between two of Hamlib's links, and raw, so
        // nothing Hamlib writes is echoed back before it sets the line up itself.
        line_ = Fd(open(path_.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC));
        termios settings{};
        tcgetattr(line_.Get(), &settings);
        cfmakeraw(&settings);
        tcsetattr(line_.Get(), TCSANOW, &settings);
        peer_.emplace([this](int stop_fd) { Answer(stop_fd); });
    }

    const std::string& Path() const { return path_; }
    void SetTransmitting(bool on) { transmitting_ = on; }
    // A rig switched off: commands go unanswered.
    void SetAnswering(bool on) { answering_ = on; }

  private:
    std::string ReplyTo(std::uint8_t opcode) const {
        switch (opcode) {
            case 0x03:  // frequency in BCD of 10 Hz, then the mode: 14.074 MHz USB
                return std::string("\x01\x40\x74\x00\x01", 5);
            case 0xF7:  // transmit status: bit 7 set while receiving
                return std::string(1, transmitting_ ? '\x00' : '\xFF');
            case 0xE7:  // receive status
                return std::string(1, '\0');
            case 0xBB:  // a word of the rig's memory: VFO A, no split
                return std::string(2, '\0');
            default:  // commands that set something have no answer
                return {};
        }
    }

    void Answer(int stop_fd) {
        std::string pending;
        for (;;) {
            std::array<pollfd, 2> watched{{{stop_fd, POLLIN, 0}, {master_.Get(), POLLIN, 0}}};
            poll(watched.data(), watched.size(), -1);
            if (watched[0].revents != 0) {
                return;
            }
            std::array<char, 256> bytes{};
            const ssize_t count = read(master_.Get(), bytes.data(), bytes.size());
            if (count <= 0) {
                continue;
            }
            pending.append(bytes.data(), static_cast<std::size_t>(count));
            constexpr std::size_t kCommandLength = 5;
            for (; pending.size() >= kCommandLength; pending.erase(0, kCommandLength)) {
                const std::string reply = ReplyTo(static_cast<std::uint8_t>(pending[4]));
                if (answering_ && !reply.empty()) {
                    [[maybe_unused]] const ssize_t written =
                        write(master_.Get(), reply.data(), reply.size());
                }
            }
        }
    }

    Fd master_;
    std::string path_;
    Fd line_;
    std::atomic<bool> transmitting_{false};
    std::atomic<bool> answering_{true};
    std::optional<PeerThread> peer_;  // last, started once the line is set up
};

TEST_F(RigMonitorTest, RigOnASerialLineIsFollowedAndUnknownWhileItDoesNotAnswer) {
    Ft817OnPseudoTerminal ft817;
    WatchedRig rig(platform::HamlibRigSource(Ft817OnPseudoTerminal::kModel, ft817.Path(), 9600));
    EXPECT_TRUE(rig.WaitFor([](const RigState& state) {
        return state == RigState{RigLink::Receiving, 14'074'000, "USB"};
    })) << ::testing::PrintToString(rig.LastSeen());
    ft817.SetTransmitting(true);
    EXPECT_TRUE(rig.WaitForLink(RigLink::Transmitting));
    ft817.SetTransmitting(false);
    EXPECT_TRUE(rig.WaitForLink(RigLink::Receiving));

    ft817.SetAnswering(false);
    EXPECT_TRUE(rig.WaitForLink(RigLink::Unknown));
    ft817.SetAnswering(true);
    EXPECT_TRUE(rig.WaitForLink(RigLink::Receiving));
    ExpectOneLossLine("model 1020 on " + ft817.Path());
}

TEST_F(RigMonitorTest, HamlibsDummyOnItsOwnTellsFrequencyAndModeButNotPushToTalk) {
    // The dummy needs no device; without rigctld's -P RIG it has no push-to-talk to read.
    WatchedRig rig(platform::HamlibRigSource(1, "/dev/null", 0));
    EXPECT_TRUE(rig.WaitFor([](const RigState& state) {
        return state == RigState{RigLink::Unknown, kDummyFrequencyHz, "FM"};
    })) << ::testing::PrintToString(rig.LastSeen());
    EXPECT_TRUE(test_support::WaitUntil([&] { return !ErrorLines().empty(); }));
    EXPECT_EQ(ErrorLines(),
              std::vector<std::string>{"Rig: model 1 on /dev/null does not tell whether it "
                                       "transmits"});
}

TEST(RigModelTest, HamlibKnowsItsModelsOnly) {
    EXPECT_TRUE(platform::RigModelKnown(1));
    EXPECT_TRUE(platform::RigModelKnown(2));  // rigctld over the network
    EXPECT_TRUE(platform::RigModelKnown(1020));
    EXPECT_FALSE(platform::RigModelKnown(999999));
}

}  // namespace

// ---- Odd answers from a rigctld that otherwise speaks as a real one does ----

struct OddAnswerCase {
    const char* Name;
    std::vector<std::pair<char, std::string>> Script;  // command letter, reply
    RigState Shown;
};

class RigMonitorOddAnswerTest : public RigMonitorTest,
                                public ::testing::WithParamInterface<OddAnswerCase> {};

// What cannot be a reading is left out, the rest read as it is; the link holds, so nothing is
// said on standard error.
TEST_P(RigMonitorOddAnswerTest, LeavesOutWhatCannotBeAReading) {
    const Rigctld rigctld(FreeLoopbackPort());
    test_support::RigctldLookalike lookalike(rigctld.Port());
    for (const auto& [command, reply] : GetParam().Script) {
        lookalike.Answer(command, reply);
    }
    WatchedRig rig(RigctldAt(lookalike.Port()));
    EXPECT_TRUE(rig.WaitFor([](const RigState& state) { return state == GetParam().Shown; }))
        << ::testing::PrintToString(rig.LastSeen());
    // Several more readings of each, which must keep to it.
    std::this_thread::sleep_for(2500ms);
    EXPECT_EQ(rig.Latest(), GetParam().Shown);
    EXPECT_EQ(ErrorText(), "");
}

INSTANTIATE_TEST_SUITE_P(
    Table, RigMonitorOddAnswerTest,
    ::testing::Values(OddAnswerCase{"PushToTalkMinusOne",
                                    {{'t', "-1\n"}},
                                    {RigLink::Unknown, kDummyFrequencyHz, "FM"}},
                      OddAnswerCase{"PushToTalkPastTwoToTheThirtyTwo",
                                    {{'t', "99999999999\n"}},
                                    {RigLink::Unknown, kDummyFrequencyHz, "FM"}},
                      // Hamlib itself reads it into an int, which keeps the low 32 bits: 0.
                      OddAnswerCase{"PushToTalkTwoToTheForty",
                                    {{'t', "1099511627776\n"}},
                                    {RigLink::Receiving, kDummyFrequencyHz, "FM"}},
                      OddAnswerCase{"PushToTalkOnTheMicrophone",
                                    {{'t', "2\n"}},
                                    {RigLink::Transmitting, kDummyFrequencyHz, "FM"}},
                      OddAnswerCase{"FrequencyNoReceiverTunes",
                                    {{'t', "1\n"}, {'f', "1e15\n"}},
                                    {RigLink::Transmitting, 0, "FM"}},
                      OddAnswerCase{"FrequencyNoNumber",
                                    {{'t', "1\n"}, {'f', "nan\n"}},
                                    {RigLink::Transmitting, 0, "FM"}},
                      OddAnswerCase{"ModeOfThousandsOfCharacters",
                                    {{'t', "1\n"}, {'m', std::string(5000, 'U') + "\n2400\n"}},
                                    {RigLink::Transmitting, kDummyFrequencyHz, ""}}),
    RowName());
