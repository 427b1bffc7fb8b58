// Compares a window's pixels, as `xwd` read them back from the X server, with the screen the
// program saved as a PNG, scaled as the window must show it: the largest centred 4:3 area, each
// window pixel the colour of the screen pixel that holds its top-left corner, black around it.
// Usage: window_picture_check [--rows FROM TO] WINDOW.xwd SCREEN.png
// Exit code 0 when every pixel is right; else 1, with the count and the first wrong pixels. With
// --rows, only the pixels that show the screen's rows FROM to TO are compared (the rest of a
// screen whose time moves). The read-back may be a binary PPM too (QEMU's screendump).
//
// A terminal's window instead:
//   window_picture_check --in-terminal WINDOW.xwd SCREEN.png
// The screen as a picture in the terminal, wherever its frame (the screen's edge) lies: each
// pixel a colour that the screen's pixels under it have, give or take the step to the nearest
// colour of the terminal's 256. Exit code 0 when at most one in 1000 is not.
//   window_picture_check --colour WINDOW.xwd RRGGBB FROM TO
// Exit code 0 when at least 100 pixels between FROM and TO per cent of the window's height have
// exactly that colour (the callsign's and the time's cells, say).

#include <png.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

struct Picture {
    int Width = 0;
    int Height = 0;
    std::vector<std::uint32_t> Pixels;  // 0xRRGGBB, rows top to bottom
    std::uint32_t At(int x, int y) const {
        return Pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(Width) +
                      static_cast<std::size_t>(x)];
    }
};

std::uint32_t BigEndian32(const std::vector<unsigned char>& bytes, std::size_t at) {
    return (std::uint32_t{bytes[at]} << 24) | (std::uint32_t{bytes[at + 1]} << 16) |
           (std::uint32_t{bytes[at + 2]} << 8) | bytes[at + 3];
}

int LowestBit(std::uint32_t mask) {
    int shift = 0;
    while (mask != 0 && (mask & 1U) == 0) {
        mask >>= 1;
        ++shift;
    }
    return shift;
}

// A true-colour dump of 32 bits a pixel, as xwd writes one of a 24-bit display.
bool ReadXwd(const std::string& path, Picture& picture) {
    std::ifstream file(path, std::ios::binary);
    const std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(file)),
                                           std::istreambuf_iterator<char>());
    if (bytes.size() < 100) {
        return false;
    }
    const auto field = [&bytes](int index) { return BigEndian32(bytes, 4 * std::size_t(index)); };
    const std::uint32_t header_size = field(0);
    const std::uint32_t width = field(4);
    const std::uint32_t height = field(5);
    const bool most_significant_first = field(7) == 1;
    const std::uint32_t bits_per_pixel = field(11);
    const std::uint32_t bytes_per_line = field(12);
    const std::uint32_t masks[3] = {field(14), field(15), field(16)};
    const std::uint32_t colours = field(19);
    if (bits_per_pixel != 32) {
        std::fprintf(stderr, "%s: %u bits a pixel, not 32\n", path.c_str(), bits_per_pixel);
        return false;
    }
    const std::size_t start = header_size + 12 * std::size_t{colours};
    if (bytes.size() < start + std::size_t{bytes_per_line} * height) {
        return false;
    }
    picture.Width = static_cast<int>(width);
    picture.Height = static_cast<int>(height);
    picture.Pixels.clear();
    for (std::uint32_t y = 0; y < height; ++y) {
        for (std::uint32_t x = 0; x < width; ++x) {
            const std::size_t at = start + std::size_t{y} * bytes_per_line + 4 * std::size_t{x};
            std::uint32_t value = 0;
            for (int i = 0; i < 4; ++i) {
                const std::uint32_t byte = bytes[at + static_cast<std::size_t>(i)];
                value |= most_significant_first ? byte << (24 - 8 * i) : byte << (8 * i);
            }
            std::uint32_t rgb = 0;
            for (const std::uint32_t mask : masks) {
                rgb = (rgb << 8) | ((value & mask) >> LowestBit(mask));
            }
            picture.Pixels.push_back(rgb);
        }
    }
    return true;
}

