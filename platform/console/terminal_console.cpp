#include <langinfo.h>
#include <sys/ioctl.h>
#include <term.h>
#include <termios.h>
#include <unistd.h>

#include <array>
#include <bitset>
#include <cerrno>
#include <chrono>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

#include "base/control_codes.h"
#include "base/scan_codes.h"
#include "platform/console/console_backend.h"
#include "platform/console/error_lines.h"
#include "platform/console/key_reader.h"
#include "platform/console/program_exit.h"
#include "platform/console/terminal_answers.h"
#include "platform/console/terminal_size.h"
#include "platform/console/virtual_console.h"
#include "platform/input/cp437.h"
#include "platform/input/key_decoding.h"

namespace platform {
namespace {

// A virtual console cannot tell the program that someone else wrote on it (the kernel's messages
// land there), so its screen is drawn whole again this often.
constexpr std::chrono::seconds kConsoleRepairInterval{60};

// The adapter's colour order (blue first) in the terminal's (red first).
constexpr std::array<int, 8> kTerminalColour = {0, 4, 2, 6, 1, 5, 3, 7};
// How long the terminal may take to answer what it can show, before the terminal is lent: long
// enough for a slow network link, short enough not to be noticed at start.
constexpr int kAnswerWait_ms = 400;
// The largest cell a terminal is believed to have, in pixels: a very large font on an 8K screen.
constexpr int kWidestCell_px = 256;
constexpr int kTallestCell_px = 512;

bool StartsWith(std::string_view text, std::string_view start) {
    return text.substr(0, start.size()) == start;
}

std::string_view Environment(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}

// The colours a picture may use, from the description and what the user's session says.
int ColourDepth(int described_colours) {
    const std::string_view direct = Environment("COLORTERM");
    if (direct == "truecolor" || direct == "24bit") {
        return kDirectColours;
    }
    if (described_colours >= 256) {
        return 256;
    }
    // The Linux console describes 8, and shows the other 8 as bold.
    if (described_colours >= 16 || StartsWith(Environment("TERM"), "linux")) {
        return 16;
    }
    return described_colours >= 8 ? 8 : 0;
}

// Which block characters the terminal's font holds. The Linux console's font holds code page
// 437's half blocks; the terminals named draw the sextants themselves; others have quadrants in
// every font that has Unicode's block elements.
BlockCharacters BlocksOf(bool utf8) {
    const std::string_view term = Environment("TERM");
    if (!utf8) {
        return BlockCharacters::Ascii;
    }
    if (StartsWith(term, "linux")) {
        return BlockCharacters::HalfBlocks;
    }
    if (StartsWith(term, "foot") || StartsWith(term, "xterm-kitty") ||
        StartsWith(term, "wezterm")) {
        return BlockCharacters::Sextants;
    }
    return BlockCharacters::Quadrants;
}

// The terminal's string as its description holds it, padding marks and parameters included: what
// a key sends, or what WithParameters fills in.
std::string RawCapability(const char* name) {
    const char* value = tigetstr(name);
    if (value == nullptr || value == reinterpret_cast<const char*>(-1)) {
        return {};
    }
    return value;
}

std::string* padded_output = nullptr;

int AppendPadded(int byte) {
    *padded_output += static_cast<char>(byte);
    return byte;
}

// What to send for a terminal string: its padding marks ("$<5>") turned by tputs into the padding
// this terminal needs at its speed, never sent as they stand.
std::string Padded(const char* value) {
    std::string out;
    if (value != nullptr && *value != '\0') {
        padded_output = &out;
        tputs(value, 1, AppendPadded);
        padded_output = nullptr;
    }
    return out;
}

std::string Capability(const char* name) {
    return Padded(RawCapability(name).c_str());
}

std::string WithParameters(const std::string& capability, int first, int second = 0) {
    if (capability.empty()) {
        return {};
    }
    return Padded(tiparm(capability.c_str(), first, second));
}

// The terminal's own strings for the keys, as its description gives them.
std::vector<TerminalKeyDecoder::Sequence> DescribedKeySequences() {
    struct NamedKey {
        const char* Name;
        std::uint8_t ScanCode;
    };
    static const NamedKey kNamedKeys[] = {
        {"kcuu1", scan_code::kUp},     {"kcud1", scan_code::kDown},   {"kcub1", scan_code::kLeft},
        {"kcuf1", scan_code::kRight},  {"khome", scan_code::kHome},   {"kend", scan_code::kEnd},
        {"kpp", scan_code::kPageUp},   {"knp", scan_code::kPageDown}, {"kich1", scan_code::kInsert},
        {"kdch1", scan_code::kDelete}, {"ka1", scan_code::kHome},     {"ka3", scan_code::kPageUp},
        {"kb2", scan_code::kCentre},   {"kc1", scan_code::kEnd},      {"kc3", scan_code::kPageDown},
        {"kcbt", scan_code::kBackTab}};
    std::vector<TerminalKeyDecoder::Sequence> sequences;
    const auto add = [&sequences](const std::string& name, std::uint8_t scan_code) {
        const std::string bytes = RawCapability(name.c_str());
        if (bytes.size() > 1 && bytes.front() == '\x1b') {
            sequences.push_back({bytes, DecodedKey{KeyKind::Extended, scan_code}});
        }
    };
    for (const NamedKey& key : kNamedKeys) {
        add(key.Name, key.ScanCode);
    }
    // Function keys 1-12, then with Shift, Ctrl and Alt, as terminals number them 1-60.
    const std::array<std::uint8_t, 4> first_ten = {59, 84, 94, 104};
    const std::array<std::uint8_t, 4> eleven = {133, 135, 137, 139};
    for (std::size_t group = 0; group < 4; ++group) {
        const int base = group == 3 ? 48 : static_cast<int>(group) * 12;
        for (int key = 1; key <= 12; ++key) {
            const int scan_code = key <= 10 ? first_ten[group] + key - 1 : eleven[group] + key - 11;
            add("kf" + std::to_string(base + key), static_cast<std::uint8_t>(scan_code));
        }
    }
    const std::string keypad_enter = RawCapability("kent");
    if (!keypad_enter.empty()) {
        sequences.push_back({keypad_enter, DecodedKey{KeyKind::Character, control_code::kEnter}});
    }
    return sequences;
}

class TerminalConsole final : public ConsoleBackend, public TerminalCanvas {
  public:
    TerminalConsole(bool utf8, std::vector<TerminalKeyDecoder::Sequence> key_sequences)
        : utf8_(utf8), keys_(isatty(STDIN_FILENO) == 1, std::move(key_sequences), utf8) {}

