#pragma once

// The screen as a sixel picture, encoded by libchafa, which is opened only when the first picture
// is drawn (kitty_picture.h draws it for the kitty graphics protocol).

#include <cstdint>
#include <string>
#include <vector>

#include "platform/graphics/display.h"
#include "platform/graphics/picture_scaling.h"
#include "platform/graphics/terminal_cells.h"

namespace platform::graphics {

enum class PictureProtocol { Sixel, Kitty };

// The rows `top`..`top + rows - 1` of the screen scaled to `picture`, in RGBA: each pixel the
// most frequent ink colour of the screen's pixels under it, so every one-pixel line survives in
// its own colour, the background only where there is no ink.
std::vector<std::uint8_t> ScaledBand(const ScreenImage& screen, OutputSize picture, int top,
                                     int rows);

// Whether libchafa could be opened (once; a missing library means cells instead of sixels).
bool PicturesAvailable();

// The rows `first_row`..`last_row` of `area`, counted in the area, as a sixel picture of the
// screen's pixels scaled to the area's cells of `cell_width` by `cell_height` pixels, to be placed
// at the band's top left; empty when the picture cannot be made.
std::string PictureBand(const ScreenImage& screen, const CellArea& area, int first_row,
                        int last_row, int cell_width, int cell_height);

}  // namespace platform::graphics
