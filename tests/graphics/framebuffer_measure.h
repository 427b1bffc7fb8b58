#pragma once

// Measures what the kernel drew into the headless framebuffer: boxes of ink and whole snapshots.

#include <algorithm>
#include <cstddef>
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
    bool operator==(const PixelBox&) const = default;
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

// A set of the screen's pixels, such as the ones one text covers, with the box that holds them.
class PixelSet {
  public:
    PixelSet(int width, int height)
        : width_(width),
          height_(height),
          members_(static_cast<std::size_t>(width) * static_cast<std::size_t>(height)) {}

    bool Has(int x, int y) const {
        return x >= 0 && y >= 0 && x < width_ && y < height_ && members_[Index(x, y)];
    }
    void Add(int x, int y) {
        members_[Index(x, y)] = true;
        box_ = box_.Empty() ? PixelBox{x, y, x, y}
                            : PixelBox{std::min(box_.Left, x), std::min(box_.Top, y),
                                       std::max(box_.Right, x), std::max(box_.Bottom, y)};
    }
    const PixelBox& Box() const { return box_; }
    bool Empty() const { return box_.Empty(); }
    bool operator==(const PixelSet&) const = default;

    // Whether a pixel of this set is one of `other`'s or next to one, across or diagonally.
    bool Touches(const PixelSet& other) const {
        for (int y = box_.Top; y <= box_.Bottom; ++y) {
            for (int x = box_.Left; x <= box_.Right; ++x) {
                if (Has(x, y) && other.AnyNear(x, y)) {
                    return true;
                }
            }
        }
        return false;
    }

  private:
    std::size_t Index(int x, int y) const {
        return static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) +
               static_cast<std::size_t>(x);
    }
    bool AnyNear(int x, int y) const {
        for (int dy = -1; dy <= 1; ++dy) {
            for (int dx = -1; dx <= 1; ++dx) {
                if (Has(x + dx, y + dy)) {
                    return true;
                }
            }
        }
        return false;
    }

    int width_ = 0;
    int height_ = 0;
    std::vector<bool> members_;
    PixelBox box_;
};

// The pixels inside `area` where the screen `after` differs from `before` (two snapshots of the
// current mode's screen): what one drawing added, whatever its colour.
inline PixelSet ChangedPixels(const std::vector<std::uint8_t>& before,
                              const std::vector<std::uint8_t>& after, const PixelBox& area) {
    const auto screen = platform::testing::Framebuffer();
    PixelSet changed(screen.Width, screen.Height);
    for (int y = std::max(area.Top, 0); y <= std::min(area.Bottom, screen.Height - 1); ++y) {
        for (int x = std::max(area.Left, 0); x <= std::min(area.Right, screen.Width - 1); ++x) {
            if (before[screen.Index(x, y)] != after[screen.Index(x, y)]) {
                changed.Add(x, y);
            }
        }
    }
    return changed;
}

// The pixels inside `area` that are not black in the screen `snapshot`.
inline PixelSet InkPixels(const std::vector<std::uint8_t>& snapshot, const PixelBox& area) {
    return ChangedPixels(std::vector<std::uint8_t>(snapshot.size(), 0), snapshot, area);
}

}  // namespace graphics_test
