/*
 * Fits a screen of colour-index pixels into a 4:3 picture and draws parts of it at output size.
 * The free functions settle sizes: the window's first one, the smallest that loses no pixel, and
 * where the picture lies in an output. A PictureScaler works out once which screen column and row
 * lie under each output column and row, and its methods read those tables. Draw gets its output
 * rectangle from OutputArea, then looks up colours. Rectangles include their last column and row.
 */
#include "platform/graphics/picture_scaling.h"

#include <algorithm>
#include <cstddef>

namespace platform::graphics {
namespace {

constexpr int kAspectWidth = 4;
constexpr int kAspectHeight = 3;
constexpr OutputSize kBaseWindow{640, 480};

// For each of `output` pixels, the one of `source` pixels that holds its top-left corner.
std::vector<int> SourceUnder(int source, int output) {
    // A size of zero or less gives an empty table, and the loop, with its division by `output`,
    // does not run.
    std::vector<int> under(static_cast<std::size_t>(std::max(output, 0)));
    for (int i = 0; i < output; ++i) {
        // Multiplied before dividing, in 64 bits so that int cannot overflow. With 200 rows shown
        // on 480, output rows 0 to 2 give 0 and row 3 gives 600 / 480 = 1. The values never fall
        // as i grows, which the binary searches in Covering need.
        under[static_cast<std::size_t>(i)] = static_cast<int>(1LL * i * source / output);
    }
    return under;
}

// The first and last index of `under` (ascending) whose value lies in first..last, as a pair
// of offsets; first > last when none does.
void Covering(const std::vector<int>& under, int first, int last, int& from, int& to) {
    from = static_cast<int>(std::lower_bound(under.begin(), under.end(), first) - under.begin());
    // If shrinking skipped the wanted pixels, both searches stop at the same place and `to` ends
    // one below `from`.
    to = static_cast<int>(std::upper_bound(under.begin(), under.end(), last) - under.begin()) - 1;
}

}  // namespace

PixelRect PictureArea(OutputSize output) {
    int width = output.Width;
    int height = output.Width * kAspectHeight / kAspectWidth;
    // An output of 1920x1080 would need 1440 rows at full width, so the height decides: 1440x1080,
    // from column 240 to 1679.
    if (height > output.Height) {
        height = output.Height;
        width = output.Height * kAspectWidth / kAspectHeight;
    }
    const int left = (output.Width - width) / 2;
    const int top = (output.Height - height) / 2;
    return {left, top, left + width - 1, top + height - 1};
}

OutputSize SmallestWholePicture(OutputSize screen) {
    // Rounded up, so the picture is never a pixel short of the screen's rows or columns.
    const int height_for_width = (screen.Width * kAspectHeight + kAspectWidth - 1) / kAspectWidth;
    // A 640x350 screen grows to 640x480; one of 640x500 would lose rows that way, so it widens to
    // 667x500.
    if (height_for_width >= screen.Height) {
        return {screen.Width, height_for_width};
    }
    return {(screen.Height * kAspectWidth + kAspectHeight - 1) / kAspectHeight, screen.Height};
}

OutputSize FirstWindowSize(OutputSize usable) {
    if (usable.Width <= 0 || usable.Height <= 0) {
        return kBaseWindow;  // a desktop that gives no size
    }
    const OutputSize room{usable.Width * 9 / 10, usable.Height * 9 / 10};
    // A usable 1920x1080 leaves room for 1728x972, which holds two base windows each way:
    // 1280x960.
    const int times = std::min(room.Width / kBaseWindow.Width, room.Height / kBaseWindow.Height);
    if (times >= 1) {
        return {kBaseWindow.Width * times, kBaseWindow.Height * times};
    }
    const PixelRect fitting = PictureArea(room);
    return {fitting.Width(), fitting.Height()};
}

// Both tables count from the area's corner, not the output's, so their users add or subtract
// area_'s Left and Top. A new screen size or area needs a new scaler.
PictureScaler::PictureScaler(OutputSize screen, const PixelRect& area)
    : screen_width_(screen.Width),
      area_(area),
      source_column_(SourceUnder(screen.Width, area.Width())),
      source_row_(SourceUnder(screen.Height, area.Height())) {}

PixelRect PictureScaler::OutputArea(const PixelRect& source) const {
    PixelRect output;
    Covering(source_column_, source.Left, source.Right, output.Left, output.Right);
    Covering(source_row_, source.Top, source.Bottom, output.Top, output.Bottom);
    if (output.Empty()) {
        return {};
    }
    return {area_.Left + output.Left, area_.Top + output.Top, area_.Left + output.Right,
            area_.Top + output.Bottom};
}

PixelRect PictureScaler::Draw(const std::uint8_t* screen_pixels, const std::uint32_t* colours,
                              const PixelRect& source, const PixelTarget& target) const {
    const PixelRect output = OutputArea(source);
    if (output.Empty()) {
        return output;
    }
    const auto row_start = [&target](int y) {
        return target.Pixels + static_cast<std::ptrdiff_t>(y) * target.Pitch;
    };
    const std::size_t width = static_cast<std::size_t>(output.Width());
    // No screen row is -1, so the first line is built from the screen and the copy below reads
    // only lines drawn in this call.
    int previous_source_row = -1;
    for (int y = output.Top; y <= output.Bottom; ++y) {
        const int source_row = source_row_[static_cast<std::size_t>(y - area_.Top)];
        std::uint32_t* line = row_start(y) + output.Left;
        if (source_row == previous_source_row) {
            // A taller-than-one screen row: the line above is already this one.
            std::copy_n(row_start(y - 1) + output.Left, width, line);
            continue;
        }
        previous_source_row = source_row;
        const std::uint8_t* source_line =
            screen_pixels + static_cast<std::ptrdiff_t>(source_row) * screen_width_;
        // Shifted so that column[0] belongs to output.Left, as line[0] does.
        const int* column = source_column_.data() + (output.Left - area_.Left);
        for (std::size_t x = 0; x < width; ++x) {
            line[x] = colours[source_line[column[x]]];
        }
    }
    return output;
}

}  // namespace platform::graphics
