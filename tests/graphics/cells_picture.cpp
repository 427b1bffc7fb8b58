// Turns a terminal's cells, as `tmux capture-pane -p -e` gives them (colour settings and UTF-8),
// into a black on white picture of the block characters drawn in one colour, so an OCR program
// can read what they say. Each cell is 8 by 16 pixels, its halves, quarters or sixths inked as
// the character shows them; the picture is cut to the ink with a white margin.
// Usage: cells_picture CAPTURE.txt COLOUR OUT.pgm
// COLOUR is the 256-colour index of the ink: 0-7 for SGR 30-37 (8-15 when bold, or 90-97), n for
// 38;5;n. Exit code 0 when some cell had ink in that colour.

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr int kCellWidth = 8;
constexpr int kCellHeight = 16;
constexpr int kMargin = 24;

// Which parts of a block character are inked, on a grid `Across` by `Down`, row by row.
struct BlockParts {
    int Across = 1;
    int Down = 1;
    unsigned Bits = 0;
};

std::optional<BlockParts> PartsOf(char32_t glyph) {
    // Quarters, as bits top left, top right, bottom left, bottom right.
    static constexpr std::array<std::pair<char32_t, unsigned>, 16> kQuarters = {{
        {U'\u2598', 0b0001},
        {U'\u259D', 0b0010},
        {U'\u2580', 0b0011},
        {U'\u2596', 0b0100},
        {U'\u258C', 0b0101},
        {U'\u259E', 0b0110},
        {U'\u259B', 0b0111},
        {U'\u2597', 0b1000},
        {U'\u259A', 0b1001},
        {U'\u2590', 0b1010},
        {U'\u259C', 0b1011},
        {U'\u2584', 0b1100},
        {U'\u2599', 0b1101},
        {U'\u259F', 0b1110},
        {U'\u2588', 0b1111},
        {U' ', 0},
    }};
    for (const auto& [character, bits] : kQuarters) {
        if (glyph == character) {
            return BlockParts{2, 2, bits};
        }
    }
    // Sextants are numbered in binary from U+1FB00, leaving out the four that are older
    // characters (none, the left and right halves, all).
    if (glyph >= 0x1FB00 && glyph <= 0x1FB3B) {
        unsigned bits = glyph - 0x1FB00 + 1;
        if (bits >= 0b010101) {
            ++bits;
        }
        if (bits >= 0b101010) {
            ++bits;
        }
        return BlockParts{2, 3, bits};
    }
    return std::nullopt;
}

// The next character of a UTF-8 line from `at`, which moves past it.
char32_t NextCharacter(const std::string& line, std::size_t& at) {
    const auto first = static_cast<unsigned char>(line[at++]);
    int more = first >= 0xF0 ? 3 : first >= 0xE0 ? 2 : first >= 0xC0 ? 1 : 0;
    char32_t character = more == 0 ? first : first & (0x3FU >> more);
    for (; more > 0 && at < line.size(); --more) {
        character = (character << 6) | (static_cast<unsigned char>(line[at++]) & 0x3F);
    }
    return character;
}

// The ink colour after one SGR sequence's parameters.
struct Colour {
    int Base = -1;  // 0-7 from 30-37, or a 256-colour index from 38;5;n
    bool Bold = false;
    bool Indexed = false;
    int Index() const { return Indexed || Base < 0 ? Base : Base + (Bold ? 8 : 0); }
};

void ApplySgr(const std::string& parameters, Colour& colour) {
    std::vector<int> numbers;
    std::stringstream stream(parameters);
    std::string number;
    while (std::getline(stream, number, ';')) {
        numbers.push_back(number.empty() ? 0 : std::stoi(number));
    }
    if (numbers.empty()) {
        numbers.push_back(0);
    }
    for (std::size_t i = 0; i < numbers.size(); ++i) {
        const int n = numbers[i];
        if (n == 0) {
            colour = {};
        } else if (n == 1) {
            colour.Bold = true;
        } else if (n == 22) {
            colour.Bold = false;
        } else if (n >= 30 && n <= 37) {
            colour.Base = n - 30;
            colour.Indexed = false;
        } else if (n >= 90 && n <= 97) {
            colour.Base = n - 90 + 8;
            colour.Indexed = true;
        } else if (n == 39) {
            colour.Base = -1;
        } else if (n == 38 && i + 2 < numbers.size() && numbers[i + 1] == 5) {
            colour.Base = numbers[i + 2];
            colour.Indexed = true;
            i += 2;
        } else if ((n == 48 || n == 38) && i + 1 < numbers.size()) {
            i += numbers[i + 1] == 5 ? 2U : numbers[i + 1] == 2 ? 4U : 0U;
        }
    }
}

