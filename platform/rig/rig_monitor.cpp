#include "platform/rig/rig_monitor.h"

#include <pthread.h>

#include <chrono>
#include <condition_variable>
#include <csignal>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "platform/rig/rig_port.h"

namespace platform {
namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

// Push-to-talk is read this often, so the mark follows it well within 0.3 s; the frequency and
// mode on every tenth pass.
constexpr auto kPassPeriod = 100ms;
constexpr int kPassesPerDetails = 10;
// Between two tries to reach a rig that has not answered.
constexpr auto kRetryPause = 1s;
// The longest one call may take beyond the port's own timeouts (half a second for an answer, a
// few exchanges to a call) before the monitor takes it as stuck: a connect to a host that drops
// it, a write to a control port that never drains. The thread in it is left behind and a fresh
// one tries again.
constexpr auto kOpenBound = 6s;
constexpr auto kCallBound = 3s;
// Threads left inside stuck calls, at most: beyond that the monitor waits for one to come back
// before it starts another.
constexpr int kMaxStuckThreads = 2;

void* RunThread(void* run) {
    const std::unique_ptr<std::function<void()>> owned(static_cast<std::function<void()>*>(run));
    (*owned)();
    return nullptr;
}

// Runs `run` on a thread of its own that nobody joins and that takes no signal: the program's
// handlers belong to its own thread, and a write to a closed socket then fails rather than
// raising SIGPIPE. False when no thread could be started, which costs the rig, not the program.
bool StartDetachedThread(std::function<void()> run) {
    auto owned = std::make_unique<std::function<void()>>(std::move(run));
    sigset_t all;
    sigfillset(&all);
    sigset_t before;
    pthread_sigmask(SIG_BLOCK, &all, &before);
    pthread_t thread{};
    const bool started = pthread_create(&thread, nullptr, RunThread, owned.get()) == 0;
    pthread_sigmask(SIG_SETMASK, &before, nullptr);
    if (!started) {
        return false;
    }
    // The thread owns it now.
    static_cast<void>(owned.release());
    pthread_detach(thread);
    return true;
}

}  // namespace

// What the monitor, its supervisor and its workers share. It lives as long as the last of them,
// so a thread left inside a stuck call may come back long after the monitor is gone.
struct RigMonitorShared {
    RigMonitorShared(RigSource rig, std::function<void()> changed, void (*tell)(std::string_view))
        : Source(std::move(rig)), Tell(tell), Changed(std::move(changed)) {}

    // Under Mutex: publishes `state` when it differs from the one before, and says whether it
    // did. The published state's own lock is taken only then, so a reader that finds it taken
    // is always told of a change right after.
    bool Store(const RigState& state) {
        if (Published == state) {
            return false;
        }
        Published = state;
        const std::lock_guard lock(StateMutex);
        State = state;
        return true;
    }

    void TellChanged() {
        const std::lock_guard lock(ChangedMutex);
        if (Changed) {
            Changed();
        }
    }

    // True when `line` is not the one told since the rig last answered: each reason it cannot be
    // reached is told once.
    bool NewLoss(const std::string& line) {
        if (ToldLoss == line) {
            return false;
        }
        ToldLoss = line;
        return true;
    }

    const RigSource Source;
    // A plain function, so it may still be called once the monitor is gone.
    void (*const Tell)(std::string_view);

    // The published state; Latest only tries its lock.
    std::mutex StateMutex;
    RigState State;

    // Held while `changed` runs, so none runs once the monitor is gone.
    std::mutex ChangedMutex;
    std::function<void()> Changed;

    // The rest, under Mutex; Wake tells of the end, of a stuck thread's return, and of nothing
    // more (the supervisor looks at the calls on its own time).
    std::mutex Mutex;
    std::condition_variable Wake;
    bool Ending = false;
    RigState Published;  // what State holds, read without its lock
    // The working thread's number; a thread left behind has an older one and publishes nothing.
    std::uint64_t Generation = 0;
    bool Working = false;
    // When the working thread's call under way becomes stuck.
    std::optional<Clock::time_point> CallDeadline;
    int StuckThreads = 0;
    std::string ToldLoss;  // empty after an answer
    bool CannotTellReported = false;
};

