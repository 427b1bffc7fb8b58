#pragma once

#include <string>

#include "platform/graphics/display.h"

namespace platform::graphics {

// Writes the screen as an RGB PNG at its own pixel size, in its palette's colours. The file
// appears whole or not at all; false when it could not be written.
bool SaveScreenshot(const std::string& path, const ScreenImage& screen);

}  // namespace platform::graphics
