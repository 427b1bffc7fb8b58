/*
 * Holds the process-wide queue of key codes that the sources fill through the Push functions and
 * the readers empty with TakeKey. WaitForInput shows what was drawn, then lets the window, the
 * console or a plain sleep use up the timeout, depending on which sources are registered;
 * PollForKeys asks both sources without waiting. The queue and its flags have no lock, so they
 * belong to the program's thread: the watch's helper thread calls Wake and pushes nothing.
 */
#include "platform/input/key_queue.h"

#include <deque>
#include <optional>
#include <thread>

#include "base/control_codes.h"
#include "base/scan_codes.h"
#include "platform/input/console_watch.h"
#include "platform/input/key_decoding.h"
#include "platform/input/key_input.h"

namespace platform {

using namespace control_code;

namespace {

// An extended key takes two entries, the prefix and then the scan code, so a reader that meets the
// prefix has to take the next code as well.
std::deque<std::uint8_t> waiting_keys;
bool break_checking = true;
bool break_pending = false;
ConsoleKeySource* console_key_source = nullptr;
WindowKeySource* window_key_source = nullptr;

struct ClickKeys {
    std::uint8_t Primary = 0;
    std::uint8_t Secondary = 0;
};
// Empty until SetClickKeys is called, and again after ClearKeys; clicks give no key then.
std::optional<ClickKeys> click_keys;

ConsoleWatch& Watch() {
    // Made at the first window's wait; never destroyed, as the exit path may still wait.
    static auto* watch = new ConsoleWatch;
    return *watch;
}

void WaitWithWindow(std::chrono::nanoseconds timeout) {
    console_key_source->WaitBegins();
    std::vector<int> fds = console_key_source->WatchedFds();
    // A window that sleeps on files itself watches the console's too, with no thread between.
    const bool watched_by_window = window_key_source->WatchAlso(fds);
    if (!watched_by_window) {
        Watch().Start(std::move(fds), *window_key_source);
    }
    window_key_source->WaitForKeys(timeout);
    if (!watched_by_window) {
        // Once Stop returns, the helper has left both poll and Wake, so the console's files are
        // read below with no other thread watching them.
        Watch().Stop();
    }
    // The launching terminal's keys, and a signal's wake-up, that arrived meanwhile.
    console_key_source->WaitForKeys(std::chrono::nanoseconds::zero());
    console_key_source->WaitEnded();
}

}  // namespace

void PushKey(std::uint8_t code) {
    waiting_keys.push_back(code);
}

void PushExtendedKey(std::uint8_t scan_code) {
    waiting_keys.push_back(::scan_code::kExtendedPrefix);
    waiting_keys.push_back(scan_code);
}

void PushBreak() {
    waiting_keys.push_back(kCtrlC);
    // With break checking off, Ctrl-Break is only a key, and stays so if checking comes back on.
    if (break_checking) {
        break_pending = true;
    }
}

void QueueDecodedKey(DecodedKey key) {
    switch (key.Kind) {
        case KeyKind::None:
        case KeyKind::Refused:
        case KeyKind::Suspend:
            break;
        case KeyKind::Character:
            PushKey(key.Code);
            break;
        case KeyKind::Extended:
            PushExtendedKey(key.Code);
            break;
        case KeyKind::Break:
            PushBreak();
            break;
    }
}

void PushClick(PointerButton button) {
    if (click_keys) {
        PushKey(button == PointerButton::Primary ? click_keys->Primary : click_keys->Secondary);
    }
}

void SetClickKeys(std::uint8_t primary_key, std::uint8_t secondary_key) {
    click_keys = ClickKeys{primary_key, secondary_key};
}

void SetConsoleKeySource(ConsoleKeySource* source) {
    console_key_source = source;
}

void SetWindowKeySource(WindowKeySource* source) {
    window_key_source = source;
}

void FlushOutput() {
    if (console_key_source != nullptr) {
        console_key_source->Flush();
    }
    if (window_key_source != nullptr) {
        window_key_source->Flush();
    }
}

void WaitForInput(std::chrono::nanoseconds timeout) {
    FlushOutput();
    if (console_key_source == nullptr) {
        if (window_key_source != nullptr) {
            window_key_source->WaitForKeys(timeout);
        } else {
            std::this_thread::sleep_for(timeout);
        }
        return;
    }
    if (window_key_source != nullptr) {
        // The window sleeps for the whole timeout here; the console is asked afterwards with a
        // timeout of zero.
        WaitWithWindow(timeout);
        return;
    }
    console_key_source->WaitBegins();
    console_key_source->WaitForKeys(timeout);
    console_key_source->WaitEnded();
}

void PollForKeys() {
    // The console is not told of a wait here, so WaitEnded, which may end the program, does not
    // run for a mere poll.
    if (window_key_source != nullptr) {
        window_key_source->WaitForKeys(std::chrono::nanoseconds::zero());
    }
    if (console_key_source != nullptr) {
        console_key_source->WaitForKeys(std::chrono::nanoseconds::zero());
    }
}

bool KeyWaiting() {
    return !waiting_keys.empty();
}

std::uint8_t NextKey() {
    // The front of an empty deque is undefined, so KeyWaiting must be true before this or TakeKey
    // is called.
    return waiting_keys.front();
}

std::uint8_t TakeKey() {
    const std::uint8_t code = waiting_keys.front();
    waiting_keys.pop_front();
    return code;
}

bool TakeBreak() {
    const bool pending = break_pending;
    // Clears only the mark; the code 3 that PushBreak queued stays among the waiting keys.
    break_pending = false;
    return pending;
}

void ClearKeys() {
    waiting_keys.clear();
    break_pending = false;
    // break_checking is not touched, so a program's choice there outlives the clearing.
    click_keys.reset();
}

void SetBreakChecking(bool on) {
    // A break that is already pending stays pending when checking is turned off.
    break_checking = on;
}

bool BreakChecking() {
    return break_checking;
}

}  // namespace platform
