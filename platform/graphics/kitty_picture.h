#pragma once

// The screen as images of the kitty graphics protocol, band by band: each band of cell rows an
// image of its own, compressed (zlib, opened only when the first such picture is drawn) and with
// an id, so that a change sends only its band and a band that a later one covers whole is deleted
// from the terminal.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/graphics/display.h"
#include "platform/graphics/terminal_cells.h"

namespace platform::graphics {

// Whether zlib could be opened (once; without it the terminal shows cells).
bool KittyPicturesAvailable();

// The rows `first_row`..`last_row` of `area`, counted in the area, as image `image_id` of the
// screen's pixels scaled to the area's cells of `cell_width` by `cell_height` pixels, placed at
// the cursor on exactly those cells, without moving the cursor or drawing an answer; empty when
// it cannot be made.
std::string KittyBand(const ScreenImage& screen, const CellArea& area, int first_row, int last_row,
                      int cell_width, int cell_height, std::uint32_t image_id);

// The images the terminal holds, band by band.
class KittyImages {
  public:
    // Deletes every image: before a whole picture.
    std::string DeleteAll();
    // The id for a new band of rows `first_row`..`last_row`, after the deletions it makes fit to
    // send first (of the bands it covers whole).
    std::uint32_t Place(int first_row, int last_row, std::string& deletions);
    // So many bands lie over each other that the whole picture had better come again.
    bool Crowded() const;

  private:
    struct Band {
        std::uint32_t Id = 0;
        int FirstRow = 0;
        int LastRow = 0;
    };
    std::vector<Band> bands_;
    std::uint32_t next_id_ = 1;
};

}  // namespace platform::graphics