namespace {

std::string LossLine(const RigSource& source) {
    return "Rig: no answer from " + source.Name + "; retrying";
}

// How a link ended.
enum class LinkEnd {
    ThreadEnds,  // the monitor is gone, or this thread was left behind
    Failed,      // tried again after a pause
    Recovered,   // answering again after a silence: made anew at once
};

// One thread that reaches the rig, reads it and tries again, until it is told to end or is left
// behind in a stuck call.
class Worker {
  public:
    Worker(std::shared_ptr<RigMonitorShared> shared, std::uint64_t generation)
        : shared_(std::move(shared)), generation_(generation) {}

    void Run() {
        std::unique_ptr<RigPort> port;
        for (;;) {
            std::string problem;
            const std::optional<RigAnswer> opened = Call(kOpenBound, [&] {
                port = shared_->Source.MakePort();
                return port->Open(problem);
            });
            if (!opened) {
                break;
            }
            LinkEnd end = LinkEnd::Failed;
            if (*opened == RigAnswer::Answered) {
                end = Follow(*port);
            } else {
                Lost(problem.empty() ? LossLine(shared_->Source)
                                     : "Rig: " + problem + "; retrying");
            }
            if (end == LinkEnd::ThreadEnds || !Close(port) ||
                (end == LinkEnd::Failed && !Pause(kRetryPause))) {
                break;
            }
        }
        // Nobody waits for this thread any more: the link closes here in its own time.
        port.reset();
        const std::lock_guard lock(shared_->Mutex);
        if (shared_->Generation != generation_) {
            --shared_->StuckThreads;
            shared_->Wake.notify_all();
        }
    }

  private:
    bool CurrentLocked() const { return !shared_->Ending && shared_->Generation == generation_; }

    // Runs `action` under the supervisor's watch; nothing when this thread should end.
    template <typename Action>
    std::optional<RigAnswer> Call(Clock::duration bound, Action&& action) {
        {
            const std::lock_guard lock(shared_->Mutex);
            if (!CurrentLocked()) {
                return std::nullopt;
            }
            shared_->CallDeadline = Clock::now() + bound;
        }
        const RigAnswer answer = action();
        const std::lock_guard lock(shared_->Mutex);
        if (!CurrentLocked()) {
            return std::nullopt;
        }
        shared_->CallDeadline.reset();
        return answer;
    }

    bool Close(std::unique_ptr<RigPort>& port) {
        return Call(kCallBound,
                    [&] {
                        port.reset();
                        return RigAnswer::Answered;
                    })
            .has_value();
    }

    // False when this thread should end.
    bool Pause(Clock::duration pause) {
        std::unique_lock lock(shared_->Mutex);
        shared_->Wake.wait_for(lock, pause, [this] { return !CurrentLocked(); });
        return CurrentLocked();
    }

    // Publishes what the rig answered; the next loss is reported again.
    void Answered(const RigState& state) {
        bool changed = false;
        {
            const std::lock_guard lock(shared_->Mutex);
            if (!CurrentLocked()) {
                return;
            }
            shared_->ToldLoss.clear();
            changed = shared_->Store(state);
        }
        if (changed) {
            shared_->TellChanged();
        }
    }

    void Lost() { Lost(LossLine(shared_->Source)); }

    void Lost(const std::string& line) {
        bool changed = false;
        bool first = false;
        {
            const std::lock_guard lock(shared_->Mutex);
            if (!CurrentLocked()) {
                return;
            }
            changed = shared_->Store(RigState{});
            first = shared_->NewLoss(line);
        }
        if (changed) {
            shared_->TellChanged();
        }
        if (first) {
            shared_->Tell(line);
        }
    }

    void CannotTellPushToTalk() {
        bool first = false;
        {
            const std::lock_guard lock(shared_->Mutex);
            first = !std::exchange(shared_->CannotTellReported, true);
        }
        if (first) {
            shared_->Tell("Rig: " + shared_->Source.Name + " does not tell whether it transmits");
        }
    }

    // What the readings of one pass brought.
    struct Pass {
        bool Answered = false;
        bool Silent = false;
        bool Failed = false;
    };

    // Reads one thing while the rig can tell it; false when this thread should end.
    template <typename Read>
    bool ReadOne(bool& readable, Pass& pass, Read&& read) {
        if (!readable) {
            return true;
        }
        const std::optional<RigAnswer> answer = Call(kCallBound, std::forward<Read>(read));
        if (!answer) {
            return false;
        }
        switch (*answer) {
            case RigAnswer::Answered:
                pass.Answered = true;
                break;
            case RigAnswer::CannotTell:
                readable = false;
                break;
            case RigAnswer::Silent:
                pass.Silent = true;
                break;
            case RigAnswer::Failed:
                pass.Failed = true;
                break;
        }
        return true;
    }