// A binary PPM of 8 bits a channel, as QEMU's screendump writes one.
bool ReadPpm(const std::string& path, Picture& picture) {
    std::ifstream file(path, std::ios::binary);
    std::string magic;
    int width = 0;
    int height = 0;
    int most = 0;
    if (!(file >> magic >> width >> height >> most) || magic != "P6" || most != 255 || width <= 0 ||
        height <= 0) {
        return false;
    }
    file.get();
    const auto count = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    std::vector<unsigned char> bytes(3 * count);
    if (!file.read(reinterpret_cast<char*>(bytes.data()),
                   static_cast<std::streamsize>(bytes.size()))) {
        return false;
    }
    picture.Width = width;
    picture.Height = height;
    picture.Pixels.clear();
    for (std::size_t i = 0; i < bytes.size(); i += 3) {
        picture.Pixels.push_back((std::uint32_t{bytes[i]} << 16) |
                                 (std::uint32_t{bytes[i + 1]} << 8) | bytes[i + 2]);
    }
    return true;
}

bool ReadBack(const std::string& path, Picture& picture) {
    std::ifstream file(path, std::ios::binary);
    char first = 0;
    file.get(first);
    return first == 'P' ? ReadPpm(path, picture) : ReadXwd(path, picture);
}

bool ReadPng(const std::string& path, Picture& picture) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (png_image_begin_read_from_file(&image, path.c_str()) == 0) {
        return false;
    }
    image.format = PNG_FORMAT_RGB;
    std::vector<png_byte> bytes(PNG_IMAGE_SIZE(image));
    if (png_image_finish_read(&image, nullptr, bytes.data(), 0, nullptr) == 0) {
        return false;
    }
    picture.Width = static_cast<int>(image.width);
    picture.Height = static_cast<int>(image.height);
    for (std::size_t i = 0; i + 2 < bytes.size(); i += 3) {
        picture.Pixels.push_back((std::uint32_t{bytes[i]} << 16) |
                                 (std::uint32_t{bytes[i + 1]} << 8) | bytes[i + 2]);
    }
    return true;
}

// Where the pixels of `colour` lie; Width 0 when none does.
struct Bounds {
    int Left = 0;
    int Top = 0;
    int Width = 0;
    int Height = 0;
};

// The screen's colour `shown` stands for, or 1 (no colour of the screen's) when none is near.
constexpr std::uint32_t kNoColour = 1;
constexpr int kNear = 12;

std::uint32_t ScreenColourOf(std::uint32_t shown, const std::vector<std::uint32_t>& palette) {
    for (const std::uint32_t colour : palette) {
        bool near = true;
        for (int shift = 0; shift <= 16; shift += 8) {
            const int difference = static_cast<int>((shown >> shift) & 0xFF) -
                                   static_cast<int>((colour >> shift) & 0xFF);
            near = near && difference <= kNear && difference >= -kNear;
        }
        if (near) {
            return colour;
        }
    }
    return kNoColour;
}

Bounds BoundsOf(const Picture& picture, std::uint32_t colour) {
    int left = picture.Width;
    int top = picture.Height;
    int right = -1;
    int bottom = -1;
    for (int y = 0; y < picture.Height; ++y) {
        for (int x = 0; x < picture.Width; ++x) {
            if (picture.At(x, y) == colour) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
        }
    }
    return right < 0 ? Bounds{} : Bounds{left, top, right - left + 1, bottom - top + 1};
}

// Whether a pixel of the screen between the corners has `colour`.
bool Under(const Picture& screen, int left, int top, int right, int bottom, std::uint32_t colour) {
    for (int y = top; y <= bottom; ++y) {
        for (int x = left; x <= right; ++x) {
            if (screen.At(x, y) == colour) {
                return true;
            }
        }
    }
    return false;
}

