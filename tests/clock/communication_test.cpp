/*
 * Plays rows of timed transmit events through FollowTransmissions and checks the decision that
 * comes back at each step. One Communication value lives through a whole row, so a step's answer
 * depends on the steps before it. The phase of the count is an input taken from the row, not
 * worked out from earlier decisions, which lets a row also describe a count started or stopped by
 * hand.
 */
#include "clock/communication.h"

#include <gtest/gtest.h>

#include <chrono>
#include <vector>

#include "tests/support/row_name.h"

namespace {

using namespace std::chrono_literals;
using test_support::PrintTo;

constexpr auto kOn = TransmitEventKind::TransmitOn;
constexpr auto kOff = TransmitEventKind::TransmitOff;
constexpr auto kTime = TransmitEventKind::TimePasses;
constexpr auto kIdle = CountPhase::Idle;
constexpr auto kCounting = CountPhase::Counting;
constexpr auto kDue = CountPhase::Due;
constexpr auto kNone = CountDecision::None;
constexpr auto kStart = CountDecision::StartCount;
constexpr auto kGoIdle = CountDecision::GoIdle;

// The count is ten minutes long in every row.
constexpr std::chrono::minutes kLength{10};

// Phase is where the count stands as the event arrives, before the decision is acted on: a first
// transmission that expects kStart still carries kIdle, and the step after it carries kCounting.
struct Step {
    TransmitEventKind Kind;
    // Within a row these rise from step to step, as readings of a monotonic clock do.
    std::chrono::seconds At;  // from the first event
    CountPhase Phase;         // where the count stands then
    CountDecision Expected;
};

struct CommunicationCase {
    const char* Name;
    std::vector<Step> Steps;
};

class CommunicationTest : public ::testing::TestWithParam<CommunicationCase> {};

TEST_P(CommunicationTest, DecidesEachStep) {
    const CommunicationCase& row = GetParam();
    // The first event is stamped 1000 hours, not zero, so a decision that measured from the
    // clock's zero instead of between events would see far more than ten minutes and fail the
    // early steps.
    const platform::MonotonicTime start{std::chrono::hours(1000)};
    // Made once per row and outside the loop: the quiet span is measured from a transmission that
    // ended in an earlier step, so a new value for each step would forget it.
    Communication communication;
    for (std::size_t index = 0; index < row.Steps.size(); ++index) {
        const Step& step = row.Steps[index];
        const TransmitEvent event{step.Kind, start + step.At};
        // A mismatch does not stop the row. Later steps still run with the phase the table gives
        // them, though with whatever state the communication has by then.
        EXPECT_EQ(FollowTransmissions(communication, event, kLength, step.Phase), step.Expected)
            << "step " << index + 1 << " at " << step.At.count() << " s";
    }
}

// Quiet is counted from the last TransmitOff and reaches its limit at exactly kLength: off at 60 s
// gives nothing at 659 s and kGoIdle at 660 s. A transmission at 650 s, 590 s after that end,
// belongs to the same communication and starts a count because the last one is due; at 700 s, 640
// s after it, it starts one even while counting. With the transmitter still on, 1200 s is not
// quiet. A count started by hand does not stand for a communication, so the first transmission
// restarts it, and the next, 30 s after the last end, leaves it alone.
INSTANTIATE_TEST_SUITE_P(
    Table, CommunicationTest,
    ::testing::Values(
        CommunicationCase{
            "ReceivingOnlyStartsNothing",
            {{kTime, 0s, kIdle, kNone}, {kTime, 3600s, kIdle, kNone}, {kOff, 3700s, kIdle, kNone}}},
        CommunicationCase{
            "FirstTransmissionStartsTheCount",
            {{kTime, 0s, kIdle, kNone}, {kOn, 5s, kIdle, kStart}, {kOff, 30s, kCounting, kNone}}},
        CommunicationCase{"TransmissionsWhileCountingLeaveTheCount",
                          {{kOn, 0s, kIdle, kStart},
                           {kOff, 60s, kCounting, kNone},
                           {kOn, 120s, kCounting, kNone},
                           {kOff, 180s, kCounting, kNone}}},
        CommunicationCase{"AfterIdNowTheNextTransmissionStartsTheNextCount",
                          {{kOn, 0s, kIdle, kStart},
                           {kOff, 60s, kCounting, kNone},
                           {kTime, 600s, kDue, kNone},
                           {kOn, 650s, kDue, kStart},
                           {kOff, 700s, kCounting, kNone}}},
        CommunicationCase{"QuietForTheLengthEndsTheCommunicationOnce",
                          {{kOn, 0s, kIdle, kStart},
                           {kOff, 60s, kCounting, kNone},
                           {kTime, 659s, kCounting, kNone},
                           {kTime, 660s, kCounting, kGoIdle},
                           {kTime, 700s, kIdle, kNone}}},
        CommunicationCase{"QuietAfterIdNowEndsItToo",
                          {{kOn, 0s, kIdle, kStart},
                           {kOff, 60s, kCounting, kNone},
                           {kTime, 600s, kDue, kNone},
                           {kTime, 660s, kDue, kGoIdle}}},
        CommunicationCase{"QuietCountsFromTheLastTransmissionsEnd",
                          {{kOn, 0s, kIdle, kStart},
                           {kOff, 60s, kCounting, kNone},
                           {kOn, 300s, kCounting, kNone},
                           {kOff, 400s, kCounting, kNone},
                           {kTime, 960s, kDue, kNone},
                           {kTime, 1000s, kDue, kGoIdle}}},
        CommunicationCase{"ALongTransmissionIsNeverQuiet",
                          {{kOn, 0s, kIdle, kStart},
                           {kTime, 1200s, kDue, kNone},
                           {kOff, 1300s, kDue, kNone},
                           {kTime, 1899s, kDue, kNone},
                           {kTime, 1900s, kDue, kGoIdle}}},
        CommunicationCase{"TransmissionAfterTheQuietSpanStartsANewCommunication",
                          {{kOn, 0s, kIdle, kStart},
                           {kOff, 60s, kCounting, kNone},
                           {kOn, 700s, kCounting, kStart}}},
        CommunicationCase{"TransmissionAfterGoingIdleStartsANewCommunication",
                          {{kOn, 0s, kIdle, kStart},
                           {kOff, 60s, kCounting, kNone},
                           {kTime, 660s, kCounting, kGoIdle},
                           {kOn, 665s, kIdle, kStart}}},
        CommunicationCase{
            "StoppedByHandTheNextTransmissionStartsTheCount",
            {{kOn, 0s, kIdle, kStart}, {kOff, 60s, kCounting, kNone}, {kOn, 120s, kIdle, kStart}}},
        CommunicationCase{"StartedByHandTheFirstTransmissionStillStartsACommunication",
                          {{kTime, 0s, kCounting, kNone},
                           {kOn, 30s, kCounting, kStart},
                           {kOff, 60s, kCounting, kNone},
                           {kOn, 90s, kCounting, kNone}}}),
    RowName());

}  // namespace
