// The monitor's own logic against a rig the test scripts: what it publishes, what it says on
// standard error and when it makes a link anew. The rig answers in no time, so only the
// monitor's own periods (100 ms readings, a second between tries, 3 s for a stuck call) take any.

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "platform/rig/rig_monitor.h"
#include "tests/support/wait_until.h"
#include "tests/support/watched_rig.h"

namespace {

using namespace std::chrono_literals;
using platform::RigAnswer;
using platform::RigLink;
using platform::RigState;
using test_support::FakeRig;
using test_support::FakeRigScript;
using test_support::WatchedRig;

constexpr const char* kName = "the fake rig";
const RigState kReceiving{RigLink::Receiving, 14'074'000, "USB"};

using RigMonitorLogicTest = test_support::RigLinesTest;

TEST_F(RigMonitorLogicTest, PublishesEachChangeOfTheReadings) {
    FakeRig fake;
    WatchedRig rig(fake.Source(kName));
    ASSERT_TRUE(rig.WaitFor([](const RigState& state) { return state == kReceiving; }))
        << ::testing::PrintToString(rig.LastSeen());
    fake.Change([](FakeRigScript& script) { script.Link = RigLink::Transmitting; });
    EXPECT_TRUE(rig.WaitForLink(RigLink::Transmitting));
    fake.Change([](FakeRigScript& script) {
        script.FrequencyHz = 7'030'000;
        script.ModeName = "CW";
    });
    EXPECT_TRUE(rig.WaitFor([](const RigState& state) {
        return state == RigState{RigLink::Transmitting, 7'030'000, "CW"};
    })) << ::testing::PrintToString(rig.LastSeen());
    // A push-to-talk answer that is no state is no transmission, and no fault of the link.
    fake.Change([](FakeRigScript& script) { script.Link = RigLink::Unknown; });
    EXPECT_TRUE(rig.WaitForLink(RigLink::Unknown));
    EXPECT_EQ(fake.Opens(), 1);
    EXPECT_EQ(ErrorText(), "");
}

// A silent rig keeps its link until it answers on it, and then gets a new one.
TEST_F(RigMonitorLogicTest, SilenceIsUnknownWithOneLineAndTheLinkIsMadeAnewOnceItAnswers) {
    FakeRig fake;
    WatchedRig rig(fake.Source(kName));
    ASSERT_TRUE(rig.WaitForLink(RigLink::Receiving));
    const auto answering = [](RigAnswer answer) {
        return [answer](FakeRigScript& script) {
            script.PushToTalk = script.Frequency = script.Mode = answer;
        };
    };
    fake.Change(answering(RigAnswer::Silent));
    EXPECT_TRUE(rig.WaitFor([](const RigState& state) { return state == RigState{}; }));
    std::this_thread::sleep_for(1500ms);
    EXPECT_EQ(fake.Opens(), 1) << "a silent link is kept";
    fake.Change(answering(RigAnswer::Answered));
    EXPECT_TRUE(rig.WaitForLink(RigLink::Receiving));
    EXPECT_TRUE(test_support::WaitUntil([&] { return fake.Opens() == 2; }));
    ExpectOneLossLine(kName);
}

// Each reason the rig cannot be reached is told once, however often it is tried again.
TEST_F(RigMonitorLogicTest, EachReasonForNoLinkIsToldOnceWhileItIsTriedAgainEverySecond) {
    FakeRig fake;
    fake.Change([](FakeRigScript& script) {
        script.Open = RigAnswer::Failed;
        script.OpenProblem = "cannot open /dev/ttyUSB0: No such file or directory";
    });
    WatchedRig rig(fake.Source(kName));
    EXPECT_TRUE(test_support::WaitUntil([&] { return fake.Opens() >= 3; }));
    EXPECT_EQ(rig.Latest(), RigState{});
    fake.Change([](FakeRigScript& script) { script.OpenProblem.clear(); });
    const int opens = fake.Opens();
    EXPECT_TRUE(test_support::WaitUntil([&] { return fake.Opens() >= opens + 2; }));
    fake.Change([](FakeRigScript& script) { script.Open = RigAnswer::Answered; });
    EXPECT_TRUE(rig.WaitForLink(RigLink::Receiving));
    EXPECT_EQ(ErrorLines(),
              (std::vector<std::string>{
                  "Rig: cannot open /dev/ttyUSB0: No such file or directory; retrying",
                  "Rig: no answer from the fake rig; retrying"}));
}

TEST_F(RigMonitorLogicTest, ARigThatCannotTellPushToTalkIsUnknownWithItsFrequencyAndMode) {
    FakeRig fake;
    fake.Change([](FakeRigScript& script) { script.PushToTalk = RigAnswer::CannotTell; });
    WatchedRig rig(fake.Source(kName));
    EXPECT_TRUE(rig.WaitFor([](const RigState& state) {
        return state == RigState{RigLink::Unknown, 14'074'000, "USB"};
    })) << ::testing::PrintToString(rig.LastSeen());
    EXPECT_TRUE(test_support::WaitUntil([&] { return !ErrorLines().empty(); }));
    EXPECT_EQ(ErrorLines(), std::vector<std::string>{"Rig: the fake rig does not tell whether it "
                                                     "transmits"});
}

// A failed reading drops the link: the state is unknown until a new one answers.
TEST_F(RigMonitorLogicTest, AFailedReadingIsUnknownUntilANewLinkAnswers) {
    FakeRig fake;
    WatchedRig rig(fake.Source(kName));
    ASSERT_TRUE(rig.WaitForLink(RigLink::Receiving));
    fake.Change([](FakeRigScript& script) { script.Mode = RigAnswer::Failed; });
    EXPECT_TRUE(rig.WaitForLink(RigLink::Unknown));
    EXPECT_TRUE(test_support::WaitUntil([&] { return fake.Opens() >= 2; }));
    fake.Change([](FakeRigScript& script) { script.Mode = RigAnswer::Answered; });
    EXPECT_TRUE(rig.WaitFor([](const RigState& state) { return state == kReceiving; }));
    ExpectOneLossLine(kName);
}

// A call that never comes back is left behind; a fresh thread reaches the rig once it answers,
// and the monitor's end waits for neither.
TEST_F(RigMonitorLogicTest, AStuckCallIsLeftBehindAndAFreshLinkFollowsTheRig) {
    FakeRig fake;
    {
        WatchedRig rig(fake.Source(kName));
        ASSERT_TRUE(rig.WaitForLink(RigLink::Receiving));
        fake.Change([](FakeRigScript& script) { script.Hangs = true; });
        EXPECT_TRUE(rig.WaitForLink(RigLink::Unknown));
        fake.Change([](FakeRigScript& script) {
            script.Hangs = false;
            script.Link = RigLink::Transmitting;
        });
        EXPECT_TRUE(rig.WaitForLink(RigLink::Transmitting));
        fake.Change([](FakeRigScript& script) { script.Hangs = true; });
    }
    ExpectOneLossLine(kName);
}

}  // namespace