int CheckTerminalPicture(const Picture& read_back, const Picture& screen) {
    std::vector<std::uint32_t> palette;
    for (const std::uint32_t colour : screen.Pixels) {
        if (std::find(palette.begin(), palette.end(), colour) == palette.end()) {
            palette.push_back(colour);
        }
    }
    Picture window = read_back;
    for (std::uint32_t& colour : window.Pixels) {
        colour = ScreenColourOf(colour, palette);
    }
    const Bounds picture = BoundsOf(window, screen.At(0, 0));
    if (picture.Width == 0) {
        std::fprintf(stderr, "no pixel has the colour of the screen's edge, %06x\n",
                     screen.At(0, 0));
        return 1;
    }
    long wrong = 0;
    for (int y = 0; y < picture.Height; ++y) {
        const int top = y * screen.Height / picture.Height;
        const int bottom = std::max(top, (y + 1) * screen.Height / picture.Height - 1);
        for (int x = 0; x < picture.Width; ++x) {
            const int left = x * screen.Width / picture.Width;
            const int right = std::max(left, (x + 1) * screen.Width / picture.Width - 1);
            const std::uint32_t shown = window.At(picture.Left + x, picture.Top + y);
            if (!Under(screen, left, top, right, bottom, shown) && ++wrong <= 5) {
                std::fprintf(stderr, "pixel %d,%d of the picture is %06x\n", x, y, shown);
            }
        }
    }
    const long all = long{picture.Width} * picture.Height;
    std::fprintf(stderr, "%ld of the picture's %dx%d pixels are no colour under them\n", wrong,
                 picture.Width, picture.Height);
    return wrong * 1000 <= all ? 0 : 1;
}

int CheckColour(const Picture& window, std::uint32_t colour, int from, int to) {
    long found = 0;
    for (int y = window.Height * from / 100; y < window.Height * to / 100; ++y) {
        for (int x = 0; x < window.Width; ++x) {
            found += window.At(x, y) == colour ? 1 : 0;
        }
    }
    std::fprintf(stderr, "%ld pixels of %06x\n", found, colour);
    return found >= 100 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    Picture window;
    Picture screen;
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "--in-terminal" && argc == 4 && ReadXwd(argv[2], window) &&
        ReadPng(argv[3], screen)) {
        return CheckTerminalPicture(window, screen);
    }
    if (mode == "--colour" && argc == 6 && ReadXwd(argv[2], window)) {
        return CheckColour(window, static_cast<std::uint32_t>(std::stoul(argv[3], nullptr, 16)),
                           std::stoi(argv[4]), std::stoi(argv[5]));
    }
    int first_row = 0;
    int last_row = -1;
    if (mode == "--rows" && argc == 6) {
        first_row = std::stoi(argv[2]);
        last_row = std::stoi(argv[3]);
        argv += 3;
        argc -= 3;
    }
    if (argc != 3 || !ReadBack(argv[1], window) || !ReadPng(argv[2], screen)) {
        std::fprintf(stderr,
                     "usage: window_picture_check [--rows FROM TO] WINDOW.xwd SCREEN.png (both "
                     "readable)\n");
        return 2;
    }
    if (last_row < 0) {
        last_row = screen.Height - 1;
    }
    int area_width = window.Width;
    int area_height = window.Width * 3 / 4;
    if (area_height > window.Height) {
        area_height = window.Height;
        area_width = window.Height * 4 / 3;
    }
    const int left = (window.Width - area_width) / 2;
    const int top = (window.Height - area_height) / 2;
    long wrong = 0;
    for (int y = 0; y < window.Height; ++y) {
        for (int x = 0; x < window.Width; ++x) {
            const bool inside =
                x >= left && x < left + area_width && y >= top && y < top + area_height;
            const int screen_row = inside ? (y - top) * screen.Height / area_height : -1;
            const bool compared = last_row == screen.Height - 1 && first_row == 0
                                      ? true
                                      : screen_row >= first_row && screen_row <= last_row;
            if (!compared) {
                continue;
            }
            const std::uint32_t expected = inside
                                               ? screen.At((x - left) * screen.Width / area_width,
                                                           (y - top) * screen.Height / area_height)
                                               : 0;
            if (window.At(x, y) != expected && ++wrong <= 5) {
                std::fprintf(stderr, "pixel %d,%d is %06x, not %06x\n", x, y, window.At(x, y),
                             expected);
            }
        }
    }
    if (wrong > 0) {
        std::fprintf(stderr, "%ld of %dx%d pixels differ\n", wrong, window.Width, window.Height);
        return 1;
    }
    return 0;
}
