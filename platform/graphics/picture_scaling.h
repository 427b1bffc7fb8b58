#pragma once

// How the screen is laid out and scaled in a window: 4:3 as the period monitors showed every
// mode (so EGA's and CGA's tall pixels come out right), each output pixel taking the colour of
// the screen pixel under its top-left corner: crisp, with no blending. Kept apart from the window
// so it can be checked in memory.

#include <cstdint>
#include <vector>

#include "platform/graphics/framebuffer.h"

namespace platform::graphics {

struct OutputSize {
    int Width = 0;
    int Height = 0;
};

// The largest 4:3 area centred in an output of `output`'s size.
PixelRect PictureArea(OutputSize output);

// The smallest output whose 4:3 picture gives every screen pixel at least one output pixel, so
// no one-pixel line is lost: the mode's own size, made 4:3 by growing its short side.
OutputSize SmallestWholePicture(OutputSize screen);

// The window's first size on a desktop whose usable area is `usable`: the largest whole multiple
// of 640x480 within nine tenths of it, so VGA's pixels come out all the same size (and EGA's and
// CGA's as near as 4:3 allows); a smaller 4:3 size only on a desktop too small for 640x480.
OutputSize FirstWindowSize(OutputSize usable);

// Output pixels, 32 bits each, `Pitch` pixels from one row to the next.
struct PixelTarget {
    std::uint32_t* Pixels = nullptr;
    int Pitch = 0;
};

class PictureScaler {
  public:
    // A screen of `screen`'s size shown filling `area` of the output.
    PictureScaler(OutputSize screen, const PixelRect& area);

    // The output pixels that show the screen pixels in `source`; empty when none do.
    PixelRect OutputArea(const PixelRect& source) const;

    // Draws the output pixels that show the screen pixels in `source`, each colour index i as
    // `colours[i]`, and gives the output rectangle drawn.
    PixelRect Draw(const std::uint8_t* screen_pixels, const std::uint32_t* colours,
                   const PixelRect& source, const PixelTarget& target) const;

  private:
    int screen_width_ = 0;
    PixelRect area_;
    std::vector<int> source_column_;  // for each output column of the area
    std::vector<int> source_row_;     // for each output row of the area
};

}  // namespace platform::graphics
