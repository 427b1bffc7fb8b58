#pragma once

// Reads keys from standard input into the key queue, for the terminal and the stream backends: a
// terminal's keys through its escape sequences, a pipe's or a file's bytes as they stand.

#include <termios.h>

#include <chrono>
#include <vector>

#include "platform/input/key_decoding.h"

namespace platform {

class KeyReader {
  public:
    // `from_terminal`: standard input is a terminal in raw mode, whose keys may send
    // `sequences` and whose characters come in UTF-8 when `utf8`.
    KeyReader(bool from_terminal, std::vector<TerminalKeyDecoder::Sequence> sequences, bool utf8);

    // Sleeps until keys arrive, a signal wakes the program, or `timeout` passes, and queues the
    // keys that arrived. Returns true when the terminal was resized meanwhile.
    bool WaitForKeys(std::chrono::nanoseconds timeout);

  private:
    void ReadAvailable();

    bool from_terminal_ = false;
    TerminalKeyDecoder terminal_decoder_;
    StreamKeyDecoder stream_decoder_;
    bool ended_ = false;
};

// Whether the user's locale encodes characters in UTF-8 (and sets the program's character type to
// the user's locale).
bool LocaleIsUtf8();

// Standard input as a terminal that delivers single keys without echo, line editing, signals or
// flow control, like the real keyboard. Returns false, changing nothing, when it is no terminal.
bool MakeInputRaw(termios& original);

}  // namespace platform
