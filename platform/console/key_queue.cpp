/*
 * Holds the keyboard queue between the key sources and the console's reading calls. Sources push
 * codes during a wait or poll; readers test KeyWaiting and then take codes from the front, in
 * order of arrival. A break travels twice, as a queued code and as a flag, so it can be noticed
 * ahead of keys still unread. A window source, while set, replaces the active backend for waits
 * but not for showing output.
 */
#include <deque>

#include "base/control_codes.h"
#include "base/scan_codes.h"
#include "platform/console/console.h"
#include "platform/console/console_backend.h"
#include "platform/console/key_decoding.h"
#include "platform/console/key_input.h"
#include "platform/console/program_exit.h"

namespace platform {

using namespace control_code;

namespace {

std::deque<std::uint8_t> waiting_keys;
bool break_pending = false;
KeySource* window_key_source = nullptr;

}  // namespace

void PushKey(std::uint8_t code) {
    waiting_keys.push_back(code);
}

// Takes two TakeKey calls to read: the prefix, then the scan code. The pair is pushed together so
// no other key's code falls between them.
void PushExtendedKey(std::uint8_t scan_code) {
    waiting_keys.push_back(::scan_code::kExtendedPrefix);
    waiting_keys.push_back(scan_code);
}

void PushBreak() {
    waiting_keys.push_back(kCtrlC);
    // With break checking off, Ctrl-Break is only a key, and stays so if checking comes back on.
    if (BreakCheck()) {
        break_pending = true;
    }
}

void QueueDecodedKey(DecodedKey key) {
    switch (key.Kind) {
        case KeyKind::None:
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

void SetWindowKeySource(KeySource* source) {
    window_key_source = source;
}

void FlushOutput() {
    ActiveBackend().Show();
    if (window_key_source != nullptr) {
        window_key_source->Flush();
    }
}

// Output is shown first, since the program may sleep here for the whole timeout.
void WaitForInput(std::chrono::nanoseconds timeout) {
    FlushOutput();
    {
        const WaitingForInput waiting;
        if (window_key_source != nullptr) {
            window_key_source->WaitForKeys(timeout);
        } else {
            ActiveBackend().WaitForKeys(timeout);
        }
    }
    ActOnPendingSignal();
}

// A zero timeout only collects what has already arrived; unlike WaitForInput, it shows no output
// and acts on no signal.
void PollForKeys() {
    if (window_key_source != nullptr) {
        window_key_source->WaitForKeys(std::chrono::nanoseconds::zero());
    } else {
        ActiveBackend().WaitForKeys(std::chrono::nanoseconds::zero());
    }
}

bool KeyWaiting() {
    return !waiting_keys.empty();
}

// The queue must not be empty: front and pop_front are undefined then, so call KeyWaiting first.
std::uint8_t TakeKey() {
    const std::uint8_t code = waiting_keys.front();
    waiting_keys.pop_front();
    return code;
}

// Clears only the flag; the break's Ctrl-C code stays queued.
bool TakeBreak() {
    const bool pending = break_pending;
    break_pending = false;
    return pending;
}

void ClearKeys() {
    waiting_keys.clear();
    break_pending = false;
}

}  // namespace platform
