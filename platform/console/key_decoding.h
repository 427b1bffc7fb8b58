#pragma once

// Turning what a terminal or an input stream delivers into the console's key codes. Pure, so that
// every mapping can be checked without a terminal.

#include <cstdint>

namespace platform {

enum class KeyKind {
    None,       // nothing for the program
    Character,  // one code
    Extended,   // 0, then the scan code
    Break,      // Ctrl-Break
};

struct DecodedKey {
    KeyKind Kind = KeyKind::None;
    std::uint8_t Code = 0;

    bool operator==(const DecodedKey&) const = default;
};

// Puts a decoded key into the key queue.
void QueueDecodedKey(DecodedKey key);

// Bytes read from a pipe, a file or an unprepared terminal: each byte is its code, except that a
// line end (LF, or CR LF) is Enter, DEL is Backspace and Ctrl-\ is Ctrl-Break.
class StreamKeyDecoder {
  public:
    DecodedKey Decode(std::uint8_t byte);

  private:
    bool after_carriage_return_ = false;
};

// A key as the terminal library reads it: a function key number, or a character as a Unicode
// code point (shown in code page 437 if it has a place there).
DecodedKey DecodeTerminalKey(bool function_key, std::uint32_t value);

}  // namespace platform
