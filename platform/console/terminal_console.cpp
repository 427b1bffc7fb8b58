#include <langinfo.h>
#include <term.h>
#include <termios.h>
#include <unistd.h>

#include <array>
#include <bitset>
#include <cerrno>
#include <clocale>
#include <cstring>
#include <optional>
#include <string>

#include "base/control_codes.h"
#include "base/scan_codes.h"
#include "platform/console/console_backend.h"
#include "platform/console/key_reader.h"
#include "platform/console/program_exit.h"
#include "platform/console/terminal_size.h"
#include "platform/input/cp437.h"
#include "platform/input/key_decoding.h"

namespace platform {
namespace {

// The adapter's colour order (blue first) in the terminal's (red first).
constexpr std::array<int, 8> kTerminalColour = {0, 4, 2, 6, 1, 5, 3, 7};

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

void AppendUtf8(char32_t character, std::string& out) {
    if (character < 0x80) {
        out += static_cast<char>(character);
    } else if (character < 0x800) {
        out += static_cast<char>(0xC0 | (character >> 6));
        out += static_cast<char>(0x80 | (character & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (character >> 12));
        out += static_cast<char>(0x80 | ((character >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (character & 0x3F));
    }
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

class TerminalConsole final : public ConsoleBackend {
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
        // Writing the bottom right cell scrolls a terminal that wraps at once.
        bottom_right_scrolls_ = tigetflag("am") > 0 && tigetflag("xenl") <= 0;
        DescribeAttributes();
        QuerySize();
        return true;
    }

    void TakeOver() {
        HoldTerminal();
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

    void WaitForKeys(std::chrono::nanoseconds timeout) override {
        const KeysArrived arrived = keys_.WaitForKeys(timeout);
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

  private:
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
        if (const std::optional<TerminalSize> size = OutputTerminalSize()) {
            rows_ = size->Rows;
            columns_ = size->Columns;
        } else {
            rows_ = tigetnum("lines") > 0 ? tigetnum("lines") : kScreenRows;
            columns_ = tigetnum("cols") > 0 ? tigetnum("cols") : kScreenColumns;
        }
    }

    // After a resize or a stop the terminal's content is unknown: clear it and draw every cell
    // again.
    void Redraw() {
        QuerySize();
        UpdateSignalResetSequence(FreshRow());
        known_rows_.reset();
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

}  // namespace platform
