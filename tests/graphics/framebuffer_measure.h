#pragma once

// Measures what the kernel drew into the headless framebuffer: boxes of ink and whole snapshots.

#include <algorithm>
#include <cstdint>
#include <vector>

#include "platform/graphics/graph_test_seam.h"

namespace graphics_test {

// Screen coordinates, inclusive; empty when Right < Left.
struct PixelBox {
    int Left = 0;
    int Top = 0;
    int Right = -1;
    int Bottom = -1;
    bool Empty() const { return Right < Left; }
    double CentreX() const { return (Left + Right) / 2.0; }
    double CentreY() const { return (Top + Bottom) / 2.0; }
};

// The smallest box holding every pixel inside `area` (clipped to the screen) that `counts`.
template <typename Counts>
PixelBox BoxOf(const PixelBox& area, Counts counts) {
    const auto screen = platform::testing::Framebuffer();
    PixelBox box{area.Right + 1, area.Bottom + 1, -1, -1};
    for (int y = std::max(area.Top, 0); y <= std::min(area.Bottom, screen.Height - 1); ++y) {
        for (int x = std::max(area.Left, 0); x <= std::min(area.Right, screen.Width - 1); ++x) {
            if (counts(screen.At(x, y))) {
                box = {std::min(box.Left, x), std::min(box.Top, y), std::max(box.Right, x),
                       std::max(box.Bottom, y)};
            }
        }
    }
    return box.Right < 0 ? PixelBox{} : box;
}

// Every pixel of `colour` inside `area`.
inline PixelBox InkOf(std::uint8_t colour, const PixelBox& area) {
    return BoxOf(area, [colour](std::uint8_t pixel) { return pixel == colour; });
}

// Every non-black pixel inside `area`, or on the whole screen.
inline PixelBox AnyInk(const PixelBox& area) {
    return BoxOf(area, [](std::uint8_t pixel) { return pixel != 0; });
}
inline PixelBox AnyInk() {
    const auto screen = platform::testing::Framebuffer();
    return AnyInk({0, 0, screen.Width - 1, screen.Height - 1});
}

inline std::vector<std::uint8_t> Snapshot() {
    const auto screen = platform::testing::Framebuffer();
    return {screen.Pixels, screen.Pixels + screen.Size()};
}

}  // namespace graphics_test
