/*
 * Declares the calls a program draws with, along with the drivers, fonts and numbers it passes to
 * them. A driver is registered before InitGraph opens one of its modes; drawing follows, and
 * RestoreCrtMode closes the screen. The drawing and setting calls return nothing, so their
 * failures are learnt from GraphResult.
 */
#pragma once

// The graphics kernel: drivers and stroked fonts linked into the program, one indexed-colour
// screen, viewports with clipping and stroked text.

#include <cstdint>

#include "base/bounded_text.h"

struct GraphDriver;  // linked-in driver descriptor
struct StrokeFont;   // linked-in stroked font

extern const GraphDriver CgaDriver;
extern const GraphDriver EgaVgaDriver;
extern const GraphDriver HercDriver;
extern const StrokeFont TriplexFont;
extern const StrokeFont SmallFont;
extern const StrokeFont SansSerifFont;

// Failures are negative, while the register calls return a positive number on success, so the sign
// tells the two apart.
inline constexpr std::int16_t kGrOk = 0;
inline constexpr std::int16_t kGrNoInitGraph = -1;
inline constexpr std::int16_t kGrNotDetected = -2;
inline constexpr std::int16_t kGrFileNotFound = -3;
inline constexpr std::int16_t kGrInvalidDriver = -4;
inline constexpr std::int16_t kGrNoLoadMem = -5;
inline constexpr std::int16_t kGrNoScanMem = -6;
inline constexpr std::int16_t kGrNoFloodMem = -7;
inline constexpr std::int16_t kGrFontNotFound = -8;
inline constexpr std::int16_t kGrNoFontMem = -9;
inline constexpr std::int16_t kGrInvalidMode = -10;
inline constexpr std::int16_t kGrError = -11;
inline constexpr std::int16_t kGrIOError = -12;
inline constexpr std::int16_t kGrInvalidFont = -13;
inline constexpr std::int16_t kGrInvalidFontNum = -14;
inline constexpr std::int16_t kGrInvalidVersion = -18;

// The text directions of SetTextStyle, and the justifications of SetTextJustify.
inline constexpr std::int16_t kHorizontalText = 0;
// SetTextStyle refuses this direction with kGrError and keeps the style it had.
inline constexpr std::int16_t kVerticalText = 1;
inline constexpr std::int16_t kLeftText = 0;
inline constexpr std::int16_t kCentreText = 1;
inline constexpr std::int16_t kRightText = 2;
// The vertical values overlap the horizontal ones, and kCentreText serves both, so swapped
// arguments to SetTextJustify go unnoticed.
inline constexpr std::int16_t kBottomText = 0;
inline constexpr std::int16_t kTopText = 2;

std::int16_t RegisterDriver(const GraphDriver& driver);
std::int16_t RegisterFont(const StrokeFont& font);
// Driver 0 asks for detection. On success both arguments hold the numbers opened; on failure
// `driver` holds the error and `mode` is unchanged.
void InitGraph(std::int16_t& driver, std::int16_t& mode, const Text& path);
// Reading the status resets it to kGrOk, so keep the value if it is needed twice.
std::int16_t GraphResult();
Text GraphErrorMsg(std::int16_t error_code);
void SetViewPort(std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2, bool clip);
void ClearViewPort();
void SetTextStyle(std::int16_t font, std::int16_t direction, std::int16_t size);
void SetTextJustify(std::int16_t horizontal, std::int16_t vertical);
void SetColor(std::uint16_t color);
void OutTextXY(std::int16_t x, std::int16_t y, const Text& text);
void Rectangle(std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2);
void RestoreCrtMode();
