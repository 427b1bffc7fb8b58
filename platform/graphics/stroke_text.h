#pragma once

// Laying out and stroking a text in a stroked font.
//
// The text's box: across, its advance width (the sum of its characters' advances); down, from
// the capitals' top to the baseline. Horizontal justification 0, 1, 2 puts the box's left edge,
// centre or right edge at the point; vertical 0, 1, 2 its bottom (the baseline), centre or top.
// So capitals and digits are centred on the point whatever else the text holds, the baseline
// stays put when the text changes, and descenders hang below the box.

#include <cstdint>

#include "base/bounded_text.h"
#include "platform/graphics/framebuffer.h"
#include "platform/graphics/graph.h"
#include "platform/graphics/stroke_font.h"

namespace platform::graphics {

struct TextStyle {
    const StrokeFont* Font = nullptr;
    int Size = 1;  // 1..10
};

struct TextJustification {
    int Horizontal = kLeftText;
    int Vertical = kTopText;
};

// Where a stroked text went.
struct TextExtent {
    PixelRect Box;  // across its advance, down from the capitals' top to the baseline
    PixelRect Ink;  // every pixel its strokes reached inside the clip
};

// Strokes `text` at the point (x, y) in `colour`, drawing only inside `clip`. Characters outside
// 32..126 draw nothing and advance like a blank.
TextExtent DrawText(Framebuffer& screen, const PixelRect& clip, const TextStyle& style,
                    const TextJustification& justification, int x, int y, const Text& text,
                    std::uint8_t colour);

}  // namespace platform::graphics
