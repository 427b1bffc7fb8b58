#include "clock/display_profile.h"

// 320 by 200, 4 colours, palette 1: 1 light cyan, 2 light magenta, 3 white.
const DisplayProfile CgaProfile = {
    .Name = "CGA",
    .GraphDriver = 1,
    .GraphMode = 1,
    .ScreenWidth = 320,
    .ScreenHeight = 200,
    .CentreTitle = true,
    .Title = {.Font = 2, .Size = 4, .Colour = 2, .Point = {160, 8}},
    .Callsign = {.Font = 1, .Size = 7, .Colour = 1, .Point = {160, 35}},
    .CallsignWithoutClass = {160, 42},
    .ClassLine = {.Font = 2, .Size = 4, .Colour = 3, .Point = {160, 75}},
    .BandColour = 2,
    .Band = {2, 88, 317, 108},
    .FrameColour = 3,
    .Frame = {0, 0, 319, 199},
    .Comment = {.Font = 2, .Size = 5, .Colour = 1, .Point = {160, 96}},
    .Face = {40, 115, 279, 195},
    .Time = {.Font = 1, .Size = 5, .Colour = 3, .Point = {125, 15}},
    .Weekday = {.Font = 2, .Size = 5, .Colour = 2, .Point = {125, 55}},
    .Date = {.Font = 2, .Size = 6, .Colour = 2, .Point = {125, 71}},
    .IdentArea = {118, 155, 202, 165},
    .Ident = {.Font = 2, .Size = 5, .Colour = 1, .Point = {42, 5}},
    .IdentDueColour = 2,
};
