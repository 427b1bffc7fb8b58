#pragma once

// Turning what a terminal or an input stream delivers into the console's key codes. Pure, so that
// every mapping can be checked without a terminal.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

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

// One byte as a key, the rule every keyboard shares: DEL (the Backspace key of most terminals) is
// Backspace, Ctrl-\ stands for Ctrl-Break, which no terminal has, and any other byte is its code.
DecodedKey KeyOfByte(std::uint8_t byte);

// Bytes read from a pipe, a file or an unprepared terminal: each byte as KeyOfByte gives it,
// except that a line end (LF, or CR LF) is Enter.
class StreamKeyDecoder {
  public:
    DecodedKey Decode(std::uint8_t byte);

  private:
    bool after_carriage_return_ = false;
};

// Bytes from a terminal in raw mode: characters (UTF-8 when `utf8`, shown in code page 437),
// control codes, and the escape sequences of the keys without a character. A sequence that is cut
// short waits for more bytes until the caller says that none came in time.
class TerminalKeyDecoder {
  public:
    struct Sequence {
        std::string Bytes;
        DecodedKey Key;
    };

    TerminalKeyDecoder(std::vector<Sequence> sequences, bool utf8);

    // Decodes what it can of `bytes` (after any bytes still waiting) into `keys`.
    void Feed(std::string_view bytes, std::vector<DecodedKey>& keys);
    // True while the bytes so far may be the start of a longer key.
    bool Waiting() const { return !pending_.empty(); }
    // No more bytes came in time: the waiting bytes are taken as they stand.
    void Timeout(std::vector<DecodedKey>& keys);

  private:
    void Decode(bool timed_out, std::vector<DecodedKey>& keys);
    // Bytes taken from the front of the pending ones, or 0 to wait for more.
    std::size_t DecodeEscape(bool timed_out, std::vector<DecodedKey>& keys) const;
    std::size_t DecodeUtf8(bool timed_out, std::vector<DecodedKey>& keys) const;

    std::vector<Sequence> sequences_;
    bool utf8_ = true;
    std::string pending_;
};

// The sequences that common terminals send for cursor, editing and function keys, in both cursor
// key modes; added after the terminal's own description.
std::vector<TerminalKeyDecoder::Sequence> CommonKeySequences();

}  // namespace platform
