#include "platform/graphics/screenshot.h"

#include <png.h>

#include <cstdio>
#include <memory>
#include <vector>

namespace platform::graphics {
namespace {

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

// libpng reports failure by jumping back here; nothing with a destructor lives in between.
bool WritePng(std::FILE* file, const ScreenImage& screen, std::vector<png_byte>& rows) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (png == nullptr) {
        return false;
    }
    png_infop info = png_create_info_struct(png);
    if (info == nullptr || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    const int width = screen.Pixels->Width();
    const int height = screen.Pixels->Height();
    png_init_io(png, file);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
                 PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    const std::size_t stride = static_cast<std::size_t>(width) * 3;
    for (int y = 0; y < height; ++y) {
        png_write_row(png, rows.data() + static_cast<std::size_t>(y) * stride);
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

}  // namespace

bool SaveScreenshot(const std::string& path, const ScreenImage& screen) {
    const std::uint8_t* pixels = screen.Pixels->Pixels();
    const std::size_t count = static_cast<std::size_t>(screen.Pixels->Width()) *
                              static_cast<std::size_t>(screen.Pixels->Height());
    std::vector<png_byte> rows(count * 3);
    for (std::size_t i = 0; i < count; ++i) {
        const RgbColour& colour = screen.Mode->Palette[pixels[i]];
        rows[3 * i] = colour.Red;
        rows[3 * i + 1] = colour.Green;
        rows[3 * i + 2] = colour.Blue;
    }
    const std::string temporary = path + ".tmp";
    bool written = false;
    {
        std::unique_ptr<std::FILE, FileCloser> file(std::fopen(temporary.c_str(), "wb"));
        if (!file) {
            return false;
        }
        written = WritePng(file.get(), screen, rows) && std::fflush(file.get()) == 0;
        written = std::fclose(file.release()) == 0 && written;
    }
    if (!written || std::rename(temporary.c_str(), path.c_str()) != 0) {
        std::remove(temporary.c_str());
        return false;
    }
    return true;
}

}  // namespace platform::graphics
