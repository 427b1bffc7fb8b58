#pragma once

// What the console asks a terminal before lending it for pictures, what it makes of the answers,
// and the terminal colours nearest to a picture's: pure, so the tests check them in memory.

#include <string_view>

#include "platform/console/terminal_canvas.h"

namespace platform {

// The kitty graphics protocol's query, the text area's size in pixels (XTWINOPS 14), and the
// primary device attributes last: every terminal answers those, so their answer ends the wait.
std::string_view TerminalQuestions();

struct TerminalAnswers {
    bool Complete = false;  // the device attributes have come
    bool Sixel = false;     // attribute 4
    bool KittyGraphics = false;
    int PixelWidth = 0;
    int PixelHeight = 0;
};

// `bytes`: everything the terminal sent since the questions.
TerminalAnswers ReadTerminalAnswers(std::string_view bytes);

// The nearest of the 16 standard colours, in the terminal's order (red before blue; 8-15 bright).
int NearestStandardColour(TerminalRgb colour);
// The nearest of the 256-colour palette's cube and grey ramp (16-255), which users do not theme.
int NearestIndexedColour(TerminalRgb colour);

}  // namespace platform