    // Reads what the terminal can do; false when it cannot place the cursor.
    bool Describe() {
        cursor_address_ = RawCapability("cup");
        if (cursor_address_.empty()) {
            return false;
        }
        reset_attributes_ = Capability("sgr0");
        bell_ = Capability("bel");
        if (bell_.empty()) {
            bell_.assign(1, '\a');
        }
        clear_ = Capability("clear");
        clear_to_end_ = Capability("ed");
        clear_line_ = Capability("el");
        hide_cursor_ = Capability("civis");
        show_cursor_ = Capability("cnorm");
        keypad_on_ = Capability("smkx");
        keypad_off_ = Capability("rmkx");
        colours_ = tigetnum("colors");
        foreground_ = RawCapability("setaf");
        background_ = RawCapability("setab");
        bold_ = Capability("bold");
        facts_.Colours = ColourDepth(colours_);
        facts_.Blocks = BlocksOf(utf8_);
        // Writing the bottom right cell scrolls a terminal that wraps at once.
        bottom_right_scrolls_ = tigetflag("am") > 0 && tigetflag("xenl") <= 0;
        facts_.BottomRightScrolls = bottom_right_scrolls_;
        DescribeAttributes();
        QuerySize();
        on_virtual_console_ = IsVirtualConsole(STDOUT_FILENO);
        return true;
    }

    void TakeOver() {
        last_repair_ = std::chrono::steady_clock::now();
        HoldTerminal();
        // The console's own cells and the lent picture alike: a line among them would stay there
        // until the end's clear wipes it.
        HoldErrorLines();
        input_is_raw_ = MakeInputRaw(original_input_);
        WriteAll(keypad_on_);
        UpdateSignalResetSequence(FreshRow());
    }

    void Written(std::string_view) override {}

    void Bell() override { ++pending_bells_; }

