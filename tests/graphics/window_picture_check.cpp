// Compares a window's pixels, as `xwd` read them back from the X server, with the screen the
// program saved as a PNG, scaled as the window must show it: the largest centred 4:3 area, each
// window pixel the colour of the screen pixel that holds its top-left corner, black around it.
// Usage: window_picture_check WINDOW.xwd SCREEN.png
// Exit code 0 when every pixel is right; else 1, with the count and the first wrong pixels.

#include <png.h>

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

}  // namespace

int main(int argc, char** argv) {
    Picture window;
    Picture screen;
    if (argc != 3 || !ReadXwd(argv[1], window) || !ReadPng(argv[2], screen)) {
        std::fprintf(stderr, "usage: window_picture_check WINDOW.xwd SCREEN.png (both readable)\n");
        return 2;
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
