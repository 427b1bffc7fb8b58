// The monitor following flrig through the flrig port, against an XML-RPC server of the test's
// own that answers as flrig does: push-to-talk, frequency and mode, flrig stopped, killed and
// started again, a server that ends the link after each answer, slow and garbage answers.

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <thread>

#include "platform/rig/flrig_port.h"
#include "tests/support/flrig_peer.h"
#include "tests/support/row_name.h"
#include "tests/support/wait_until.h"
#include "tests/support/watched_rig.h"

namespace {

using namespace std::chrono_literals;
using platform::RigLink;
using platform::RigState;
using test_support::FlrigLookalike;
using test_support::PrintTo;
using test_support::WatchedRig;

using FlrigMonitorTest = test_support::RigLinesTest;

// The same text names the server in the loss line, so tests use it for both connecting and
// checking.
std::string AddressOf(const FlrigLookalike& flrig) {
    return "127.0.0.1:" + std::to_string(flrig.Port());
}

// What a new FlrigLookalike reports before a test changes anything.
const RigState kReceiving{RigLink::Receiving, 14'074'000, "USB"};

// Both directions are needed to show that the link is live and not just an old state. The peer is
// set back to receiving even when the first wait fails, but the second wait is then skipped.
bool Follows(WatchedRig& rig, FlrigLookalike& flrig) {
    flrig.SetTransmitting(true);
    const bool on = rig.WaitForLink(RigLink::Transmitting);
    flrig.SetTransmitting(false);
    return on && rig.WaitForLink(RigLink::Receiving);
}

TEST_F(FlrigMonitorTest, FollowsPushToTalkFrequencyAndModeOnOneLink) {
    FlrigLookalike flrig;
    WatchedRig rig(platform::FlrigSource(AddressOf(flrig)));
    ASSERT_TRUE(rig.WaitFor([](const RigState& state) { return state == kReceiving; }))
        << ::testing::PrintToString(rig.LastSeen());
    EXPECT_TRUE(Follows(rig, flrig));
    flrig.SetFrequencyHz(7'030'000);
    flrig.SetMode("CW");
    // Frequency and mode change in two calls, so a state with only one of them new may come first.
    // The wait goes on until both match.
    EXPECT_TRUE(rig.WaitFor([](const RigState& state) {
        return state == RigState{RigLink::Receiving, 7'030'000, "CW"};
    })) << ::testing::PrintToString(rig.LastSeen());
    EXPECT_EQ(flrig.Links(), 1) << "the link is kept";
    EXPECT_EQ(ErrorText(), "");
}

TEST_F(FlrigMonitorTest, AServerThatEndsTheLinkAfterEachAnswerIsFollowed) {
    FlrigLookalike flrig;
    flrig.SetClosesEachLink(true);
    WatchedRig rig(platform::FlrigSource(AddressOf(flrig)));
    ASSERT_TRUE(rig.WaitFor([](const RigState& state) { return state == kReceiving; }))
        << ::testing::PrintToString(rig.LastSeen());
    EXPECT_TRUE(Follows(rig, flrig));
    // Each answer costs a link here, so the count has to grow, and the empty error text shows that
    // such an ending is not reported as a loss.
    EXPECT_GT(flrig.Links(), 3);
    EXPECT_EQ(ErrorText(), "");
}

TEST_F(FlrigMonitorTest, StoppedFlrigIsUnknownWithOneLineAndFollowedOnceItGoesOn) {
    FlrigLookalike flrig;
    WatchedRig rig(platform::FlrigSource(AddressOf(flrig)));
    ASSERT_TRUE(rig.WaitForLink(RigLink::Receiving));
    flrig.SetAnswering(false);
    // The comparison is with the whole default state, so the old frequency and mode must be gone
    // too, not only the link.
    EXPECT_TRUE(rig.WaitFor([](const RigState& state) { return state == RigState{}; }));
    // Long enough for further attempts to fail, which must neither change the state nor add a
    // second loss line.
    std::this_thread::sleep_for(2s);
    EXPECT_EQ(rig.Latest(), RigState{});
    flrig.SetAnswering(true);
    EXPECT_TRUE(rig.WaitFor([](const RigState& state) { return state == kReceiving; }));
    EXPECT_TRUE(Follows(rig, flrig));
    ExpectOneLossLine("flrig at " + AddressOf(flrig));
}

TEST_F(FlrigMonitorTest, KilledFlrigStartedAgainOnItsPortIsFollowedAgain) {
    // An optional lets the test destroy the server and build another in its place. Port and
    // address are read first, as they are needed once it is gone.
    std::optional<FlrigLookalike> flrig(std::in_place);
    const int port = flrig->Port();
    const std::string address = AddressOf(*flrig);
    WatchedRig rig(platform::FlrigSource(address));
    ASSERT_TRUE(rig.WaitForLink(RigLink::Receiving));
    flrig.reset();
    EXPECT_TRUE(rig.WaitForLink(RigLink::Unknown));
    // The monitor still holds the first address, so the new server has to listen on the same port.
    flrig.emplace(port);
    EXPECT_TRUE(rig.WaitForLink(RigLink::Receiving));
    EXPECT_TRUE(Follows(rig, *flrig));
    ExpectOneLossLine("flrig at " + address);
}

TEST_F(FlrigMonitorTest, SlowAnswersWithinHalfASecondAreFollowed) {
    FlrigLookalike flrig;
    flrig.SetDelay(150ms);
    WatchedRig rig(platform::FlrigSource(AddressOf(flrig)));
    EXPECT_TRUE(rig.WaitFor([](const RigState& state) { return state == kReceiving; }));
    EXPECT_TRUE(Follows(rig, flrig));
    EXPECT_EQ(ErrorText(), "");
}

// Reply is the raw bytes sent, HTTP head included, so a case can break any layer.
struct GarbageCase {
    const char* Name;
    std::string Reply;
};

class FlrigGarbageTest : public FlrigMonitorTest,
                         public ::testing::WithParamInterface<GarbageCase> {};

TEST_P(FlrigGarbageTest, IsUnknownWithOneLine) {
    FlrigLookalike flrig;
    flrig.SetReply(GetParam().Reply);
    {
        WatchedRig rig(platform::FlrigSource(AddressOf(flrig)));
        // The first line shows that the reply was rejected. The pause after it leaves time for
        // repeats, which the check for exactly one line would catch.
        EXPECT_TRUE(test_support::WaitUntil([&] { return !ErrorLines().empty(); }));
        std::this_thread::sleep_for(2s);
        EXPECT_EQ(rig.Latest(), RigState{});
    }
    // Outside the block, so the rig has been destroyed and a line written while it ended would
    // count as well.
    ExpectOneLossLine("flrig at " + AddressOf(flrig));
}

// The length is computed from the body, so these replies are sound in framing and fail only by
// status or content. The head is passed without its line end.
std::string Http(const std::string& head, const std::string& body) {
    return head + "\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

// The rows go from the outer layer inwards and then to size: no HTTP, an error status, a body that
// is not XML, and two values where XML-RPC allows one. The last three announce or send more than a
// reader should wait for: a huge length with no body, a head with no blank line, and 65536 bytes
// without a line end.
INSTANTIATE_TEST_SUITE_P(
    Table, FlrigGarbageTest,
    ::testing::Values(
        GarbageCase{"NoHttp", "nonsense here\r\n\r\n"},
        GarbageCase{"ServerError", Http("HTTP/1.1 500 Internal Server Error", "oops")},
        GarbageCase{"NoXml", Http("HTTP/1.1 200 OK", "1")},
        GarbageCase{"TwoValues",
                    Http("HTTP/1.1 200 OK",
                         "<methodResponse><params><param><value>1</value></param><param><value>"
                         "2</value></param></params></methodResponse>")},
        GarbageCase{"BodyPastTheBound", "HTTP/1.1 200 OK\r\nContent-Length: 99999999\r\n\r\n"},
        GarbageCase{"HeadWithoutEnd", "HTTP/1.1 200 OK\r\n" + std::string(20000, 'X')},
        GarbageCase{"BinaryFlood", std::string(65536, '\xA5')}),
    RowName());

}  // namespace