    void Show() override {
        if (!TerminalHeld()) {
            return;  // stopped, or sent to the background: the redraw on taking it again shows all
        }
        if (painter_ != nullptr) {
            ShowPainted();
            return;
        }
        std::string out = Screen().TakeCleared() ? ClearWholeTerminal() : std::string();
        out += DrawChangedCells();
        if (!out.empty()) {
            out = hide_cursor_ + out + show_cursor_;
            drawn_ = true;
        }
        // Until the program has shown something the terminal's cursor stays where the shell left
        // it.
        const int row = TerminalRow(Screen().Row());
        const int column = TerminalColumn(Screen().Column());
        if (drawn_ && (row != cursor_row_ || column != cursor_column_)) {
            out += MoveTo(row, column);
        }
        for (; pending_bells_ > 0; --pending_bells_) {
            out += bell_;
        }
        WriteAll(out);
        const int fresh_row = FreshRow();
        if (drawn_ && fresh_row != reset_row_) {
            UpdateSignalResetSequence(fresh_row);
        }
    }

    // On a virtual console no wait sleeps past the next repair: the screen is drawn whole then,
    // and the wait goes on for the rest of its time unless something woke it.
    void WaitForKeys(std::chrono::nanoseconds timeout) override {
        const auto start = std::chrono::steady_clock::now();
        for (;;) {
            const std::chrono::nanoseconds left =
                timeout - (std::chrono::steady_clock::now() - start);
            const std::chrono::nanoseconds until_repair = UntilRepair();
            const bool cut_short = until_repair < left;
            const KeysArrived arrived = keys_.WaitForKeys(cut_short ? until_repair : left);
            TakeArrived(arrived);
            if (!cut_short || arrived.Woken) {
                return;
            }
            RepairScreen();
        }
    }

    void TakeArrived(const KeysArrived& arrived) {
        pending_bells_ += arrived.Refused;
        const bool retaken = RetakeTerminal();
        if (retaken || (arrived.Causes.Continued && TerminalHeld())) {
            // Back from a stop: the terminal is in the program's modes again (the SIGCONT
            // handler, or here), but what the shell wrote meanwhile covers the screen.
            WriteAll(keypad_on_);
            Redraw();
        } else if (arrived.Causes.Resized) {
            Redraw();
        }
    }

    void GiveBack() override {
        if (painter_ != nullptr && TerminalHeld()) {
            Lend(nullptr);  // what the program wrote last is shown, not its picture
        }
        Show();
        if (!TerminalHeld()) {
            return;  // given back when the program was stopped, and not taken again
        }
        const std::string reset = ResetSequence(FreshRow());
        WriteAll(reset);
        if (input_is_raw_) {
            tcsetattr(STDIN_FILENO, TCSADRAIN, &original_input_);
        }
        ReleaseTerminal();
    }

    std::uint16_t StartupMode() const override { return colours_ >= 8 ? 3 : 7; }

    bool InputEnded() const override { return keys_.Ended(); }

    std::vector<int> WatchedFds() override { return keys_.WatchedFds(); }

    std::optional<TerminalFacts> Lendable() const override {
        if (!TerminalHeld()) {
            return std::nullopt;
        }
        return Facts();
    }

    bool Lend(TerminalPainter* painter) override {
        if (painter != nullptr && !TerminalHeld()) {
            return false;
        }
        if (painter != nullptr && !asked_) {
            AskTerminal();
        }
        painter_ = painter;
        if (painter_ != nullptr) {
            const std::string cleared = ClearWholeTerminal() + hide_cursor_;
            WriteAll(cleared);
            paint_whole_ = true;
            UpdateSignalResetSequence(FreshRow());
            return true;
        }
        // Back to the console's own screen: every cell of it is drawn again.
        drawn_ = true;
        const std::string cleared = ClearWholeTerminal() + show_cursor_;
        WriteAll(cleared);
        Show();
        UpdateSignalResetSequence(FreshRow());
        return true;
    }

    TerminalFacts Facts() const override {
        TerminalFacts facts = facts_;
        facts.Rows = rows_;
        facts.Columns = columns_;
        facts.PixelWidth = cell_pixel_width_ * columns_;
        facts.PixelHeight = cell_pixel_height_ * rows_;
        return facts;
    }

    std::string CursorTo(int row, int column) const override {
        return WithParameters(cursor_address_, row, column);
    }

