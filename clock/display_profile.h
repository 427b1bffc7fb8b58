#pragma once

// What makes a clock build: its graphics driver and mode, and the fonts, sizes, colours and
// points of everything it draws. One constant table a build.

#include <cstdint>

#include "clock/display_builds.h"

struct ScreenPoint {
    std::int16_t X = 0;
    std::int16_t Y = 0;
};

struct ScreenRect {
    std::int16_t Left = 0;
    std::int16_t Top = 0;
    std::int16_t Right = 0;
    std::int16_t Bottom = 0;
};

// A text element: font 1 (Triplex) or 2 (Small), always horizontal.
struct TextLook {
    std::int16_t Font = 0;
    std::int16_t Size = 0;
    std::uint16_t Colour = 0;
    ScreenPoint Point;
};

struct DisplayProfile {
    const char* Name = "";
    std::int16_t GraphDriver = 0;
    std::int16_t GraphMode = 0;
    std::int16_t ScreenWidth = 0;
    std::int16_t ScreenHeight = 0;

    // Whether the title is centred on its point. When false the title keeps the left, top
    // justification that graphics start-up leaves, and its point is the text's top left corner.
    bool CentreTitle = false;
    TextLook Title;
    TextLook Callsign;  // its point when the class line is present
    ScreenPoint CallsignWithoutClass;
    TextLook ClassLine;
    std::uint16_t BandColour = 0;
    ScreenRect Band;
    std::uint16_t FrameColour = 0;
    ScreenRect Frame;
    TextLook Comment;

    // The face's points are relative to its viewport's top left corner.
    ScreenRect Face;
    TextLook Time;
    TextLook Weekday;
    TextLook Date;

    // The identification timer's text, centred on its point, which is relative to the top left
    // corner of its area like the face's points. The area lies between the face's texts, clear of
    // every pixel they can take, and is cleared before each new text. The look's colour is the one
    // while counting; a due identification is shown in the due colour.
    ScreenRect IdentArea;
    TextLook Ident;
    std::uint16_t IdentDueColour = 0;

    // The rig's mark, centred on its point in its area like the timer's text: ON THE AIR in the
    // on-air colour while the rig transmits, RIG ? in the look's colour while its state is
    // unknown. Each area lies clear of every pixel the other texts can take, the timer's too, and
    // is cleared before each new text.
    ScreenRect RigMarkArea;
    TextLook RigMark;
    std::uint16_t OnAirColour = 0;
    // The frequency while the rig transmits, and the mode on the line below it, centred on their
    // points in the tuning area; a profile with no room for them has an empty area.
    ScreenRect TuningArea;
    TextLook Frequency;
    ScreenPoint ModePoint;
};
