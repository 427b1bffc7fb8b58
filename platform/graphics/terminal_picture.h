#pragma once

// The screen as a picture in a terminal that shows them (sixel, or the kitty graphics protocol),
// encoded by libchafa, which is opened only when the first picture is drawn.

#include <optional>
#include <string>

#include "platform/graphics/display.h"
#include "platform/graphics/terminal_cells.h"

namespace platform::graphics {

enum class PictureProtocol { Sixel, Kitty };

// Whether libchafa could be opened (once; a missing library means cells instead of pictures).
bool PicturesAvailable();

// The rows `first_row`..`last_row` of `area`, counted in the area, as a picture of the screen's
// pixels scaled to those cells of `cell_width` by `cell_height` pixels, placed at their top
// left; empty when the picture cannot be made.
std::string PictureBand(const ScreenImage& screen, const CellArea& area, int first_row,
                        int last_row, int cell_width, int cell_height, PictureProtocol protocol);

}  // namespace platform::graphics
