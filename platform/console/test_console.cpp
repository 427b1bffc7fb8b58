/*
 * Stands in for the real console in tests: queued keys carry due times on a fake clock, and
 * waiting for keys moves that clock forward instead of sleeping. UseTestConsole has to run before
 * keys are queued, because due times are reckoned from the clock it hands over. It also swaps in
 * the backend and time source, which StopTestConsole puts back.
 */
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <utility>

#include "platform/console/console_backend.h"
#include "platform/console/console_test_seam.h"
#include "platform/console/program_exit.h"
#include "platform/input/key_input.h"

namespace platform::testing {
namespace {

using namespace std::chrono_literals;

// A program that waits this long on the fake clock with no key left to come waits forever.
constexpr auto kLongestIdleWait = std::chrono::hours(48);

struct ScriptedKey {
    std::chrono::nanoseconds Due{0};
    bool IsBreak = false;
    std::uint8_t Code = 0;
};

class TestConsole final : public ConsoleBackend {
  public:
    void Start(FakeTimeSource& clock) {
        clock_ = &clock;
        script_.clear();
        bells_ = 0;
        idle_ = 0ns;
        // News an earlier test left untaken wakes nothing here.
        TakeNews();
        news_seen_ = NewsCount();
    }

    // With a break, the break goes in ahead of `codes`, all at the same due time.
    void Queue(std::chrono::nanoseconds after, bool is_break, std::string_view codes) {
        std::chrono::nanoseconds due = clock_->Elapsed() + after;
        if (!script_.empty()) {
            // A key queued for 2 s behind one due at 5 s is itself due at 5 s.
            due = std::max(due, script_.back().Due);  // keys keep the order they were queued in
        }
        if (is_break) {
            script_.push_back(ScriptedKey{due, true, 3});
        }
        for (char code : codes) {
            script_.push_back(ScriptedKey{due, false, static_cast<std::uint8_t>(code)});
        }
    }

    int Bells() const { return bells_; }

    void Written(std::string_view) override {}
    void Bell() override { ++bells_; }
    void Show() override {}
    void GiveBack() override {}
    std::uint16_t StartupMode() const override { return 3; }

    void WaitForKeys(std::chrono::nanoseconds timeout) override {
        // As the wake pipe ends one real wait, news ends one fake wait before its time moves on.
        const std::uint64_t news = NewsCount();
        // When a key is delivered the exchange is skipped, so news that came as well ends the next
        // wait.
        if (DeliverDueKeys() || std::exchange(news_seen_, news) != news) {
            return;
        }
        if (script_.empty()) {
            // Adds up over waits until a key is delivered: with one-hour timeouts the 48th still
            // passes and the 49th aborts.
            idle_ += timeout;
            if (idle_ > kLongestIdleWait) {
                std::fputs("test console: the program waits for a key that no test queued\n",
                           stderr);
                std::abort();
            }
            clock_->Advance(timeout);
            return;
        }
        // Always positive here, since the keys already due were delivered above. With a 50 ms
        // timeout and a key due in 20 ms, the clock moves 20 ms and the key arrives.
        const auto until_key = script_.front().Due - clock_->Elapsed();
        clock_->Advance(std::min(timeout, until_key));
        DeliverDueKeys();
    }

  private:
    bool DeliverDueKeys() {
        bool delivered = false;
        while (!script_.empty() && script_.front().Due <= clock_->Elapsed()) {
            // A copy, because pop_front destroys the element.
            const ScriptedKey key = script_.front();
            script_.pop_front();
            if (key.IsBreak) {
                PushBreak();
            } else {
                PushKey(key.Code);
            }
            delivered = true;
            idle_ = std::chrono::nanoseconds::zero();  // the 0ns literal here stops cppcheck 2.10
        }
        return delivered;
    }

    FakeTimeSource* clock_ = nullptr;
    std::deque<ScriptedKey> script_;
    int bells_ = 0;
    std::chrono::nanoseconds idle_{0};
    std::uint64_t news_seen_ = 0;
};

TestConsole test_console;
bool in_use = false;
ConsoleBackend* chosen_backend = nullptr;
TimeSource* chosen_time = nullptr;

}  // namespace

void UseTestConsole(FakeTimeSource& clock) {
    // Saved on the first call only; a repeated call would otherwise save the test console as the
    // backend to go back to.
    if (!in_use) {
        chosen_backend = &ActiveBackend();
        chosen_time = &Time();
        in_use = true;
    }
    test_console.Start(clock);
    SetTimeSource(&clock);
    SetActiveBackend(&test_console);
    ResetConsoleState();
}

void StopTestConsole() {
    if (!in_use) {
        return;
    }
    in_use = false;
    SetActiveBackend(chosen_backend);
    SetTimeSource(chosen_time);
}

void QueueKeys(std::string_view codes) {
    test_console.Queue(0ns, false, codes);
}

void QueueKeysAfter(std::chrono::nanoseconds after, std::string_view codes) {
    test_console.Queue(after, false, codes);
}

void QueueBreak() {
    test_console.Queue(0ns, true, {});
}

Cell CellAt(int column, int row) {
    const ScreenCell& cell = Screen().At(column, row);
    return Cell{cell.Character, cell.Attribute};
}

// One byte per cell, holding the character code as the screen stores it, with trailing blanks
// kept.
std::string RowText(int row) {
    std::string text;
    for (int column = 1; column <= kScreenColumns; ++column) {
        text += static_cast<char>(Screen().At(column, row).Character);
    }
    return text;
}

int BellCount() {
    return test_console.Bells();
}

}  // namespace platform::testing
