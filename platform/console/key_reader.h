#pragma once

// Reads keys from standard input into the key queue, for the terminal and the stream backends: a
// terminal's keys through its escape sequences, a pipe's or a file's bytes as they stand.

#include <termios.h>

#include <chrono>
#include <vector>

#include "platform/console/program_exit.h"
#include "platform/console/terminal_answers.h"
#include "platform/input/key_decoding.h"

namespace platform {

// What one wait for keys brought besides the keys.
struct KeysArrived {
    WakeCauses Causes;
    int Refused = 0;     // characters that have no code: each deserves the bell
    bool Woken = false;  // something ended the wait before its timeout
};

class KeyReader {
  public:
    // `from_terminal`: standard input is a terminal in raw mode, whose keys may send
    // `sequences` and whose characters come in UTF-8 when `utf8`.
    KeyReader(bool from_terminal, std::vector<TerminalKeyDecoder::Sequence> sequences, bool utf8);

    // Sleeps until keys arrive, a signal wakes the program, or `timeout` passes, and queues the
    // keys that arrived. The terminal's suspend key stops the program here until it is continued.
    KeysArrived WaitForKeys(std::chrono::nanoseconds timeout);

    // The terminal has been asked what it shows: from now on its answers are kept apart from the
    // keys, however slowly and whenever they come, and never read as keys.
    void ExpectAnswers() { answers_expected_ = true; }
    // Reads standard input alone until the terminal's answers are all in (the device attributes
    // have come) or `timeout` passes; keys typed meanwhile are queued as ever.
    const TerminalAnswers& WaitForAnswers(std::chrono::milliseconds timeout);

    // Standard input has ended (end of file, or closed): no key comes from it any more.
    bool Ended() const { return ended_; }
    // Whether standard input is a terminal, as found when the reader was made: the program never
    // puts another file in its place.
    bool InputIsTerminal() const { return input_is_terminal_; }
    // What WaitForKeys would sleep on: standard input while it may be read, and the wake pipe.
    std::vector<int> WatchedFds() const;

  private:
    int ReadAvailable();
    bool MayRead() const;
    // The bytes of `arrived` that are keys, the answers taken out once they are expected.
    std::string KeyBytes(std::string_view arrived);
    int EscapeWaitMs() const;

    bool from_terminal_ = false;
    TerminalKeyDecoder terminal_decoder_;
    StreamKeyDecoder stream_decoder_;
    TerminalReplies replies_;
    bool answers_expected_ = false;
    std::chrono::steady_clock::time_point last_answer_byte_{};
    bool ended_ = false;
    bool input_is_terminal_ = false;
};

// Whether the user's locale encodes characters in UTF-8 (and sets the program's character type to
// the user's locale).
bool LocaleIsUtf8();

// Whether the program may use the terminal on `fd`: it is a terminal and the program's process
// group is its foreground group. A program started with `&` may not: setting the terminal's modes
// or reading it would stop the program (SIGTTOU, SIGTTIN).
bool InTerminalForeground(int fd);

// Standard input as a terminal that delivers single keys without echo, line editing, signals or
// flow control, like the real keyboard, and arranges that signals give it back. Returns false,
// changing nothing, when it is no terminal or the program is not in its foreground.
bool MakeInputRaw(termios& original);

}  // namespace platform
