/*
 * Turns single bytes into keys. KeyOfByte is the mapping without memory; the stream decoder adds
 * what depends on earlier bytes, namely whether the last one was CR and which bytes of an
 * unfinished UTF-8 character are waiting.
 */
#include "platform/console/control_codes.h"
#include "platform/input/key_decoding.h"

namespace platform {

using namespace control_code;

DecodedKey KeyOfByte(std::uint8_t byte) {
    switch (byte) {
        case kDelete:
            return DecodedKey{KeyKind::Character, kBackspace};
        case kCtrlBackslash:
            return DecodedKey{KeyKind::Break, kCtrlC};
        default:
            return DecodedKey{KeyKind::Character, byte};
    }
}

DecodedKey StreamKeyDecoder::Decode(std::uint8_t byte) {
    // While a character is unfinished, an ASCII byte goes this way too, so that it can break the
    // character off and then be decoded itself.
    if (utf8_ && (byte >= 0x80 || !pending_.empty())) {
        return DecodeUtf8(byte);
    }
    const bool after_carriage_return = after_carriage_return_;
    after_carriage_return_ = byte == kCarriageReturn;
    if (byte == kLineFeed) {
        // After CR the key has already been given, so the LF adds none.
        return after_carriage_return ? DecodedKey{} : DecodedKey{KeyKind::Character, kEnter};
    }
    return KeyOfByte(byte);
}

DecodedKey StreamKeyDecoder::DecodeUtf8(std::uint8_t byte) {
    const bool continues = (byte & 0xC0) == 0x80;
    if (!pending_.empty() && !continues) {
        pending_.clear();  // a broken character is dropped; this byte starts afresh
        return Decode(byte);
    }
    if (pending_.empty() && Utf8SequenceLength(byte) == 0) {
        return {};  // not the start of a character: dropped
    }
    pending_ += static_cast<char>(byte);
    // For 0xC3 0xA9 the lead announces two bytes: the first call gives None, the second the key.
    if (pending_.size() < Utf8SequenceLength(static_cast<std::uint8_t>(pending_.front()))) {
        return {};
    }
    const DecodedKey key = KeyOfUtf8(pending_);
    pending_.clear();
    return key;
}

}  // namespace platform
