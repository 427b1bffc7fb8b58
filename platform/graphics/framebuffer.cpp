/*
 * Keeps the arithmetic of pixel rectangles and changes the screen's pixels in bulk or along lines.
 * Fill and DrawLine both feed the one changed rectangle, Fill directly and DrawLine through Plot,
 * until TakeChanged empties it. Reset has to come first, since it sets the width that every row
 * offset is computed from.
 */
#include "platform/graphics/framebuffer.h"

#include <algorithm>
#include <cstdlib>
#include <iterator>

namespace platform::graphics {

PixelRect Union(const PixelRect& first, const PixelRect& second) {
    // Without this test an empty default of {0, 0, -1, -1} would pull the result to the corner:
    // with {5, 5, 5, 5} it would give {0, 0, 5, 5}.
    if (first.Empty()) {
        return second;
    }
    if (second.Empty()) {
        return first;
    }
    return {std::min(first.Left, second.Left), std::min(first.Top, second.Top),
            std::max(first.Right, second.Right), std::max(first.Bottom, second.Bottom)};
}

PixelRect Intersection(const PixelRect& first, const PixelRect& second) {
    const PixelRect both{std::max(first.Left, second.Left), std::max(first.Top, second.Top),
                         std::min(first.Right, second.Right),
                         std::min(first.Bottom, second.Bottom)};
    // Rectangles that miss each other give the default one, so all empty results compare equal.
    return both.Empty() ? PixelRect{} : both;
}

void Framebuffer::Reset(int width, int height) {
    width_ = width;
    height_ = height;
    pixels_.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), 0);
    changed_ = Bounds();
}

void Framebuffer::Fill(const PixelRect& area, std::uint8_t colour) {
    for (int y = area.Top; y <= area.Bottom; ++y) {
        const auto row = pixels_.begin() + static_cast<std::ptrdiff_t>(y) * width_;
        const auto first = row + area.Left;
        const auto end = row + area.Right + 1;
        const auto differs = [colour](std::uint8_t pixel) { return pixel != colour; };
        const auto first_changed = std::find_if(first, end, differs);
        if (first_changed == end) {
            continue;
        }
        // The search from the right cannot fail, as first_changed itself differs. Filling 0 3 0 5
        // 0 with 0 finds columns 1 and 3; base() points one past the latter, hence the -1 below.
        const auto last_changed = std::find_if(std::make_reverse_iterator(end),
                                               std::make_reverse_iterator(first_changed), differs);
        changed_ = Union(changed_, {static_cast<int>(first_changed - row), y,
                                    static_cast<int>(last_changed.base() - row) - 1, y});
        std::fill(first_changed, last_changed.base(), colour);
    }
}

void DrawLine(Framebuffer& screen, const PixelRect& clip, int x0, int y0, int x1, int y1,
              std::uint8_t colour) {
    if (std::max(x0, x1) < clip.Left || std::min(x0, x1) > clip.Right ||
        std::max(y0, y1) < clip.Top || std::min(y0, y1) > clip.Bottom) {
        return;
    }
    const long dx = std::labs(static_cast<long>(x1) - x0);
    const long dy = -std::labs(static_cast<long>(y1) - y0);
    const int step_x = x0 < x1 ? 1 : -1;
    const int step_y = y0 < y1 ? 1 : -1;
    // The error is kept in integers, with dy negative. From (0, 0) to (3, 1) it starts at 3 - 1 =
    // 2, and the pixels are (0, 0), (1, 0), (2, 1) and (3, 1).
    long error = dx + dy;
    int x = x0;
    int y = y0;
    while (true) {
        if (clip.Contains(x, y)) {
            screen.Plot(x, y, colour);
        }
        // Tested after plotting, so the end is drawn too and a line of no length gives one pixel.
        if (x == x1 && y == y1) {
            return;
        }
        const long doubled = 2 * error;
        if (doubled >= dy) {
            error += dy;
            x += step_x;
        }
        if (doubled <= dx) {
            error += dx;
            y += step_y;
        }
    }
}

}  // namespace platform::graphics
