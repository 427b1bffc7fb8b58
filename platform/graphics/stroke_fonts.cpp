#include "platform/graphics/stroke_fonts.h"

#include "platform/graphics/graph.h"

// In the Hershey designs the capitals stand from y -12 to the baseline at 9 (21 units) and the
// descenders reach 16 (7 units below), so Triplex and SansSerif draw a unit a pixel at size 4.
// Small keeps capitals of 6 pixels and descenders of 2 at size 4 (2/7 down), drawn wider than it
// is tall (13/40 across) so that its capitals keep an open, legible width at small sizes.

const StrokeFont TriplexFont{kStrokeFontSignature,
                             1,
                             "Triplex",
                             &platform::graphics::RomanTriplexGlyphs,
                             9,
                             -12,
                             16,
                             {1, 1},
                             {1, 1},
                             0,
                             SizeScaling::Table};

const StrokeFont SmallFont{kStrokeFontSignature,
                           2,
                           "Small",
                           &platform::graphics::RomanSimplexGlyphs,
                           9,
                           -12,
                           16,
                           {13, 40},
                           {2, 7},
                           0,
                           SizeScaling::Table};

const StrokeFont SansSerifFont{kStrokeFontSignature,
                               3,
                               "SansSerif",
                               &platform::graphics::SansSerifGlyphs,
                               9,
                               -12,
                               16,
                               {1, 1},
                               {1, 1},
                               0,
                               SizeScaling::Table};

namespace platform::graphics {

// The simplex design in a fixed cell of 24 units, a third of a pixel each: capitals 7 pixels
// high in a cell 8 pixels wide, like the adapters' own 8 by 8 character set.
const StrokeFont BuiltinFont{
    kStrokeFontSignature,   0, "Default", &RomanSimplexGlyphs, 9, -12, 16, {1, 3}, {1, 3}, 24,
    SizeScaling::Multiplier};

}  // namespace platform::graphics
