/*
 * Lets a test follow a rig monitor, read back what reaches standard error, and script the rig
 * behind the monitor. The monitor's change callback raises a counter, and WaitFor sleeps on that
 * counter between its looks at the state. A fake rig and its ports share one script under a mutex:
 * each port call waits while the script hangs, then answers from its own copy.
 */
#include "tests/support/watched_rig.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <utility>

#include "platform/console/console.h"

namespace platform {

void PrintTo(const RigState& state, std::ostream* out) {
    // Indexed by the numeric value of Link, so the names must stand in the order of the
    // enumerators.
    const char* const links[] = {"Unknown", "Receiving", "Transmitting"};
    *out << links[static_cast<int>(state.Link)] << ", " << state.FrequencyHz << " Hz, mode \""
         << state.Mode << "\"";
}

}  // namespace platform

namespace test_support {

using platform::RigAnswer;

WatchedRig::WatchedRig(platform::RigSource source)
    : monitor_(
          std::move(source), [this] { Changed(); }, platform::WriteErrorLine) {}

bool WatchedRig::WaitFor(const std::function<bool(const platform::RigState&)>& wanted,
                         std::chrono::seconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    std::unique_lock lock(mutex_);
    for (;;) {
        // The count is noted before the state is read, so a change during the read is not slept
        // through: if seen is 3 and Changed makes it 4 meanwhile, the wait below returns at once
        // and the state is read again. The lock is dropped around Latest so that Changed can take
        // it.
        const std::uint64_t seen = changes_;
        lock.unlock();
        last_ = monitor_.Latest();
        lock.lock();
        if (wanted(last_)) {
            return true;
        }
        // Reached only after a look at the state, so even a limit of zero tests the condition
        // once.
        if (!changed_.wait_until(lock, deadline, [&] { return changes_ != seen; })) {
            return false;
        }
    }
}

bool WatchedRig::WaitForLink(platform::RigLink link) {
    return WaitFor([link](const platform::RigState& state) { return state.Link == link; });
}

void WatchedRig::Changed() {
    {
        const std::lock_guard lock(mutex_);
        ++changes_;
    }
    changed_.notify_all();
}

void RigLinesTest::SetUp() {
    std::fflush(stderr);
    saved_stderr_ = Fd(dup(STDERR_FILENO));
    // This descriptor closes when SetUp returns; the duplicate on standard error keeps the file
    // open.
    const Fd errors(open(ErrorsPath().c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600));
    dup2(errors.Get(), STDERR_FILENO);
}

void RigLinesTest::TearDown() {
    std::fflush(stderr);
    // Put back before the report below, which would otherwise go into the very file it reads.
    dup2(saved_stderr_.Get(), STDERR_FILENO);
    if (HasFailure()) {
        std::cerr << "standard error meanwhile:\n" << ErrorText();
    }
}

std::string RigLinesTest::ErrorText() const {
    std::ifstream file(ErrorsPath());
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

std::vector<std::string> RigLinesTest::ErrorLines() const {
    std::vector<std::string> lines;
    std::istringstream text(ErrorText());
    for (std::string line; std::getline(text, line);) {
        lines.push_back(line);
    }
    return lines;
}

void RigLinesTest::ExpectOneLossLine(const std::string& rig) const {
    EXPECT_EQ(ErrorLines(), std::vector<std::string>{"Rig: no answer from " + rig + "; retrying"});
}

struct FakeRig::Shared {
    std::mutex Mutex;
    std::condition_variable Released;
    FakeRigScript Script;
    bool Ending = false;
    int Opens = 0;

    // The script as it stands once no hang holds the call.
    FakeRigScript Call() {
        std::unique_lock lock(Mutex);
        // Ending outweighs Hangs, so a call that hangs when the FakeRig is destroyed still
        // returns.
        Released.wait(lock, [this] { return Ending || !Script.Hangs; });
        return Script;
    }
};

namespace {

class FakeRigPort final : public platform::RigPort {
  public:
    explicit FakeRigPort(std::shared_ptr<FakeRig::Shared> shared) : shared_(std::move(shared)) {}

    RigAnswer Open(std::string& problem) override {
        const FakeRigScript script = shared_->Call();
        {
            const std::lock_guard lock(shared_->Mutex);
            // Counted after the wait, so a hanging open adds nothing until it is released; a
            // failed open counts too.
            ++shared_->Opens;
        }
        if (script.Open == RigAnswer::Failed) {
            problem = script.OpenProblem;
        }
        return script.Open;
    }

    RigAnswer ReadTransmitting(platform::RigLink& link) override {
        const FakeRigScript script = shared_->Call();
        link = script.Link;
        return script.PushToTalk;
    }

    RigAnswer ReadFrequency(std::int64_t& frequency_hz) override {
        const FakeRigScript script = shared_->Call();
        frequency_hz = script.FrequencyHz;
        return script.Frequency;
    }

    RigAnswer ReadMode(std::string& mode) override {
        const FakeRigScript script = shared_->Call();
        mode = script.ModeName;
        return script.Mode;
    }

  private:
    std::shared_ptr<FakeRig::Shared> shared_;
};

}  // namespace

FakeRig::FakeRig() : shared_(std::make_shared<Shared>()) {}

FakeRig::~FakeRig() {
    {
        const std::lock_guard lock(shared_->Mutex);
        // Set under the mutex, so a call cannot test the flag, miss the notification and then
        // sleep on.
        shared_->Ending = true;
    }
    shared_->Released.notify_all();
}

void FakeRig::Change(const std::function<void(FakeRigScript&)>& change) {
    {
        const std::lock_guard lock(shared_->Mutex);
        // Runs with the mutex held: port calls see all of its changes together, and it must not
        // call Change or Opens on the same rig.
        change(shared_->Script);
    }
    shared_->Released.notify_all();
}

int FakeRig::Opens() const {
    const std::lock_guard lock(shared_->Mutex);
    return shared_->Opens;
}

platform::RigSource FakeRig::Source(const std::string& name) const {
    // The factory holds the shared state itself, not the FakeRig, so its ports stay usable after
    // the FakeRig is gone.
    return {name, [shared = shared_] { return std::make_unique<FakeRigPort>(shared); }};
}

}  // namespace test_support
