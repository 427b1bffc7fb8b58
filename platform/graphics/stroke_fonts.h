#pragma once

#include "platform/graphics/stroke_font.h"

namespace platform::graphics {

// Glyph tables generated at build time from the Hershey font data.
extern const StrokeGlyphSet RomanTriplexGlyphs;
extern const StrokeGlyphSet RomanSimplexGlyphs;
extern const StrokeGlyphSet SansSerifGlyphs;

// Font 0, always there without registration: an 8 by 8 cell a character at size 1.
extern const StrokeFont BuiltinFont;

}  // namespace platform::graphics