    std::string Colours(TerminalRgb ink, TerminalRgb paper) const override {
        if (facts_.Colours == kDirectColours) {
            return "\x1b[38;2;" + std::to_string(ink.Red) + ';' + std::to_string(ink.Green) + ';' +
                   std::to_string(ink.Blue) + ";48;2;" + std::to_string(paper.Red) + ';' +
                   std::to_string(paper.Green) + ';' + std::to_string(paper.Blue) + 'm';
        }
        if (facts_.Colours == 256) {
            return WithParameters(foreground_, NearestIndexedColour(ink)) +
                   WithParameters(background_, NearestIndexedColour(paper));
        }
        const int ink_colour = NearestStandardColour(ink);
        const int paper_colour = NearestStandardColour(paper);
        if (facts_.Colours == 16 && colours_ >= 16) {
            return WithParameters(foreground_, ink_colour) +
                   WithParameters(background_, paper_colour);
        }
        // Eight colours: the bright ones as bold, bright backgrounds as their dark halves.
        return reset_attributes_ + (ink_colour >= 8 ? bold_ : std::string()) +
               WithParameters(foreground_, ink_colour & 7) +
               WithParameters(background_, paper_colour & 7);
    }

  private:
    void ShowPainted() {
        std::string out = painter_->Paint(*this, paint_whole_);
        paint_whole_ = false;
        // A terminal that cannot hide its cursor (a VT100) would show it after the last cell
        // drawn, in the picture: it waits in the bottom left corner, beside the picture.
        if (!out.empty() && hide_cursor_.empty()) {
            out += WithParameters(cursor_address_, rows_ - 1, 0);
        }
        for (; pending_bells_ > 0; --pending_bells_) {
            out += bell_;
        }
        WriteAll(out);
    }

    // Asks once whether the terminal shows pictures and how large its cells are. Keys typed
    // during the short wait are queued; answers that come later are still never read as keys.
    void AskTerminal() {
        asked_ = true;
        if (!input_is_raw_) {
            return;
        }
        keys_.ExpectAnswers();
        WriteAll(TerminalQuestions());
        const TerminalAnswers& answered =
            keys_.WaitForAnswers(std::chrono::milliseconds(kAnswerWait_ms));
        facts_.Sixel = answered.Sixel;
        facts_.KittyGraphics = answered.KittyGraphics;
        if (cell_pixel_width_ == 0 && answered.PixelWidth > 0 && columns_ > 0 && rows_ > 0) {
            SetCellPixels(answered.PixelWidth / columns_, answered.PixelHeight / rows_);
        }
    }

    // A cell size no terminal's font has is not believed: the display takes its usual one.
    void SetCellPixels(int width, int height) {
        const bool believable =
            width > 0 && width <= kWidestCell_px && height > 0 && height <= kTallestCell_px;
        cell_pixel_width_ = believable ? width : 0;
        cell_pixel_height_ = believable ? height : 0;
    }

    void DescribeAttributes() {
        const std::string foreground = RawCapability("setaf");
        const std::string background = RawCapability("setab");
        const std::string bold = Capability("bold");
        const std::string blink = Capability("blink");
        const std::string reverse = Capability("rev");
        for (int attribute = 0; attribute < 256; ++attribute) {
            const int ink = attribute & 0x0F;
            const int paper = (attribute >> 4) & 0x07;
            const bool bright = (ink & 0x08) != 0;
            std::string sequence = reset_attributes_;
            if ((attribute & 0x80) != 0) {
                sequence += blink;
            }
            if (colours_ >= 8 && !foreground.empty() && !background.empty()) {
                const int ink_colour = kTerminalColour[static_cast<std::size_t>(ink & 0x07)];
                if (bright && colours_ >= 16) {
                    sequence += WithParameters(foreground, ink_colour + 8);
                } else {
                    if (bright) {
                        sequence += bold;
                    }
                    sequence += WithParameters(foreground, ink_colour);
                }
                sequence +=
                    WithParameters(background, kTerminalColour[static_cast<std::size_t>(paper)]);
            } else {
                if (bright) {
                    sequence += bold;
                }
                if (paper != 0) {
                    sequence += reverse;
                }
            }
            attribute_sequences_[static_cast<std::size_t>(attribute)] = sequence;
        }
    }

