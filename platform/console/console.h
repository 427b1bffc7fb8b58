#pragma once

// The text console of 80 columns by 25 rows, its keyboard and the program's end.
// Positions are column, row from 1, 1 at the top left.

#include <cstdint>
#include <string_view>

#include "base/bounded_text.h"

inline constexpr int kScreenColumns = 80;
inline constexpr int kScreenRows = 25;

// Chooses how the console is shown (a real terminal, or a plain stream when standard output is
// not a terminal), takes over the terminal, and arranges that every way the program ends gives the
// terminal back in its normal mode. Shows nothing by itself. Called once, first thing in main.
void StartConsole();

// Ends the program with `exit_code`, giving the terminal back; what is on the screen stays.
[[noreturn]] void ExitProgram(int exit_code);

// Bits 0-3 foreground, 4-6 background, 7 blink; colours all later output and ClearScreen.
std::uint8_t TextAttribute();
void SetTextAttribute(std::uint8_t attribute);

void ClearScreen();
void GotoXY(int column, int row);
int WhereX();
int WhereY();
void WriteText(const Text& text);
void WriteLine(const Text& text);

// True while a keystroke, or the second code of one, waits; consumes nothing. Waits on the OS for
// input, returning at once when a key arrives and at the latest when the system clock reaches its
// next whole second.
bool KeyPressed();
// The code that ReadKey would give next, left waiting; only when KeyPressed has said a key waits.
std::uint8_t WaitingKey();
// Waits for a keystroke and gives its code without echo: 0 then the scan code for a key without a
// character; 3 for Ctrl-C and Ctrl-Break.
std::uint8_t ReadKey();
// Reads a line with echo and the console's editing keys.
Text ReadLine();

void SetTextMode(std::uint16_t mode);
std::uint16_t StartupTextMode();

void SetBreakCheck(bool on);
bool BreakCheck();
void SetRetraceWait(bool on);
bool RetraceWait();

namespace platform {
// Runs `hook` when the program ends by any path: ExitProgram, a return from main, or SIGTERM,
// SIGHUP and SIGINT (which end the program through the same path, outside the signal handler).
// Hooks run in reverse order of registration, before the terminal is given back.
void AtProgramExit(void (*hook)());
// Ends the program's wait for input under way, or else its next one, at once, and with it a
// KeyPressed: news from another thread (the rig's state) then reaches the screen without waiting
// for a key or the next second. Safe from any thread; never blocks.
void WakeWaitForInput();
// Writes `line` and a line end on standard error in one write; safe from any thread. While standard
// error is the terminal that the console lends to a picture, the line would land inside it (and
// scroll it up from the last row): it is kept then, each different line once, and written at the
// program's end, after the terminal is given back, below what the program left.
void WriteErrorLine(std::string_view line);
// Runs `hook` on the same paths, after the terminal is given back: for a last word on standard
// error, which then stands below what the program left on the screen.
void AfterTerminalGivenBack(void (*hook)());
// Runs `action`, which must end the program, when the program waits for a key and none can come
// any more: standard input has ended and no key waits. Without one, such a program waits on (the
// clock, whose window or signals still end it).
void AtInputEnd(void (*action)());
}  // namespace platform
