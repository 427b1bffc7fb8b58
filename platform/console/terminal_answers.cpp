/*
 * Builds the text that questions a terminal, reads the replies out of the raw bytes that come
 * back, and matches colours to palette numbers. The reader keeps no state between calls: it scans
 * the whole input again each time, so a reply that arrives in pieces is recognised once its last
 * byte is there. The colour functions compare squared distances, and on a tie the candidate tried
 * first wins.
 */
#include "platform/console/terminal_answers.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <string>
#include <vector>

namespace platform {
namespace {

// The position in this table is the colour number that NearestStandardColour returns, so the order
// matters.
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
constexpr std::array<int, 6> kCubeLevels = {0, 95, 135, 175, 215, 255};

// Left squared, since only comparisons use it; at most 3 * 255 * 255 = 195075, which fits an int.
int Distance(TerminalRgb one, TerminalRgb other) {
    const int red = one.Red - other.Red;
    const int green = one.Green - other.Green;
    const int blue = one.Blue - other.Blue;
    return red * red + green * green + blue * blue;
}

// The steps are uneven, so each is tried instead of dividing. A level of 115 lies midway between
// 95 and 135 and gets step 1, the lower.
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

// The numbers of a control sequence's parameters, "4;480;640" -> 4, 480, 640.
std::vector<int> Parameters(std::string_view text) {
    // Expects digits and semicolons only. A missing number counts as 0, so ";5" gives 0, 5 and the
    // result is never empty.
    std::vector<int> numbers;
    int value = 0;
    for (char character : text) {
        if (character == ';') {
            numbers.push_back(value);
            value = 0;
        } else {
            value = value * 10 + (character - '0');
        }
    }
    numbers.push_back(value);
    return numbers;
}

}  // namespace

// The id 31 comes back in the graphics reply, where ReadTerminalAnswers looks for it: change both
// together.
std::string_view TerminalQuestions() {
    return "\x1b_Gi=31,s=1,v=1,a=q,t=d,f=24;AAAA\x1b\\\x1b[14t\x1b[c";
}

TerminalAnswers ReadTerminalAnswers(std::string_view bytes) {
    TerminalAnswers answers;
    if (bytes.find("\x1b_Gi=31;OK") != std::string_view::npos) {
        answers.KittyGraphics = true;
    }
    for (std::size_t start = bytes.find("\x1b["); start != std::string_view::npos;
         start = bytes.find("\x1b[", start + 2)) {
        std::size_t end = start + 2;
        const bool private_answer = end < bytes.size() && bytes[end] == '?';
        if (private_answer) {
            ++end;
        }
        const std::size_t first = end;
        while (end < bytes.size() &&
               ((bytes[end] >= '0' && bytes[end] <= '9') || bytes[end] == ';')) {
            ++end;
        }
        // Either the sequence is still cut off before its final letter, or it has no parameters;
        // both are passed over.
        if (end >= bytes.size() || end == first) {
            continue;
        }
        const std::vector<int> numbers = Parameters(bytes.substr(first, end - first));
        if (private_answer && bytes[end] == 'c') {
            answers.Complete = true;
            // The first number names the kind of terminal, not a feature, so a 4 there does not
            // count. "?62;4c" sets Sixel, "?4c" does not.
            for (std::size_t i = 1; i < numbers.size(); ++i) {
                answers.Sixel = answers.Sixel || numbers[i] == 4;
            }
        } else if (!private_answer && bytes[end] == 't' && numbers.size() == 3 && numbers[0] == 4) {
            // Height comes before width: "4;480;640t" means 640 wide and 480 high.
            answers.PixelHeight = numbers[1];
            answers.PixelWidth = numbers[2];
        }
    }
    return answers;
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
    const int average = (colour.Red + colour.Green + colour.Blue) / 3;
    // The ramp runs from 8 to 238 in steps of 10, and subtracting 3 picks the nearest: an average
    // of 100 gives step 9, level 98. The limits hold very dark and very light colours to the ends
    // of the ramp.
    const int grey_step = std::min(23, std::max(0, (average - 3) / 10));
    const auto grey_level = static_cast<std::uint8_t>(8 + 10 * grey_step);
    const TerminalRgb grey{grey_level, grey_level, grey_level};
    // Grey must be strictly nearer. For 100, 100, 100 the cube offers 95 (distance 75) and the
    // ramp 98 (distance 12), so the result is 241; pure white is exact in the cube and gives 231.
    if (Distance(colour, grey) < Distance(colour, cube)) {
        return 232 + grey_step;
    }
    return 16 + 36 * red + 6 * green + blue;
}

}  // namespace platform
