#pragma once

// Lets tests open graphics without a window and read the framebuffer back. Built as its own
// library, which only tests and benchmarks link.

#include <cstddef>
#include <cstdint>

#include "platform/graphics/graph_kernel.h"

namespace platform::testing {

// From now on graphics is drawn only into memory, as if detection had found a display.
void UseHeadlessGraphics();
// A fresh kernel: every registration forgotten and graphics closed, as at program start.
void ResetGraphics();

struct FramebufferView {
    int Width = 0;
    int Height = 0;
    const std::uint8_t* Pixels = nullptr;  // one colour index a pixel, rows top to bottom
    // Worked out in size_t, so the index of a large screen cannot overflow int.
    std::size_t Index(int x, int y) const {
        return static_cast<std::size_t>(y) * static_cast<std::size_t>(Width) +
               static_cast<std::size_t>(x);
    }
    std::size_t Size() const { return Index(0, Height); }
    std::uint8_t At(int x, int y) const { return Pixels[Index(x, y)]; }
};
// The screen of the graphics mode currently open (or last open).
FramebufferView Framebuffer();

// Registers every linked-in driver and font, as a program that may open any mode does.
void RegisterEverything();

using RecordedDisplayMode = platform::graphics::DisplayModeRecord;
// The mode that the latest RestoreCrtMode set; text mode before any.
RecordedDisplayMode LastRestoredMode();

}  // namespace platform::testing
