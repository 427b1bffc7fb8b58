#include "clock/display_profile.h"

// 640 by 480, 16 colours. The title colour 26 and band colour 25 draw as 10 and 9 in a 16-colour
// mode; the callsign's size 14 draws as 10.
const DisplayProfile VgaProfile = {
    .Name = "VGA",
    .GraphDriver = 9,
    .GraphMode = 2,
    .ScreenWidth = 640,
    .ScreenHeight = 480,
    .CentreTitle = false,
    .Title = {.Font = 2, .Size = 8, .Colour = 26, .Point = {165, 10}},
    .Callsign = {.Font = 1, .Size = 14, .Colour = 11, .Point = {320, 75}},
    .CallsignWithoutClass = {320, 95},
    .ClassLine = {.Font = 2, .Size = 7, .Colour = 13, .Point = {320, 158}},
    .BandColour = 25,
    .Band = {2, 188, 637, 223},
    .FrameColour = 6,
    .Frame = {0, 0, 639, 479},
    .Comment = {.Font = 2, .Size = 8, .Colour = 11, .Point = {320, 201}},
    .Face = {71, 251, 569, 477},
    .Time = {.Font = 1, .Size = 9, .Colour = 14, .Point = {250, 30}},
    .Weekday = {.Font = 2, .Size = 9, .Colour = 12, .Point = {250, 145}},
    .Date = {.Font = 2, .Size = 9, .Colour = 15, .Point = {250, 188}},
    .IdentArea = {190, 338, 450, 384},
    .Ident = {.Font = 1, .Size = 5, .Colour = 10, .Point = {130, 23}},
    .IdentDueColour = 4,
    .RigMarkArea = {4, 340, 186, 384},
    .RigMark = {.Font = 2, .Size = 9, .Colour = 8, .Point = {91, 22}},
    .OnAirColour = 4,
    .TuningArea = {454, 340, 636, 384},
    .Frequency = {.Font = 2, .Size = 7, .Colour = 7, .Point = {91, 11}},
    .ModePoint = {91, 33},
};
