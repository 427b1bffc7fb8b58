/*
 * Decodes raw terminal bytes by collecting them in pending_ and taking whole keys from its front
 * until it is empty or the front might still grow. Escape sequences are matched against a table,
 * UTF-8 characters become code page 437 codes, and other bytes go through KeyOfByte. When Feed
 * leaves bytes waiting, the caller measures the time and calls Timeout, which settles them as they
 * stand.
 */
#include <utility>

#include "platform/console/control_codes.h"
#include "platform/console/scan_codes.h"
#include "platform/input/cp437.h"
#include "platform/input/key_decoding.h"

namespace platform {
namespace {

constexpr char kEscape = '\x1b';

using namespace scan_code;

DecodedKey Extended(std::uint8_t scan_code) {
    return DecodedKey{KeyKind::Extended, scan_code};
}

DecodedKey FromByte(std::uint8_t byte) {
    if (byte == 0) {
        return Extended(kCtrlAt);  // a lone 0 would swallow the next key as a scan code
    }
    return KeyOfByte(byte);
}

// Length of a complete control sequence (CSI or SS3) at the front of `bytes`; 0 when there is none,
// and bytes.size() + 1 when it is cut short.
std::size_t ControlSequenceLength(std::string_view bytes) {
    const std::size_t incomplete = bytes.size() + 1;
    if (bytes.size() < 2) {
        return incomplete;
    }
    if (bytes[1] == 'O') {
        return bytes.size() < 3 ? incomplete : 3;
    }
    if (bytes[1] != '[') {
        return 0;
    }
    // Bytes from 0x20 to 0x3F may run on until a final byte from 0x40 to 0x7E ends the sequence:
    // ESC [ 1 ; 5 C ends at index 5, so its length is 6. A byte outside both ranges means this is
    // no control sequence.
    for (std::size_t i = 2; i < bytes.size(); ++i) {
        const auto byte = static_cast<unsigned char>(bytes[i]);
        if (byte >= 0x40 && byte <= 0x7E) {
            return i + 1;
        }
        if (byte < 0x20 || byte > 0x3F) {
            return 0;
        }
    }
    return incomplete;
}

}  // namespace

// 0xC0 and 0xC1 could begin only overlong forms, and 0xF5 and above would pass U+10FFFF, so they
// begin nothing; nor do the continuation bytes 0x80 to 0xBF.
std::size_t Utf8SequenceLength(std::uint8_t lead) {
    if (lead >= 0xC2 && lead <= 0xDF) {
        return 2;
    }
    if (lead >= 0xE0 && lead <= 0xEF) {
        return 3;
    }
    if (lead >= 0xF0 && lead <= 0xF4) {
        return 4;
    }
    return 0;
}

DecodedKey KeyOfUtf8(std::string_view sequence) {
    const std::size_t length =
        sequence.empty() ? 0 : Utf8SequenceLength(static_cast<std::uint8_t>(sequence.front()));
    if (length == 0 || sequence.size() != length) {
        return {};
    }
    // The longer the sequence, the fewer bits its lead byte carries: for two bytes 0x7F >> 2 keeps
    // five. So 0xC3 0xA9 gives 3, then (3 << 6) | 0x29 = 0xE9.
    char32_t character = static_cast<unsigned char>(sequence.front()) & (0x7FU >> length);
    for (std::size_t i = 1; i < length; ++i) {
        const auto next = static_cast<unsigned char>(sequence[i]);
        if ((next & 0xC0) != 0x80) {
            return {};
        }
        character = (character << 6) | (next & 0x3FU);
    }
    if (const auto code = UnicodeToCp437(character)) {
        return DecodedKey{KeyKind::Character, *code};
    }
    return DecodedKey{KeyKind::Refused, 0};
}

TerminalKeyDecoder::TerminalKeyDecoder(std::vector<Sequence> sequences, bool utf8)
    : sequences_(std::move(sequences)), utf8_(utf8) {}

void TerminalKeyDecoder::Feed(std::string_view bytes, std::vector<DecodedKey>& keys) {
    pending_ += bytes;
    Decode(false, keys);
}

void TerminalKeyDecoder::Timeout(std::vector<DecodedKey>& keys) {
    Decode(true, keys);
}

void TerminalKeyDecoder::Decode(bool timed_out, std::vector<DecodedKey>& keys) {
    while (!pending_.empty()) {
        const auto lead = static_cast<unsigned char>(pending_.front());
        std::size_t taken = 1;
        // Tested first, so the suspend byte wins over every other meaning it could have at the
        // front. The initial -1 equals no byte, so nothing suspends until SetSuspendByte is
        // called.
        if (static_cast<int>(lead) == suspend_byte_) {
            keys.push_back(DecodedKey{KeyKind::Suspend, 0});
        } else if (lead == kEscape) {
            taken = DecodeEscape(timed_out, keys);
        } else if (lead >= 0x80 && utf8_) {
            taken = DecodeUtf8(timed_out, keys);
        } else {
            keys.push_back(FromByte(lead));
        }
        // Zero leaves the bytes for the next Feed or Timeout. After a timeout both helpers take at
        // least one byte, provided no known sequence is empty, so the loop then runs until nothing
        // is pending.
        if (taken == 0) {
            return;
        }
        pending_.erase(0, taken);
    }
}

std::size_t TerminalKeyDecoder::DecodeEscape(bool timed_out, std::vector<DecodedKey>& keys) const {
    const std::string_view bytes = pending_;
    const Sequence* longest = nullptr;
    bool longer_possible = false;
    for (const Sequence& sequence : sequences_) {
        const std::string_view known = sequence.Bytes;
        if (bytes.starts_with(known) &&
            (longest == nullptr || known.size() > longest->Bytes.size())) {
            longest = &sequence;
        } else if (known.starts_with(bytes)) {
            longer_possible = true;
        }
    }
    // With only ESC [ pending, ESC [ A may still come, so nothing is taken before the time is up.
    if (longer_possible && !timed_out) {
        return 0;
    }
    if (longest != nullptr) {
        keys.push_back(longest->Key);
        // Only the matched bytes are taken: ESC [ A x gives kUp and leaves x for the next turn of
        // the loop.
        return longest->Bytes.size();
    }
    const std::size_t length = ControlSequenceLength(bytes);
    if (length > bytes.size()) {
        if (!timed_out) {
            return 0;
        }
    } else if (length > 0) {
        // Dropped whole, or the bytes after ESC would turn up as typed characters.
        return length;  // a key this console has no code for
    }
    // Reached when ESC begins no sequence, or one that was cut short and ran out of time. Only the
    // ESC is taken, so ESC x gives Escape and then x.
    keys.push_back(DecodedKey{KeyKind::Character, control_code::kEscape});
    return 1;
}

std::size_t TerminalKeyDecoder::DecodeUtf8(bool timed_out, std::vector<DecodedKey>& keys) const {
    const std::size_t length = Utf8SequenceLength(static_cast<std::uint8_t>(pending_.front()));
    if (length == 0) {
        return 1;  // not the start of a character: dropped
    }
    // The bytes already here are checked before their number is, so a broken character goes at
    // once instead of waiting for the timeout. The offending byte stays, as it may begin a key:
    // 0xC3 followed by a drops 0xC3 and then gives a.
    for (std::size_t i = 1; i < length && i < pending_.size(); ++i) {
        if ((static_cast<unsigned char>(pending_[i]) & 0xC0) != 0x80) {
            return i;  // a broken character: dropped
        }
    }
    if (pending_.size() < length) {
        // A character still cut short at the timeout is dropped without a key.
        return timed_out ? pending_.size() : 0;
    }
    const DecodedKey key = KeyOfUtf8(std::string_view(pending_).substr(0, length));
    if (key.Kind != KeyKind::None) {
        keys.push_back(key);
    }
    return length;
}

std::vector<TerminalKeyDecoder::Sequence> CommonKeySequences() {
    std::vector<TerminalKeyDecoder::Sequence> sequences;
    const auto add = [&sequences](std::string_view bytes, std::uint8_t scan_code) {
        std::string sequence(1, kEscape);
        sequence += bytes;
        sequences.push_back({std::move(sequence), Extended(scan_code)});
    };
    const std::pair<char, std::uint8_t> cursor_keys[] = {{'A', kUp},    {'B', kDown}, {'C', kRight},
                                                         {'D', kLeft},  {'H', kHome}, {'F', kEnd},
                                                         {'E', kCentre}};
    for (const auto& [final_byte, scan_code] : cursor_keys) {
        add(std::string("[") + final_byte, scan_code);
        add(std::string("O") + final_byte, scan_code);
    }
    // Terminals differ, so 1 and 7 both mean Home, and 4 and 8 both mean End. Their numbering
    // skips 16 and 22: 15 is F5 and 17 is F6, 21 is F10 and 23 is F11.
    const std::pair<const char*, std::uint8_t> tilde_keys[] = {
        {"1", kHome},     {"2", kInsert},  {"3", kDelete},  {"4", kEnd},     {"5", kPageUp},
        {"6", kPageDown}, {"7", kHome},    {"8", kEnd},     {"11", kF1},     {"12", kF1 + 1},
        {"13", kF1 + 2},  {"14", kF1 + 3}, {"15", kF1 + 4}, {"17", kF1 + 5}, {"18", kF1 + 6},
        {"19", kF1 + 7},  {"20", kF1 + 8}, {"21", kF1 + 9}, {"23", kF11},    {"24", kF12}};
    for (const auto& [number, scan_code] : tilde_keys) {
        add(std::string("[") + number + "~", scan_code);
    }
    for (std::uint8_t i = 0; i < 4; ++i) {
        add(std::string("O") + static_cast<char>('P' + i), static_cast<std::uint8_t>(kF1 + i));
    }
    // These must be in the table: the second [ is itself a valid final byte, so
    // ControlSequenceLength would end the sequence after three bytes and leave the letter as a
    // typed key.
    for (std::uint8_t i = 0; i < 5; ++i) {
        add(std::string("[[") + static_cast<char>('A' + i), static_cast<std::uint8_t>(kF1 + i));
    }
    add("[Z", kBackTab);
    // Added directly because the lambda makes extended keys only, and this one is a character.
    sequences.push_back(
        {"\x1bOM", DecodedKey{KeyKind::Character, control_code::kEnter}});  // keypad Enter
    return sequences;
}

}  // namespace platform
