/*
 * Feeds byte strings to two key decoders and compares the keys that come out with the expected
 * console codes, one named row per case. The terminal decoder takes whole reads and appends to a
 * list of keys, so its rows can split an escape sequence or a UTF-8 character between reads and
 * end with a timeout. The stream decoder takes one byte at a time and returns a single result for
 * it. With UTF-8 on, both give characters as code page 437 codes, and the last tests check that
 * table in both directions.
 */
#include "platform/input/key_decoding.h"

#include <gtest/gtest.h>

#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "platform/input/cp437.h"
#include "tests/row_name.h"

namespace platform {

// Stands in the key's own namespace, where GoogleTest finds it by argument-dependent lookup. The
// kind's number is the index into the names, so their order must follow the enum, and a further
// kind needs a name here or the read runs past the array. The code is printed as an int because a
// std::uint8_t would come out as a character.
void PrintTo(const DecodedKey& key, std::ostream* out) {
    const char* kinds[] = {"none", "char", "ext", "break", "refused", "suspend"};
    *out << kinds[static_cast<int>(key.Kind)] << ' ' << static_cast<int>(key.Code);
}

}  // namespace platform

namespace {

using platform::DecodedKey;
using platform::KeyKind;

DecodedKey C(int code) {
    return {KeyKind::Character, static_cast<std::uint8_t>(code)};
}
// The number is a scan code, not a character: 72 is the up arrow here and the letter H in C.
DecodedKey E(int scan_code) {
    return {KeyKind::Extended, static_cast<std::uint8_t>(scan_code)};
}
// Ctrl+C also arrives with code 3, as a Character, so only the kind tells the two apart.
const DecodedKey kBreak{KeyKind::Break, 3};
const DecodedKey kRefused{KeyKind::Refused, 0};
const DecodedKey kSuspend{KeyKind::Suspend, 0};

struct TerminalCase {
    const char* Name;
    std::vector<std::string> Reads;  // bytes as separate reads arrive
    bool TimesOut;                   // no more bytes come after the last read
    std::vector<DecodedKey> Keys;
};

void PrintTo(const TerminalCase& row, std::ostream* out) {
    *out << row.Name;
}

class TerminalKeyDecoderTest : public ::testing::TestWithParam<TerminalCase> {};

TEST_P(TerminalKeyDecoderTest, GivesTheConsoleCodes) {
    const TerminalCase& c = GetParam();
    auto sequences = platform::CommonKeySequences();
    // As a terminal description would add one of its own.
    sequences.push_back({"\x1b[99z", E(82)});
    platform::TerminalKeyDecoder decoder(sequences, true);
    decoder.SetSuspendByte(0x1A);
    std::vector<DecodedKey> keys;
    for (const std::string& bytes : c.Reads) {
        decoder.Feed(bytes, keys);
    }
    // Tells the decoder that nothing follows, which is what turns a held escape byte into the
    // Escape key, code 27.
    if (c.TimesOut) {
        decoder.Timeout(keys);
    }
    EXPECT_EQ(keys, c.Keys);
    // Only rows that time out must leave nothing pending; a row such as CutShortSequenceWaits ends
    // in the middle of a sequence.
    EXPECT_FALSE(decoder.Waiting() && c.TimesOut);
}

// Some literals are broken in two because a hex escape takes in every hex digit after it: "\xc3a"
// would not be C3 followed by the letter a. The NUL row gives its length, since a string built
// from "\0" alone would be empty. In the UTF-8 rows C3 A9 is é, code 130, while E2 82 AC is the
// euro sign, which the page lacks, so it gives a refusal and the letter after it still arrives.
INSTANTIATE_TEST_SUITE_P(
    Bytes, TerminalKeyDecoderTest,
    ::testing::Values(
        TerminalCase{"Letter", {"a"}, false, {C('a')}},
        TerminalCase{"EnterIsCarriageReturn", {"\r"}, false, {C(13)}},
        TerminalCase{"DeleteIsBackspace", {"\x7f"}, false, {C(8)}},
        TerminalCase{"CtrlHIsBackspace", {"\b"}, false, {C(8)}},
        TerminalCase{"CtrlCIs3", {"\x03"}, false, {C(3)}},
        TerminalCase{"CtrlSAndCtrlQArrive", {"\x13\x11"}, false, {C(19), C(17)}},
        TerminalCase{"CtrlBackslashIsCtrlBreak", {"\x1c"}, false, {kBreak}},
        TerminalCase{"NulIsCtrlAt", {std::string(1, '\0')}, false, {E(3)}},
        TerminalCase{"UpBothCursorModes", {"\x1b[A\x1bOA"}, false, {E(72), E(72)}},
        TerminalCase{"DownLeftRight", {"\x1b[B\x1b[D\x1b[C"}, false, {E(80), E(75), E(77)}},
        TerminalCase{
            "HomeEnd", {"\x1b[H\x1b[1~\x1bOF\x1b[4~"}, false, {E(71), E(71), E(79), E(79)}},
        TerminalCase{"PageKeys", {"\x1b[5~\x1b[6~"}, false, {E(73), E(81)}},
        TerminalCase{"InsertDelete", {"\x1b[2~\x1b[3~"}, false, {E(82), E(83)}},
        TerminalCase{"F1ToF4", {"\x1bOP\x1bOS"}, false, {E(59), E(62)}},
        TerminalCase{"F5ToF10", {"\x1b[15~\x1b[21~"}, false, {E(63), E(68)}},
        TerminalCase{"F11F12", {"\x1b[23~\x1b[24~"}, false, {E(133), E(134)}},
        TerminalCase{"LinuxConsoleF1", {"\x1b[[A"}, false, {E(59)}},
        TerminalCase{"DescribedSequence", {"\x1b[99z"}, false, {E(82)}},
        TerminalCase{"UnknownSequenceIsDropped", {"\x1b[1;5Ax"}, false, {C('x')}},
        TerminalCase{"SequenceSplitAcrossReads", {"\x1b", "[", "B"}, false, {E(80)}},
        TerminalCase{"CutShortSequenceWaits", {"\x1b["}, false, {}},
        TerminalCase{"LoneEscapeWhenNothingFollows", {"\x1b"}, true, {C(27)}},
        TerminalCase{"EscapeThenLetter", {"\x1bq"}, false, {C(27), C('q')}},
        TerminalCase{"SeveralKeysInOneRead", {"ab\x1b[Ac"}, false, {C('a'), C('b'), E(72), C('c')}},
        TerminalCase{"Utf8InTheCodePage", {"\xc3\xa9\xe2\x96\x91"}, false, {C(130), C(0xB0)}},
        TerminalCase{"Utf8SplitAcrossReads", {"\xc3", "\xa9"}, false, {C(130)}},
        TerminalCase{"Utf8WithoutAPlaceIsRefused",
                     {"\xe2\x82\xac"
                      "a"},
                     false,
                     {kRefused, C('a')}},
        TerminalCase{"SuspendKeyStopsInsteadOfTyping", {"a\x1a"}, false, {C('a'), kSuspend}},
        TerminalCase{"BrokenUtf8IsDropped",
                     {"\xc3"
                      "a\xff"
                      "b"},
                     false,
                     {C('a'), C('b')}},
        TerminalCase{"CutShortUtf8IsDroppedWhenNothingFollows", {"\xe2\x96"}, true, {}}),
    RowName());

// With UTF-8 on, E9 82 would be the start of a three-byte character; here each byte is a key at
// once.
TEST(TerminalKeyDecoder, WithoutUtf8HighBytesAreCodesAsTheyStand) {
    platform::TerminalKeyDecoder decoder(platform::CommonKeySequences(), false);
    std::vector<DecodedKey> keys;
    decoder.Feed("\xe9\x82", keys);
    EXPECT_EQ(keys, (std::vector<DecodedKey>{C(0xE9), C(0x82)}));
}

struct StreamCase {
    const char* Name;
    std::string Bytes;
    std::vector<DecodedKey> Keys;
    bool Utf8 = false;
};

void PrintTo(const StreamCase& row, std::ostream* out) {
    *out << row.Name;
}

class StreamKeyDecoderTest : public ::testing::TestWithParam<StreamCase> {};

TEST_P(StreamKeyDecoderTest, GivesTheConsoleCodes) {
    platform::StreamKeyDecoder decoder(GetParam().Utf8);
    std::vector<DecodedKey> keys;
    for (char byte : GetParam().Bytes) {
        const DecodedKey key = decoder.Decode(static_cast<std::uint8_t>(byte));
        // None means that the byte completed no key, as with the first byte of a two-byte
        // character.
        if (key.Kind != KeyKind::None) {
            keys.push_back(key);
        }
    }
    EXPECT_EQ(keys, GetParam().Keys);
}

// A line feed right after a carriage return belongs to the same Enter, so CR CR LF gives two
// Enters, and so do two bare line feeds. The escape byte is simply code 27 here, with no wait for
// a sequence. Rows that leave out the last value run with UTF-8 off, so E9 stays E9, whereas C3 BC
// with it on is ü, code 0x81.
INSTANTIATE_TEST_SUITE_P(
    Bytes, StreamKeyDecoderTest,
    ::testing::Values(
        StreamCase{"LineFeedIsEnter", "ab\n", {C('a'), C('b'), C(13)}},
        StreamCase{"CrLfIsOneEnter", "a\r\nb", {C('a'), C(13), C('b')}},
        StreamCase{"TwoCarriageReturns", "\r\r\n", {C(13), C(13)}},
        StreamCase{"EmptyLines", "\n\n", {C(13), C(13)}},
        StreamCase{"DeleteIsBackspace", "\x7f", {C(8)}},
        StreamCase{"CtrlBackslashIsCtrlBreak", "\x1c", {kBreak}},
        StreamCase{"OtherBytesAsTheyStand", "\x03\x1b\xe9", {C(3), C(27), C(0xE9)}},
        StreamCase{"Utf8CharactersInTheCodePage",
                   "M\xc3\xbcnchen\xe2\x96\x91\n",
                   {C('M'), C(0x81), C('n'), C('c'), C('h'), C('e'), C('n'), C(0xB0), C(13)},
                   true},
        StreamCase{"Utf8WithoutAPlaceIsRefused", "\xe2\x82\xac!", {kRefused, C('!')}, true},
        StreamCase{"BrokenUtf8IsDropped",
                   "\xc3"
                   "a\xff\x80"
                   "b",
                   {C('a'), C('b')},
                   true}),
    RowName());

TEST(CodePage437, EveryCodeHasItsOwnPrintableGlyph) {
    std::set<char32_t> glyphs;
    for (int code = 1; code < 256; ++code) {
        const char32_t glyph = platform::Cp437ToUnicode(static_cast<std::uint8_t>(code));
        EXPECT_GE(glyph, 0x20U) << code;
        EXPECT_FALSE(glyph >= 0x7F && glyph < 0xA0) << code;
        glyphs.insert(glyph);
    }
    EXPECT_EQ(glyphs.size(), 255U);
    EXPECT_EQ(platform::Cp437ToUnicode(0), U' ');
    // Stops before 127, which shows ⌂ instead of the character with its own number.
    for (int code = 32; code < 127; ++code) {
        EXPECT_EQ(platform::Cp437ToUnicode(static_cast<std::uint8_t>(code)),
                  static_cast<char32_t>(code));
    }
}

TEST(CodePage437, HighCodesComeBackFromTheirGlyphs) {
    for (int code = 128; code < 256; ++code) {
        const auto glyph = platform::Cp437ToUnicode(static_cast<std::uint8_t>(code));
        EXPECT_EQ(platform::UnicodeToCp437(glyph), code) << code;
    }
    EXPECT_EQ(platform::UnicodeToCp437(U'€'), std::nullopt);
}

TEST(CodePage437, KnownGlyphs) {
    const std::pair<int, char32_t> known[] = {{0x03, U'♥'}, {0x81, U'ü'}, {0xB0, U'░'},
                                              {0xB3, U'│'}, {0xC9, U'╔'}, {0xDB, U'█'},
                                              {0xE1, U'ß'}, {0xF8, U'°'}, {0x7F, U'⌂'}};
    for (const auto& [code, glyph] : known) {
        EXPECT_EQ(platform::Cp437ToUnicode(static_cast<std::uint8_t>(code)), glyph) << code;
    }
}

}  // namespace