    void QuerySize() {
        winsize pixels{};
        if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &pixels) == 0 && pixels.ws_xpixel > 0 &&
            pixels.ws_col > 0 && pixels.ws_row > 0) {
            SetCellPixels(pixels.ws_xpixel / pixels.ws_col, pixels.ws_ypixel / pixels.ws_row);
        }
        if (const std::optional<TerminalSize> size = OutputTerminalSize()) {
            rows_ = size->Rows;
            columns_ = size->Columns;
        } else {
            rows_ = tigetnum("lines") > 0 ? tigetnum("lines") : kScreenRows;
            columns_ = tigetnum("cols") > 0 ? tigetnum("cols") : kScreenColumns;
        }
    }

    std::chrono::nanoseconds UntilRepair() const {
        if (!on_virtual_console_ || !TerminalHeld()) {
            return std::chrono::nanoseconds::max();
        }
        const auto due = last_repair_ + kConsoleRepairInterval;
        return std::max(std::chrono::nanoseconds::zero(), due - std::chrono::steady_clock::now());
    }

    void RepairScreen() {
        last_repair_ = std::chrono::steady_clock::now();
        Redraw();
    }

    // After a resize or a stop the terminal's content is unknown: clear it and draw every cell
    // again.
    void Redraw() {
        QuerySize();
        UpdateSignalResetSequence(FreshRow());
        known_rows_.reset();
        if (painter_ != nullptr) {
            const std::string cleared = ClearWholeTerminal() + hide_cursor_;
            WriteAll(cleared);
            paint_whole_ = true;
            Show();
            return;
        }
        if (!drawn_) {
            return;
        }
        const std::string clear = ClearWholeTerminal();
        WriteAll(clear);
        Show();
    }

    // Blanks the whole terminal in its own colours, not only the cells the console shows, so that
    // nothing written before stays beside or below them; every cell is then drawn again.
    std::string ClearWholeTerminal() {
        last_repair_ = std::chrono::steady_clock::now();
        std::string out = reset_attributes_;
        if (!clear_.empty()) {
            out += clear_;
        } else if (!clear_to_end_.empty()) {
            out += WithParameters(cursor_address_, 0, 0) + clear_to_end_;
        } else if (!clear_line_.empty()) {
            for (int row = 0; row < rows_; ++row) {
                out += WithParameters(cursor_address_, row, 0) + clear_line_;
            }
        }
        known_rows_.reset();
        shown_attribute_ = -1;
        cursor_row_ = -1;
        cursor_column_ = -1;
        return out;
    }

    std::string DrawChangedCells() {
        const std::bitset<kScreenRows> changed = Screen().TakeChangedRows();
        const int visible_rows = rows_ < kScreenRows ? rows_ : kScreenRows;
        const int visible_columns = columns_ < kScreenColumns ? columns_ : kScreenColumns;
        std::string out;
        for (int row = 0; row < visible_rows; ++row) {
            const auto row_index = static_cast<std::size_t>(row);
            if (!changed[row_index] && known_rows_[row_index]) {
                continue;
            }
            for (int column = 0; column < visible_columns; ++column) {
                const auto column_index = static_cast<std::size_t>(column);
                const ScreenCell& cell = Screen().At(column + 1, row + 1);
                ScreenCell& shown = shown_[row_index][column_index];
                if (known_rows_[row_index] && shown.Character == cell.Character &&
                    shown.Attribute == cell.Attribute) {
                    continue;
                }
                if (bottom_right_scrolls_ && row == rows_ - 1 && column == columns_ - 1) {
                    continue;
                }
                DrawCell(row, column, cell, out);
                shown = cell;
            }
            known_rows_.set(row_index);
        }
        return out;
    }

    void DrawCell(int row, int column, const ScreenCell& cell, std::string& out) {
        if (row != cursor_row_ || column != cursor_column_) {
            out += MoveTo(row, column);
        }
        if (cell.Attribute != shown_attribute_) {
            out += attribute_sequences_[cell.Attribute];
            shown_attribute_ = cell.Attribute;
        }
        const char32_t glyph = Cp437ToUnicode(cell.Character);
        if (utf8_) {
            AppendUtf8(glyph, out);
        } else {
            out += glyph >= 0x20 && glyph < 0x7F ? static_cast<char>(glyph) : '?';
        }
        ++cursor_column_;
        if (cursor_column_ >= columns_) {
            cursor_row_ = -1;  // where the terminal puts it after the last column varies
        }
    }

    std::string MoveTo(int row, int column) {
        cursor_row_ = row;
        cursor_column_ = column;
        return WithParameters(cursor_address_, row, column);
    }

