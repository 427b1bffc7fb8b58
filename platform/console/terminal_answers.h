#pragma once

// What the console asks a terminal before lending it for pictures, what it makes of the answers,
// and the terminal colours nearest to a picture's: pure, so the tests check them in memory.

#include <cstddef>
#include <string>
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

// The largest number an answer may hold: a larger one (a pixel size no screen has) makes the
// answer count for nothing, and no number is ever read past it.
inline constexpr int kLargestAnswerNumber = 65535;
// The longest answer read: a longer one is dropped whole, however much of it comes.
inline constexpr std::size_t kLongestAnswer = 256;

// Keeps the terminal's answers apart from the keys in what standard input delivers, however the
// answers are cut into reads and whenever they come: a control sequence that ends in `t`, a
// private one (`ESC [ ?`) that ends in `c`, and an application program command (`ESC _`, the
// kitty protocol's answer) are answers; every other byte is passed on, in its order, for the key
// decoder. What it holds is bounded: an answer longer than kLongestAnswer is dropped as it comes.
class TerminalReplies {
  public:
    // Adds the bytes that are not part of an answer to `keys`.
    void Feed(std::string_view bytes, std::string& keys);
    // An Esc alone is held, as it may begin an answer: when nothing followed it in time it is
    // given up, as the key it was, into `keys`.
    void GiveUpEscape(std::string& keys);
    bool HoldsLoneEscape() const { return state_ == State::Escape; }
    // An answer whose rest never came is dropped, so that the keys after it count again.
    void GiveUpAnswer();
    // Inside an answer whose end has not come: the rest comes with a later read.
    bool InsideAnswer() const { return state_ != State::Keys && state_ != State::Escape; }
    const TerminalAnswers& Answers() const { return answers_; }

  private:
    enum class State { Keys, Escape, Control, Command, CommandEscape };
    void Take(char byte, std::string& keys);
    void TakeControl(char byte, std::string& keys);
    void TakeCommand(char byte, std::string& keys);
    void EndControl(char final_byte);

    State state_ = State::Keys;
    std::string held_;  // the answer so far, at most kLongestAnswer bytes
    bool too_long_ = false;
    TerminalAnswers answers_;
};

// The nearest of the 16 standard colours, in the terminal's order (red before blue; 8-15 bright).
int NearestStandardColour(TerminalRgb colour);
// The nearest of the 256-colour palette's cube and grey ramp (16-255), which users do not theme.
int NearestIndexedColour(TerminalRgb colour);

}  // namespace platform
