#pragma once

// Lets tests open graphics without a window and read the framebuffer back.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace platform::testing {

// From now on detection finds a display, drawn only into memory.
void UseHeadlessGraphics();
// Forgets every registration and closes graphics, as at program start.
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

// A display mode as the kernel records it at InitGraph and sets again at RestoreCrtMode.
struct RecordedDisplayMode {
    bool Graphics = false;  // false: the text mode the program started in
    int Driver = 0;
    int Mode = 0;
};
// The mode that the latest RestoreCrtMode set; text mode before any.
RecordedDisplayMode LastRestoredMode();

}  // namespace platform::testing