std::size_t IndexOf(int x, int y, int width) {
    return static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
           static_cast<std::size_t>(x);
}

struct Ink {
    int Width = 0;
    int Height = 0;
    std::vector<std::uint8_t> Pixels;  // 1 inked
    void Set(int x, int y) {
        if (x >= Width || y >= Height) {
            const int width = std::max(Width, x + 1);
            const int height = std::max(Height, y + 1);
            std::vector<std::uint8_t> grown(IndexOf(0, height, width));
            for (int row = 0; row < Height; ++row) {
                std::copy_n(Pixels.begin() + static_cast<std::ptrdiff_t>(IndexOf(0, row, Width)),
                            Width,
                            grown.begin() + static_cast<std::ptrdiff_t>(IndexOf(0, row, width)));
            }
            Pixels.swap(grown);
            Width = width;
            Height = height;
        }
        Pixels[IndexOf(x, y, Width)] = 1;
    }
};

void InkCell(const BlockParts& parts, int row, int column, Ink& ink) {
    for (int down = 0; down < parts.Down; ++down) {
        for (int across = 0; across < parts.Across; ++across) {
            if ((parts.Bits & (1U << (down * parts.Across + across))) == 0) {
                continue;
            }
            const int left = column * kCellWidth + across * kCellWidth / parts.Across;
            const int top = row * kCellHeight + down * kCellHeight / parts.Down;
            for (int y = top; y < row * kCellHeight + (down + 1) * kCellHeight / parts.Down; ++y) {
                for (int x = left;
                     x < column * kCellWidth + (across + 1) * kCellWidth / parts.Across; ++x) {
                    ink.Set(x, y);
                }
            }
        }
    }
}

bool WritePicture(const Ink& ink, const char* path) {
    int left = ink.Width;
    int top = ink.Height;
    int right = -1;
    int bottom = -1;
    for (int y = 0; y < ink.Height; ++y) {
        for (int x = 0; x < ink.Width; ++x) {
            if (ink.Pixels[IndexOf(x, y, ink.Width)] != 0) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
        }
    }
    if (right < 0) {
        return false;
    }
    const int width = right - left + 1 + 2 * kMargin;
    const int height = bottom - top + 1 + 2 * kMargin;
    std::ofstream out(path, std::ios::binary);
    out << "P5\n" << width << " " << height << "\n255\n";
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const int from_x = x - kMargin + left;
            const int from_y = y - kMargin + top;
            const bool inked = from_x >= left && from_x <= right && from_y >= top &&
                               from_y <= bottom &&
                               ink.Pixels[IndexOf(from_x, from_y, ink.Width)] != 0;
            out.put(static_cast<char>(inked ? 0 : 255));
        }
    }
    return static_cast<bool>(out);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: cells_picture CAPTURE.txt COLOUR OUT.pgm\n");
        return 2;
    }
    const int wanted = std::stoi(argv[2]);
    std::ifstream capture(argv[1], std::ios::binary);
    Ink ink;
    std::string line;
    for (int row = 0; std::getline(capture, line); ++row) {
        Colour colour;
        int column = 0;
        for (std::size_t at = 0; at < line.size();) {
            if (line[at] == '\x1b' && at + 1 < line.size() && line[at + 1] == '[') {
                const std::size_t end = line.find_first_of("ABCDEFGHJKSTfmnsu", at + 2);
                if (end == std::string::npos) {
                    break;
                }
                if (line[end] == 'm') {
                    ApplySgr(line.substr(at + 2, end - at - 2), colour);
                }
                at = end + 1;
                continue;
            }
            const char32_t character = NextCharacter(line, at);
            if (const std::optional<BlockParts> parts = PartsOf(character);
                parts && colour.Index() == wanted) {
                InkCell(*parts, row, column, ink);
            }
            ++column;
        }
    }
    return WritePicture(ink, argv[3]) ? 0 : 1;
}
