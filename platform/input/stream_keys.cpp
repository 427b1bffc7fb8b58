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
    const bool after_carriage_return = after_carriage_return_;
    after_carriage_return_ = byte == kCarriageReturn;
    if (byte == kLineFeed) {
        return after_carriage_return ? DecodedKey{} : DecodedKey{KeyKind::Character, kEnter};
    }
    return KeyOfByte(byte);
}

}  // namespace platform