    // Reads the open link until it fails.
    LinkEnd Follow(RigPort& port) {
        RigState state;
        bool transmit_readable = true;
        bool frequency_readable = true;
        bool mode_readable = true;
        // A link that fell silent is kept until the rig answers on it again, and then made anew,
        // as late answers may still be on their way on it. Meanwhile no new link crowds a stopped
        // rigctld's queue of connections.
        bool fell_silent = false;
        for (int pass_number = 0;; ++pass_number) {
            Pass pass;
            RigLink link = RigLink::Unknown;
            const bool could_tell = transmit_readable;
            if (!ReadOne(transmit_readable, pass, [&] { return port.ReadTransmitting(link); })) {
                return LinkEnd::ThreadEnds;
            }
            if (could_tell && !transmit_readable) {
                CannotTellPushToTalk();
            }
            if (pass_number % kPassesPerDetails == 0 &&
                !(ReadOne(frequency_readable, pass,
                          [&] { return port.ReadFrequency(state.FrequencyHz); }) &&
                  ReadOne(mode_readable, pass, [&] { return port.ReadMode(state.Mode); }))) {
                return LinkEnd::ThreadEnds;
            }
            if (pass.Failed) {
                Lost();
                return LinkEnd::Failed;
            }
            if (fell_silent && pass.Answered) {
                return LinkEnd::Recovered;
            }
            if (pass.Silent) {
                fell_silent = true;
                Lost();
            } else if (pass.Answered) {
                state.Link = transmit_readable ? link : RigLink::Unknown;
                if (!frequency_readable) {
                    state.FrequencyHz = 0;
                }
                if (!mode_readable) {
                    state.Mode.clear();
                }
                Answered(state);
            }
            if (!Pause(kPassPeriod)) {
                return LinkEnd::ThreadEnds;
            }
        }
    }

    std::shared_ptr<RigMonitorShared> shared_;
    const std::uint64_t generation_;
};

// Under Mutex; a thread that cannot start now is tried again at the supervisor's next look.
void StartWorker(const std::shared_ptr<RigMonitorShared>& shared) {
    shared->Working = StartDetachedThread(
        [worker = Worker(shared, shared->Generation)]() mutable { worker.Run(); });
}

// Watches the working thread's calls: one stuck past its bound is left behind, the state becomes
// Unknown, and a fresh thread tries again. Holds the lock except while it reports.
void Supervise(const std::shared_ptr<RigMonitorShared>& shared) {
    std::unique_lock lock(shared->Mutex);
    while (!shared->Ending) {
        const Clock::time_point now = Clock::now();
        if (shared->CallDeadline && now >= *shared->CallDeadline) {
            ++shared->Generation;
            shared->CallDeadline.reset();
            shared->Working = false;
            ++shared->StuckThreads;
            const bool changed = shared->Store(RigState{});
            const std::string line = LossLine(shared->Source);
            const bool first = shared->NewLoss(line);
            lock.unlock();
            if (changed) {
                shared->TellChanged();
            }
            if (first) {
                shared->Tell(line);
            }
            lock.lock();
            continue;
        }
        if (!shared->Working && shared->StuckThreads < kMaxStuckThreads) {
            StartWorker(shared);
        }
        shared->Wake.wait_until(lock, shared->CallDeadline.value_or(now + kCallBound));
    }
}

}  // namespace

RigMonitor::RigMonitor(RigSource source, std::function<void()> changed,
                       void (*tell)(std::string_view))
    : shared_(std::make_shared<RigMonitorShared>(std::move(source), std::move(changed), tell)) {
    if (!StartDetachedThread([shared = shared_] { Supervise(shared); })) {
        shared_->Tell("Rig: cannot watch " + shared_->Source.Name + ": no thread could be started");
    }
}

RigMonitor::~RigMonitor() {
    {
        const std::lock_guard lock(shared_->Mutex);
        shared_->Ending = true;
    }
    shared_->Wake.notify_all();
    const std::lock_guard lock(shared_->ChangedMutex);
    shared_->Changed = nullptr;
}

RigState RigMonitor::Latest() {
    const std::unique_lock lock(shared_->StateMutex, std::try_to_lock);
    if (lock.owns_lock()) {
        last_read_ = shared_->State;
    }
    return last_read_;
}

}  // namespace platform
