#pragma once

// The indexed-colour screen of a graphics mode and the pixel-level drawing on it.

#include <cstdint>
#include <vector>

namespace platform::graphics {

// A rectangle of pixels, both corners included.
struct PixelRect {
    int Left = 0;
    int Top = 0;
    int Right = -1;
    int Bottom = -1;
    bool Contains(int x, int y) const { return x >= Left && x <= Right && y >= Top && y <= Bottom; }
    bool Empty() const { return Right < Left || Bottom < Top; }
    int Width() const { return Right - Left + 1; }
    int Height() const { return Bottom - Top + 1; }
    bool operator==(const PixelRect&) const = default;
};

// The smallest rectangle holding both; an empty one adds nothing.
PixelRect Union(const PixelRect& first, const PixelRect& second);
// The pixels in both; empty when they do not meet.
PixelRect Intersection(const PixelRect& first, const PixelRect& second);

class Framebuffer {
  public:
    // A screen of `width` by `height` pixels, all colour 0.
    void Reset(int width, int height);
    int Width() const { return width_; }
    int Height() const { return height_; }
    const std::uint8_t* Pixels() const { return pixels_.data(); }
    PixelRect Bounds() const { return {0, 0, width_ - 1, height_ - 1}; }
    // The pixel must lie on the screen.
    void Plot(int x, int y, std::uint8_t colour) {
        std::uint8_t& pixel =
            pixels_[static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) +
                    static_cast<std::size_t>(x)];
        if (pixel != colour) {
            pixel = colour;
            changed_ = Union(changed_, {x, y, x, y});
        }
    }
    // `area` must lie on the screen.
    void Fill(const PixelRect& area, std::uint8_t colour);
    // The smallest rectangle holding every pixel that took another colour since the last call;
    // empty when none did. The clock redraws its face every second; most redraws change nothing,
    // and the window converts and sends only this rectangle of the others.
    PixelRect TakeChanged() {
        const PixelRect changed = changed_;
        changed_ = {};
        return changed;
    }

  private:
    int width_ = 0;
    int height_ = 0;
    std::vector<std::uint8_t> pixels_;
    PixelRect changed_;
};

// Draws the straight line from (x0, y0) to (x1, y1), both ends included, with Bresenham's
// integer steps, so the same line always covers the same pixels. Only the part inside `clip`
// is drawn; `clip` must lie on the screen.
void DrawLine(Framebuffer& screen, const PixelRect& clip, int x0, int y0, int x1, int y1,
              std::uint8_t colour);

}  // namespace platform::graphics
