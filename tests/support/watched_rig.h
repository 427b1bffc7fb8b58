#pragma once

// A rig monitor as a test watches it, a fixture that reads back the monitor's lines for
// standard error, and a rig that a test scripts, whose ports answer from the script.

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <ostream>
#include <string>
#include <vector>

#include "platform/rig/rig_monitor.h"
#include "tests/support/rig_peers.h"
#include "tests/support/scratch_folder.h"

namespace platform {

// How a failure shows a state.
void PrintTo(const RigState& state, std::ostream* out);

}  // namespace platform

namespace test_support {

// The monitor under test, with its `changed` calls counted: a wait looks at the state only when
// the monitor says it changed, as the clock does; its lines go to standard error as the clock's
// do.
class WatchedRig {
  public:
    explicit WatchedRig(platform::RigSource source);

    bool WaitFor(const std::function<bool(const platform::RigState&)>& wanted,
                 std::chrono::seconds limit = std::chrono::seconds(20));
    bool WaitForLink(platform::RigLink link);

    platform::RigState Latest() { return monitor_.Latest(); }
    const platform::RigState& LastSeen() const { return last_; }

  private:
    void Changed();

    std::mutex mutex_;
    std::condition_variable changed_;
    std::uint64_t changes_ = 0;
    platform::RigState last_;
    platform::RigMonitor monitor_;  // last, so it is gone before what its calls touch
};

// Standard error of the test, in a file while each test runs: the monitor's lines are read back
// from it.
class RigLinesTest : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;

    std::string ErrorText() const;
    std::vector<std::string> ErrorLines() const;
    // The one line the monitor writes when the rig does not answer, and nothing else.
    void ExpectOneLossLine(const std::string& rig) const;

  private:
    std::string ErrorsPath() const { return (scratch_.Path() / "stderr.txt").string(); }

    ScratchFolder scratch_;
    Fd saved_stderr_;
};

// What every port of a FakeRig answers, as it stands at each call.
struct FakeRigScript {
    platform::RigAnswer Open = platform::RigAnswer::Answered;
    std::string OpenProblem;  // told with a failed open
    platform::RigAnswer PushToTalk = platform::RigAnswer::Answered;
    platform::RigLink Link = platform::RigLink::Receiving;
    platform::RigAnswer Frequency = platform::RigAnswer::Answered;
    std::int64_t FrequencyHz = 14'074'000;
    platform::RigAnswer Mode = platform::RigAnswer::Answered;
    std::string ModeName = "USB";
    bool Hangs = false;  // every call waits until it is false again
};

// A rig that a test scripts, reached through its source's ports in no time. It outlives a monitor
// thread left inside a hanging call.
class FakeRig {
  public:
    FakeRig();
    ~FakeRig();  // lets every hanging call come back
    FakeRig(const FakeRig&) = delete;
    FakeRig& operator=(const FakeRig&) = delete;

    void Change(const std::function<void(FakeRigScript&)>& change);
    // Ports opened so far: each link the monitor made.
    int Opens() const;
    platform::RigSource Source(const std::string& name) const;

    struct Shared;  // what its ports share with it

  private:
    std::shared_ptr<Shared> shared_;
};

}  // namespace test_support
