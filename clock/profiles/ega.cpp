#include "clock/display_profile.h"

// 640 by 350, 16 colours.
const DisplayProfile EgaProfile = {
    .Name = "EGA",
    .GraphDriver = 3,
    .GraphMode = 1,
    .ScreenWidth = 640,
    .ScreenHeight = 350,
    .CentreTitle = true,
    .Title = {.Font = 2, .Size = 7, .Colour = 10, .Point = {320, 12}},
    .Callsign = {.Font = 1, .Size = 10, .Colour = 11, .Point = {320, 60}},
    .CallsignWithoutClass = {320, 75},
    .ClassLine = {.Font = 2, .Size = 7, .Colour = 13, .Point = {320, 135}},
    .BandColour = 9,
    .Band = {2, 158, 637, 193},
    .FrameColour = 6,
    .Frame = {0, 0, 639, 349},
    .Comment = {.Font = 2, .Size = 8, .Colour = 11, .Point = {320, 171}},
    .Face = {71, 205, 569, 340},
    .Time = {.Font = 1, .Size = 8, .Colour = 14, .Point = {250, 25}},
    .Weekday = {.Font = 2, .Size = 7, .Colour = 12, .Point = {250, 95}},
    .Date = {.Font = 2, .Size = 8, .Colour = 15, .Point = {250, 120}},
    .IdentArea = {250, 277, 390, 292},
    .Ident = {.Font = 2, .Size = 7, .Colour = 10, .Point = {70, 8}},
    .IdentDueColour = 4,
};
