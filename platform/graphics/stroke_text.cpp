/*
 * Turns a string into strokes on the framebuffer in two passes. LayOut first adds up the advances
 * to find the width, left edge and baseline that the justification asks for, then DrawText walks
 * the characters again and has DrawGlyph stroke them from that layout. Positions stay in design
 * units until RoundedQuotient makes pixels of them, so rounding errors do not add up along the
 * text. Nothing is kept between calls, and style.Font must point to a font.
 */
#include "platform/graphics/stroke_text.h"

#include <algorithm>
#include <array>

namespace platform::graphics {
namespace {

// Indexed by Size - 1: the fourth entry, 1/1, is size 4, where a table-scaled font draws at
// exactly its own XScale and YScale.
constexpr std::array<ScaleRatio, 10> kSizeScales = {
    {{3, 5}, {2, 3}, {3, 4}, {1, 1}, {4, 3}, {5, 3}, {2, 1}, {5, 2}, {3, 1}, {4, 1}}};

// Nearest integer to numerator / denominator (denominator > 0), halves rounded up, for either
// sign, so every point of every glyph is rounded the same way and the strokes' joints meet.
int RoundedQuotient(std::int64_t numerator, std::int64_t denominator) {
    std::int64_t doubled = 2 * numerator + denominator;
    std::int64_t quotient = doubled / (2 * denominator);
    // Division truncates towards zero, so a negative result with a remainder is one too high. For
    // -5/3, doubled is -7 and -7/6 gives -1, corrected to -2; for -7/2, -12/4 is exactly -3, the
    // half rounded up.
    if (doubled % (2 * denominator) != 0 && doubled < 0) {
        --quotient;
    }
    return static_cast<int>(quotient);
}

// Design units to pixels, one axis.
struct AxisScale {
    std::int64_t Numerator = 1;
    std::int64_t Denominator = 1;
    int Pixels(std::int64_t units) const { return RoundedQuotient(units * Numerator, Denominator); }
};

// Multiplies the two ratios without reducing them. A table-scaled font needs a Size of 1 to 10, as
// it indexes the table. Small at size 1 gets 2/7 * 3/5 = 6/35 down, so its 21-unit capitals come
// to 3.6 and round to 4 pixels.
AxisScale Combine(ScaleRatio font, const TextStyle& style) {
    ScaleRatio size{style.Size, 1};
    if (style.Font->Sizing == SizeScaling::Table) {
        size = kSizeScales[static_cast<std::size_t>(style.Size - 1)];
    }
    return {static_cast<std::int64_t>(font.Numerator) * size.Numerator,
            static_cast<std::int64_t>(font.Denominator) * size.Denominator};
}

const StrokeGlyph* GlyphOf(const StrokeFont& font, unsigned char character) {
    if (character < kFirstGlyphCode || character > kLastGlyphCode) {
        return nullptr;
    }
    return &font.GlyphSet->Glyphs[character - kFirstGlyphCode];
}

// Design units that a character takes across; characters without a glyph advance like a blank.
int AdvanceOf(const StrokeFont& font, unsigned char character) {
    if (font.FixedAdvance != 0) {
        return font.FixedAdvance;
    }
    const StrokeGlyph* glyph = GlyphOf(font, character);
    if (glyph == nullptr) {
        glyph = GlyphOf(font, ' ');
    }
    return glyph->Right - glyph->Left;
}

struct Layout {
    AxisScale Across;
    AxisScale Down;
    int Left = 0;      // pixel x where the first character's advance starts
    int Baseline = 0;  // pixel y of the baseline
    int Width = 0;
    int Height = 0;
};

Layout LayOut(const TextStyle& style, const TextJustification& justification, int x, int y,
              const Text& text) {
    const StrokeFont& font = *style.Font;
    Layout layout{Combine(font.XScale, style), Combine(font.YScale, style), 0, 0};
    std::int64_t advance_units = 0;
    for (int i = 0; i < text.Length(); ++i) {
        advance_units += AdvanceOf(font, text[i]);
    }
    // Rounded once, for the whole sum: in Small at size 4, ten characters of 20 units take 200 *
    // 13 / 40 = 65 pixels, where rounding each 6.5 up would give 70.
    const int width = layout.Across.Pixels(advance_units);
    const int height = layout.Down.Pixels(font.BaselineY - font.CapTopY);

    layout.Left = x - (justification.Horizontal == kCentreText ? width / 2 : 0) -
                  (justification.Horizontal == kRightText ? width : 0);
    int top = y;
    if (justification.Vertical == kBottomText) {
        top = y - height;
    } else if (justification.Vertical == kCentreText) {
        top = y - height / 2;
    }
    // BuiltinFont at size 1 is 21 / 3 = 7 pixels high, so centred on y 100 its top is 97 and its
    // baseline 104.
    layout.Baseline = top + height;
    layout.Width = width;
    layout.Height = height;
    return layout;
}

// Gives the rectangle the glyph's strokes span, before clipping.
PixelRect DrawGlyph(Framebuffer& screen, const PixelRect& clip, const StrokeFont& font,
                    const Layout& layout, std::int64_t pen_units, const StrokeGlyph& glyph,
                    std::uint8_t colour) {
    PixelRect span;
    // A fixed-cell font centres each design in its cell.
    const int cell_offset =
        font.FixedAdvance != 0 ? (font.FixedAdvance - (glyph.Right - glyph.Left)) / 2 : 0;
    const StrokeVertex* vertices = font.GlyphSet->Vertices + glyph.FirstVertex;
    bool pen_down = false;
    int last_x = 0;
    int last_y = 0;
    for (int i = 0; i < glyph.VertexCount; ++i) {
        const StrokeVertex& vertex = vertices[i];
        if (vertex.X == kPenUp) {
            pen_down = false;
            continue;
        }
        // Subtracting glyph.Left puts the start of the advance, not the leftmost ink, at the pen
        // position.
        const int x =
            layout.Left + layout.Across.Pixels(pen_units + cell_offset + vertex.X - glyph.Left);
        const int y = layout.Baseline + layout.Down.Pixels(vertex.Y - font.BaselineY);
        // A stroke of a single point has no second point to draw to, so it becomes a line from the
        // point to itself. Testing for the last vertex first keeps the look-ahead inside the
        // glyph.
        const bool lone_point =
            !pen_down && (i + 1 == glyph.VertexCount || vertices[i + 1].X == kPenUp);
        if (pen_down || lone_point) {
            const int from_x = pen_down ? last_x : x;
            const int from_y = pen_down ? last_y : y;
            DrawLine(screen, clip, from_x, from_y, x, y, colour);
            span = Union(span, {std::min(from_x, x), std::min(from_y, y), std::max(from_x, x),
                                std::max(from_y, y)});
        }
        pen_down = true;
        last_x = x;
        last_y = y;
    }
    return span;
}

}  // namespace

TextExtent DrawText(Framebuffer& screen, const PixelRect& clip, const TextStyle& style,
                    const TextJustification& justification, int x, int y, const Text& text,
                    std::uint8_t colour) {
    const Layout layout = LayOut(style, justification, x, y, text);
    const StrokeFont& font = *style.Font;
    std::int64_t pen_units = 0;
    PixelRect span;
    for (int i = 0; i < text.Length(); ++i) {
        const StrokeGlyph* glyph = GlyphOf(font, text[i]);
        if (glyph != nullptr) {
            span = Union(span, DrawGlyph(screen, clip, font, layout, pen_units, *glyph, colour));
        }
        // Must use the same advances as LayOut, or the strokes would drift away from the box
        // computed there.
        pen_units += AdvanceOf(font, text[i]);
    }
    // Right and Bottom belong to the box, hence the - 1 across; an empty text gets a Right one
    // less than its Left.
    const PixelRect box{layout.Left, layout.Baseline - layout.Height,
                        layout.Left + layout.Width - 1, layout.Baseline};
    return {box, Intersection(span, clip)};
}

}  // namespace platform::graphics
