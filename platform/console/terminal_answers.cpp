/*
 * Sorts a terminal's answers out of the bytes standard input delivers, and matches picture colours
 * to the terminal's palettes. Feed runs each byte through a state machine whose state and held
 * bytes stay in the object, so an answer cut between two reads goes on where it stopped. Bytes
 * that prove to be keys go to the caller's string in their order, with the held Esc put back
 * before them, while answers change only answers_. The colour functions keep no state and compare
 * squared distances.
 */
#include "platform/console/terminal_answers.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <string>
#include <vector>

namespace platform {
namespace {

// The index is the colour number: 1 adds red, 2 green, 4 blue and 8 brightness. Number 3 has its
// green halved, which makes it brown.
constexpr std::array<TerminalRgb, 16> kStandardColours = {{{0x00, 0x00, 0x00},
                                                           {0xAA, 0x00, 0x00},
                                                           {0x00, 0xAA, 0x00},
                                                           {0xAA, 0x55, 0x00},
                                                           {0x00, 0x00, 0xAA},
                                                           {0xAA, 0x00, 0xAA},
                                                           {0x00, 0xAA, 0xAA},
                                                           {0xAA, 0xAA, 0xAA},
                                                           {0x55, 0x55, 0x55},
                                                           {0xFF, 0x55, 0x55},
                                                           {0x55, 0xFF, 0x55},
                                                           {0xFF, 0xFF, 0x55},
                                                           {0x55, 0x55, 0xFF},
                                                           {0xFF, 0x55, 0xFF},
                                                           {0x55, 0xFF, 0xFF},
                                                           {0xFF, 0xFF, 0xFF}}};
// The first step is wider than the others, so the nearest level is searched for, not divided out.
constexpr std::array<int, 6> kCubeLevels = {0, 95, 135, 175, 215, 255};

// Squared, as the results are only compared; the largest, 3 * 255 * 255, fits an int.
int Distance(TerminalRgb one, TerminalRgb other) {
    const int red = one.Red - other.Red;
    const int green = one.Green - other.Green;
    const int blue = one.Blue - other.Blue;
    return red * red + green * green + blue * blue;
}

// A tie keeps the lower step: 115 is 20 from both 95 and 135 and gives step 1.
int NearestCubeStep(int level) {
    int best = 0;
    for (int step = 1; step < 6; ++step) {
        if (std::abs(kCubeLevels[static_cast<std::size_t>(step)] - level) <
            std::abs(kCubeLevels[static_cast<std::size_t>(best)] - level)) {
            best = step;
        }
    }
    return best;
}

// The numbers of a control sequence's parameters, "4;480;640" -> 4, 480, 640; none when it holds
// anything but digits and semicolons, or a number past kLargestAnswerNumber.
std::vector<int> Parameters(std::string_view text) {
    std::vector<int> numbers;
    int value = 0;
    for (char character : text) {
        if (character == ';') {
            numbers.push_back(value);
            value = 0;
        } else if (character >= '0' && character <= '9') {
            value = value * 10 + (character - '0');
            // Checked after each digit, so value never grows past 65535 * 10 + 9 and cannot
            // overflow.
            if (value > kLargestAnswerNumber) {
                return {};
            }
        } else {
            return {};
        }
    }
    // The last number has no semicolon after it. Empty text therefore gives a single 0, and an
    // empty result always means refused text.
    numbers.push_back(value);
    return numbers;
}

constexpr char kEscape = '\x1b';

bool ControlFinal(char byte) {
    return byte >= 0x40 && byte <= 0x7E;
}

// Parameter and intermediate bytes, which a control sequence holds before its final byte.
bool ControlMiddle(char byte) {
    return byte >= 0x20 && byte <= 0x3F;
}

}  // namespace

// The number 31 comes back in the kitty answer, where TakeCommand looks for it, so the two must
// change together.
std::string_view TerminalQuestions() {
    return "\x1b_Gi=31,s=1,v=1,a=q,t=d,f=24;AAAA\x1b\\\x1b[14t\x1b[c";
}

void TerminalReplies::Feed(std::string_view bytes, std::string& keys) {
    for (char byte : bytes) {
        Take(byte, keys);
    }
}

void TerminalReplies::GiveUpEscape(std::string& keys) {
    if (state_ == State::Escape) {
        keys += kEscape;
        state_ = State::Keys;
    }
}

// Unlike a lone Esc, the bytes held here are dropped and never reach the keys.
void TerminalReplies::GiveUpAnswer() {
    if (InsideAnswer()) {
        state_ = State::Keys;
        held_.clear();
        too_long_ = false;
    }
}

void TerminalReplies::Take(char byte, std::string& keys) {
    switch (state_) {
        case State::Keys:
            if (byte == kEscape) {
                state_ = State::Escape;
            } else {
                keys += byte;
            }
            return;
        case State::Escape:
            // Cleared on the way into a sequence, so nothing left by the one before can mix with
            // it.
            held_.clear();
            too_long_ = false;
            if (byte == '[') {
                state_ = State::Control;
            } else if (byte == '_') {
                state_ = State::Command;
            } else {
                keys += kEscape;
                state_ = State::Keys;
                // Taken anew, as the byte may be another Esc: of Esc Esc [ the first is a key and
                // the second opens a sequence.
                Take(byte, keys);
            }
            return;
        case State::Control:
            TakeControl(byte, keys);
            return;
        case State::Command:
        case State::CommandEscape:
            TakeCommand(byte, keys);
            return;
    }
}

void TerminalReplies::TakeControl(char byte, std::string& keys) {
    if (ControlMiddle(byte)) {
        if (held_.size() < kLongestAnswer) {
            held_ += byte;
        } else {
            // Further bytes are still consumed up to the final one, or the tail would be read as
            // typed keys.
            too_long_ = true;
        }
        return;
    }
    state_ = State::Keys;
    if (ControlFinal(byte) && (byte == 'c' || byte == 't')) {
        EndControl(byte);
        return;
    }
    if (too_long_) {
        return;  // no key is that long: dropped whole
    }
    // A key's sequence (an arrow's, a function key's), or broken off by a byte that no sequence
    // holds: the key decoder has it as it came.
    keys += kEscape;
    keys += '[';
    keys += held_;
    if (ControlFinal(byte)) {
        keys += byte;
    } else {
        // The state is already Keys, so an Esc that broke the sequence off can begin an answer
        // itself.
        Take(byte, keys);
    }
}

void TerminalReplies::EndControl(char final_byte) {
    if (too_long_) {
        return;
    }
    // Parameters refuses a question mark, so it is cut off first: "?62;4" is read as 62, 4.
    const bool private_answer = !held_.empty() && held_.front() == '?';
    const std::vector<int> numbers =
        Parameters(std::string_view(held_).substr(private_answer ? 1 : 0));
    if (private_answer && final_byte == 'c') {
        answers_.Complete = true;
        // The first number tells the terminal's class, not an attribute, so a 4 counts only after
        // it. The empty check keeps the search from starting past the end.
        answers_.Sixel = std::find(numbers.begin() + (numbers.empty() ? 0 : 1), numbers.end(), 4) !=
                         numbers.end();
    } else if (!private_answer && final_byte == 't' && numbers.size() == 3 && numbers[0] == 4 &&
               numbers[1] > 0 && numbers[2] > 0) {
        // Height comes before width: "4;480;640" is 640 wide and 480 high.
        answers_.PixelHeight = numbers[1];
        answers_.PixelWidth = numbers[2];
    }
}

void TerminalReplies::TakeCommand(char byte, std::string& keys) {
    // The kitty protocol's answers begin with G; Alt and _ send the same Esc and _ before a key.
    if (state_ == State::Command && held_.empty() && byte != 'G') {
        keys += kEscape;
        keys += '_';
        state_ = State::Keys;
        Take(byte, keys);
        return;
    }
    // The end mark is two bytes, Esc and a backslash, which may come in separate reads, hence a
    // state of its own.
    if (state_ == State::CommandEscape) {
        if (byte == '\\') {
            state_ = State::Keys;
            if (!too_long_ && held_.starts_with("Gi=31;OK")) {
                answers_.KittyGraphics = true;
            }
        } else {
            // An Esc inside breaks the command off and begins anew.
            state_ = State::Escape;
            // The Esc is already consumed, so this byte is judged as the one after it: a [ here
            // opens a control sequence.
            Take(byte, keys);
        }
        return;
    }
    if (byte == kEscape) {
        state_ = State::CommandEscape;
    } else if (held_.size() < kLongestAnswer) {
        held_ += byte;
    } else {
        too_long_ = true;
    }
}

int NearestStandardColour(TerminalRgb colour) {
    int best = 0;
    for (int i = 1; i < 16; ++i) {
        if (Distance(colour, kStandardColours[static_cast<std::size_t>(i)]) <
            Distance(colour, kStandardColours[static_cast<std::size_t>(best)])) {
            best = i;
        }
    }
    return best;
}

int NearestIndexedColour(TerminalRgb colour) {
    const int red = NearestCubeStep(colour.Red);
    const int green = NearestCubeStep(colour.Green);
    const int blue = NearestCubeStep(colour.Blue);
    const TerminalRgb cube{static_cast<std::uint8_t>(kCubeLevels[static_cast<std::size_t>(red)]),
                           static_cast<std::uint8_t>(kCubeLevels[static_cast<std::size_t>(green)]),
                           static_cast<std::uint8_t>(kCubeLevels[static_cast<std::size_t>(blue)])};
    // The ramp runs from 8 to 238 in steps of 10. Subtracting 3 rounds to the nearest: 12 gives
    // step 0 (level 8), 128 gives step 12 (level 128), and 255 is held at step 23.
    const int average = (colour.Red + colour.Green + colour.Blue) / 3;
    const int grey_step = std::min(23, std::max(0, (average - 3) / 10));
    const auto grey_level = static_cast<std::uint8_t>(8 + 10 * grey_step);
    const TerminalRgb grey{grey_level, grey_level, grey_level};
    // On a tie the cube wins. For 128, 128, 128 the cube offers only 135, so the exact grey is
    // taken, number 244.
    if (Distance(colour, grey) < Distance(colour, cube)) {
        return 232 + grey_step;
    }
    // Red counts in 36s, green in 6s and blue in ones: pure red is step 5, 0, 0 and so 196.
    return 16 + 36 * red + 6 * green + blue;
}

}  // namespace platform