    int TerminalRow(int row) const { return (row < rows_ ? row : rows_) - 1; }
    int TerminalColumn(int column) const { return (column < columns_ ? column : columns_) - 1; }

    // What gives the terminal back at the end: attributes and keypad as they were, the cursor shown
    // and on a line of its own below what the program wrote, so that the shell's prompt never
    // lands inside the screen.
    std::string ResetSequence(int fresh_row) {
        std::string sequence = reset_attributes_ + keypad_off_ + show_cursor_;
        if (painter_ != nullptr) {
            // A picture fills the terminal: the shell goes on below it.
            return sequence + WithParameters(cursor_address_, rows_ - 1, 0) + "\r\n";
        }
        if (!drawn_) {
            return sequence;
        }
        if (fresh_row <= rows_) {
            sequence += WithParameters(cursor_address_, fresh_row - 1, 0);
        } else {
            sequence += WithParameters(cursor_address_, rows_ - 1, 0) + "\r\n";
        }
        return sequence;
    }

    // What a signal handler sends when it must end or stop the program at once.
    void UpdateSignalResetSequence(int fresh_row) {
        SetSignalResetSequence(ResetSequence(fresh_row));
        reset_row_ = fresh_row;
    }

    // The row below what the program wrote, or -1 before anything is drawn.
    int FreshRow() { return drawn_ ? Screen().FreshLineRow() : -1; }

    void WriteAll(std::string_view bytes) {
        while (!bytes.empty()) {
            // cppcheck-suppress invalidLifetime ; every caller's string outlives this call
            const ssize_t written = write(STDOUT_FILENO, bytes.data(), bytes.size());
            if (written < 0) {
                if (errno == EINTR) {
                    continue;
                }
                return;  // the terminal has gone; there is nobody left to show anything to
            }
            bytes.remove_prefix(static_cast<std::size_t>(written));
        }
    }

    bool utf8_ = true;
    termios original_input_{};
    bool input_is_raw_ = false;
    KeyReader keys_;
    std::string cursor_address_;
    std::string reset_attributes_;
    std::string bell_;
    std::string clear_;
    std::string clear_to_end_;
    std::string clear_line_;
    std::string hide_cursor_;
    std::string show_cursor_;
    std::string keypad_on_;
    std::string keypad_off_;
    int colours_ = 0;
    std::string foreground_;
    std::string background_;
    std::string bold_;
    TerminalFacts facts_;
    int cell_pixel_width_ = 0;
    int cell_pixel_height_ = 0;
    bool asked_ = false;
    TerminalPainter* painter_ = nullptr;
    bool paint_whole_ = false;
    bool bottom_right_scrolls_ = false;
    std::array<std::string, 256> attribute_sequences_{};
    int rows_ = kScreenRows;
    int columns_ = kScreenColumns;

    std::array<std::array<ScreenCell, kScreenColumns>, kScreenRows> shown_{};
    std::bitset<kScreenRows> known_rows_{};
    int shown_attribute_ = -1;
    int cursor_row_ = -1;
    int cursor_column_ = -1;
    int reset_row_ = -1;
    bool drawn_ = false;
    int pending_bells_ = 0;
    bool on_virtual_console_ = false;
    std::chrono::steady_clock::time_point last_repair_;
};

}  // namespace

ConsoleBackend* OpenTerminalBackend() {
    int error = 0;
    if (setupterm(nullptr, STDOUT_FILENO, &error) != 0) {
        return nullptr;
    }
    std::vector<TerminalKeyDecoder::Sequence> sequences = DescribedKeySequences();
    for (auto& sequence : CommonKeySequences()) {
        sequences.push_back(std::move(sequence));
    }
    // Never destroyed: the exit path still needs it after static objects are gone.
    auto* terminal = new TerminalConsole(LocaleIsUtf8(), std::move(sequences));
    if (!terminal->Describe()) {
        delete terminal;
        return nullptr;
    }
    terminal->TakeOver();
    return terminal;
}

std::optional<TerminalFacts> LendableTerminal() {
    return ActiveBackend().Lendable();
}

bool LendTerminal(TerminalPainter& painter) {
    return ActiveBackend().Lend(&painter);
}

void TakeBackTerminal() {
    ActiveBackend().Lend(nullptr);
}

}  // namespace platform
