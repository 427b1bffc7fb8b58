#include "platform/graphics/screenshot.h"

#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <memory>
#include <optional>
#include <vector>

#include "platform/libraries/library_calls.h"

namespace platform::graphics {
namespace {

// libpng is opened when the first screenshot is written, not linked: linked, it and zlib would be
// loaded at every start of the clock, a share of the time to its first picture, for a picture
// most runs never take. The file is the one of the headers the program was built with.
static_assert(PNG_LIBPNG_VER_DLLNUM == 16 && PNG_LIBPNG_VER_SONUM == 16);
constexpr const char* kPngLibrary = "libpng16.so.16";

struct PngCalls {
    decltype(&png_create_write_struct) CreateWriteStruct = nullptr;
    decltype(&png_create_info_struct) CreateInfoStruct = nullptr;
    decltype(&png_destroy_write_struct) DestroyWriteStruct = nullptr;
    decltype(&png_set_longjmp_fn) SetLongjmpFn = nullptr;
    decltype(&png_init_io) InitIo = nullptr;
    decltype(&png_set_IHDR) SetIhdr = nullptr;
    decltype(&png_write_info) WriteInfo = nullptr;
    decltype(&png_write_row) WriteRow = nullptr;
    decltype(&png_write_end) WriteEnd = nullptr;
};

bool FindCalls(void* library, PngCalls& calls) {
    return FindCall(library, "png_create_write_struct", calls.CreateWriteStruct) &&
           FindCall(library, "png_create_info_struct", calls.CreateInfoStruct) &&
           FindCall(library, "png_destroy_write_struct", calls.DestroyWriteStruct) &&
           FindCall(library, "png_set_longjmp_fn", calls.SetLongjmpFn) &&
           FindCall(library, "png_init_io", calls.InitIo) &&
           FindCall(library, "png_set_IHDR", calls.SetIhdr) &&
           FindCall(library, "png_write_info", calls.WriteInfo) &&
           FindCall(library, "png_write_row", calls.WriteRow) &&
           FindCall(library, "png_write_end", calls.WriteEnd);
}

// Opened once; none when the library is missing.
const PngCalls* Png() {
    static const std::optional<PngCalls> calls = OpenLibrary(kPngLibrary, FindCalls);
    return calls ? &*calls : nullptr;
}

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

// libpng reports failure by jumping back here; nothing with a destructor lives in between.
bool WritePng(const PngCalls& png_calls, std::FILE* file, const ScreenImage& screen,
              std::vector<png_byte>& rows) {
    png_structp png = png_calls.CreateWriteStruct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (png == nullptr) {
        return false;
    }
    png_infop info = png_calls.CreateInfoStruct(png);
    // What png_jmpbuf does through the linked library.
    if (info == nullptr ||
        setjmp(*png_calls.SetLongjmpFn(png, std::longjmp, sizeof(std::jmp_buf)))) {
        png_calls.DestroyWriteStruct(&png, &info);
        return false;
    }
    const int width = screen.Pixels->Width();
    const int height = screen.Pixels->Height();
    png_calls.InitIo(png, file);
    png_calls.SetIhdr(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height),
                      8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                      PNG_FILTER_TYPE_DEFAULT);
    png_calls.WriteInfo(png, info);
    const std::size_t stride = static_cast<std::size_t>(width) * 3;
    for (int y = 0; y < height; ++y) {
        png_calls.WriteRow(png, rows.data() + static_cast<std::size_t>(y) * stride);
    }
    png_calls.WriteEnd(png, nullptr);
    png_calls.DestroyWriteStruct(&png, &info);
    return true;
}

}  // namespace

bool SaveScreenshot(const std::string& path, const ScreenImage& screen) {
    const PngCalls* png_calls = Png();
    if (png_calls == nullptr) {
        return false;
    }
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
        written = WritePng(*png_calls, file.get(), screen, rows) && std::fflush(file.get()) == 0;
        written = std::fclose(file.release()) == 0 && written;
    }
    if (!written || std::rename(temporary.c_str(), path.c_str()) != 0) {
        std::remove(temporary.c_str());
        return false;
    }
    return true;
}

}  // namespace platform::graphics
