#pragma once

// Stroked fonts as they are linked into the programs: each character a list of pen strokes in the
// font designer's integer grid, with the metrics that turn that grid into pixels.

#include <cstdint>

// One point of a stroke in design units, y growing downwards; X == kPenUp lifts the pen.
struct StrokeVertex {
    std::int8_t X = 0;
    std::int8_t Y = 0;
};
inline constexpr std::int8_t kPenUp = -128;

struct StrokeGlyph {
    std::int8_t Left = 0;  // the advance runs from Left to Right
    std::int8_t Right = 0;
    std::int8_t InkTop = 0;  // highest and lowest ink; both 0 for a glyph without strokes
    std::int8_t InkBottom = 0;
    std::uint16_t FirstVertex = 0;
    std::uint16_t VertexCount = 0;
};

// The glyphs of the printable characters 32..126, in order, and the vertices they index.
struct StrokeGlyphSet {
    const StrokeGlyph* Glyphs = nullptr;
    int GlyphCount = 0;
    const StrokeVertex* Vertices = nullptr;
    int VertexCount = 0;
};

inline constexpr int kFirstGlyphCode = 32;
inline constexpr int kLastGlyphCode = 126;
inline constexpr int kGlyphCount = kLastGlyphCode - kFirstGlyphCode + 1;

struct ScaleRatio {
    std::int32_t Numerator = 1;
    std::int32_t Denominator = 1;
};

enum class SizeScaling {
    Table,      // sizes 1..10 scale by 3/5, 2/3, 3/4, 1, 4/3, 5/3, 2, 5/2, 3, 4
    Multiplier  // size n draws n times as large, as a bitmap font would
};

inline constexpr std::uint32_t kStrokeFontSignature = 0x53544B46;  // "STKF"

struct StrokeFont {
    std::uint32_t Signature = 0;
    std::int16_t Number = 0;  // the number SetTextStyle selects it by
    const char* Name = "";
    const StrokeGlyphSet* GlyphSet = nullptr;
    std::int8_t BaselineY = 0;   // design y of the baseline
    std::int8_t CapTopY = 0;     // design y of the capitals' top
    std::int8_t DescenderY = 0;  // design y of the descenders' bottom
    // Design units to pixels at the unit size (size 4 of a table-scaled font, 1 of a multiplied
    // one), separately across and down, so a font can be drawn wider or narrower than designed.
    ScaleRatio XScale;
    ScaleRatio YScale;
    std::int16_t FixedAdvance = 0;  // when not 0, every character takes this many design units
    SizeScaling Sizing = SizeScaling::Table;
};
