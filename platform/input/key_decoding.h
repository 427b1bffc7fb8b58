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
    Refused,    // a character the programs have no code for: the bell, no key
    Suspend,    // the terminal's suspend key (Ctrl-Z): the program stops, no key
};

struct DecodedKey {
    KeyKind Kind = KeyKind::None;
    std::uint8_t Code = 0;

    bool operator==(const DecodedKey&) const = default;
};

// One byte as a key, the rule every keyboard shares: DEL (the Backspace key of most terminals) is
// Backspace, Ctrl-\ stands for Ctrl-Break, which no terminal has, and any other byte is its code.
DecodedKey KeyOfByte(std::uint8_t byte);

// The number of bytes of the UTF-8 sequence that `lead` begins; 0 when it begins none.
std::size_t Utf8SequenceLength(std::uint8_t lead);
// A whole UTF-8 sequence as a key: the code page 437 code of its character, Refused when the code
// page has none, None when the sequence is broken.
DecodedKey KeyOfUtf8(std::string_view sequence);

// Bytes read from a pipe, a file or an unprepared terminal: each byte as KeyOfByte gives it,
// except that a line end (LF, or CR LF) is Enter. When `utf8`, a character of several bytes is
// one key, as KeyOfUtf8 gives it.
class StreamKeyDecoder {
  public:
    explicit StreamKeyDecoder(bool utf8 = false) : utf8_(utf8) {}
    DecodedKey Decode(std::uint8_t byte);

  private:
    DecodedKey DecodeUtf8(std::uint8_t byte);

    bool utf8_ = false;
    bool after_carriage_return_ = false;
    std::string pending_;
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

    // The byte the terminal's suspend key sends (its VSUSP character), which decodes as Suspend.
    void SetSuspendByte(std::uint8_t byte) { suspend_byte_ = byte; }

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
    int suspend_byte_ = -1;
    std::string pending_;
};

// The sequences that common terminals send for cursor, editing and function keys, in both cursor
// key modes; added after the terminal's own description.
std::vector<TerminalKeyDecoder::Sequence> CommonKeySequences();

}  // namespace platform
