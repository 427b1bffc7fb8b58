// Runs the built stnprep in a real terminal (a private tmux server) and reads its screen back.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <ostream>
#include <regex>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "tests/support/account_cases.h"
#include "tests/support/folder_files.h"
#include "tests/support/row_name.h"
#include "tests/support/tmux_terminal.h"
#include "tests/support/wait_until.h"

namespace {

namespace fs = std::filesystem;
using test_support::FileBytesIfThere;
using test_support::RunShell;
using test_support::ShellQuote;
using test_support::WaitUntil;

constexpr const char* kSession = "q1abc\rg\rPortable station\r-5\r";
constexpr const char* kSavedFile = "Q1ABC\r\nGeneral\r\nPortable station\r\n-5\r\n";
constexpr const char* kOldFile = "OLD1\r\nGeneral\r\nthe file before\r\n3\r\n";

// The number `text` starts with; nothing when it starts with none.
std::optional<int> LeadingNumber(std::string_view text) {
    int number = 0;
    if (std::from_chars(text.data(), text.data() + text.size(), number).ec != std::errc{}) {
        return std::nullopt;
    }
    return number;
}

// One cell of the terminal as tmux shows it: the character and its colours in the text palette
// (-1 for the terminal's default colour).
struct TerminalCell {
    char Character = ' ';
    int Foreground = -1;
    int Background = -1;
};

using TerminalScreen = std::vector<std::vector<TerminalCell>>;

// The terminal numbers its eight colours red, green, yellow, blue; the text palette numbers them
// blue, green, cyan, red. Gives the text palette's number of a terminal colour (bright ones 8-15).
int TextPaletteColour(int terminal_colour) {
    constexpr int kFromTerminal[8] = {0, 4, 2, 6, 1, 5, 3, 7};
    if (terminal_colour < 0 || terminal_colour > 15) {
        return terminal_colour;
    }
    return kFromTerminal[terminal_colour % 8] + (terminal_colour >= 8 ? 8 : 0);
}

// Applies the parameters of one SGR escape sequence, in terminal colour numbers.
void ApplyGraphicRendition(const std::vector<int>& parameters, TerminalCell& pen) {
    bool bold = false;
    for (std::size_t i = 0; i < parameters.size(); ++i) {
        int code = parameters[i];
        if (code == 0) {
            pen = TerminalCell{};
        } else if (code == 1) {
            bold = true;
        } else if (code >= 30 && code <= 37) {
            pen.Foreground = code - 30;
        } else if (code >= 90 && code <= 97) {
            pen.Foreground = code - 90 + 8;
        } else if (code >= 40 && code <= 47) {
            pen.Background = code - 40;
        } else if (code >= 100 && code <= 107) {
            pen.Background = code - 100 + 8;
        } else if (code == 39) {
            pen.Foreground = -1;
        } else if (code == 49) {
            pen.Background = -1;
        } else if ((code == 38 || code == 48) && i + 2 < parameters.size() &&
                   parameters[i + 1] == 5) {
            (code == 38 ? pen.Foreground : pen.Background) = parameters[i + 2];
            i += 2;
        }
    }
    if (bold && pen.Foreground >= 0 && pen.Foreground < 8) {
        pen.Foreground += 8;
    }
}

TerminalScreen ParseCapture(const std::string& capture, int columns) {
    TerminalScreen screen;
    TerminalCell pen;
    std::vector<TerminalCell> row;
    for (std::size_t i = 0; i < capture.size(); ++i) {
        char character = capture[i];
        if (character == '\n') {
            row.resize(static_cast<std::size_t>(columns));
            screen.push_back(row);
            row.clear();
        } else if (character == '\x1b' && i + 1 < capture.size() && capture[i + 1] == '[') {
            std::size_t end = capture.find_first_of(
                "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz", i + 2);
            if (end == std::string::npos) {
                break;
            }
            if (capture[end] == 'm') {
                std::vector<int> parameters;
                std::string body = capture.substr(i + 2, end - i - 2);
                std::size_t start = 0;
                do {
                    std::size_t next = body.find_first_of(";:", start);
                    std::string piece = body.substr(start, next - start);
                    parameters.push_back(piece.empty() ? 0 : LeadingNumber(piece).value_or(-1));
                    start = next == std::string::npos ? next : next + 1;
                } while (start != std::string::npos);
                ApplyGraphicRendition(parameters, pen);
            }
            i = end;
        } else {
            TerminalCell cell{character, TextPaletteColour(pen.Foreground),
                              TextPaletteColour(pen.Background)};
            row.push_back(cell);
        }
    }
    return screen;
}

// The terminal stnprep runs in, read cell by cell.
class FormTerminal : public test_support::TmuxTerminal {
  public:
    FormTerminal(int columns, int rows, const std::string& command)
        : TmuxTerminal(columns, rows, command), columns_(columns) {}

    TerminalScreen Cells() const { return ParseCapture(ColouredScreen(), columns_); }

    // The row's text (counted from 1), padded to the terminal's width.
    std::string Row(int row) const {
        const TerminalScreen screen = Cells();
        std::string text(static_cast<std::size_t>(columns_), ' ');
        if (row >= 1 && static_cast<std::size_t>(row) <= screen.size()) {
            const std::vector<TerminalCell>& cells = screen[static_cast<std::size_t>(row - 1)];
            for (std::size_t i = 0; i < cells.size() && i < text.size(); ++i) {
                text[i] = cells[i].Character;
            }
        }
        return text;
    }

    std::string Text() const {
        std::string text;
        for (const std::vector<TerminalCell>& row : Cells()) {
            for (const TerminalCell& cell : row) {
                text += cell.Character;
            }
            text += '\n';
        }
        return text;
    }

  private:
    int columns_ = 80;
};

// Each test gets a folder to run stnprep in, and a separate one for what the test itself needs:
// a copy of stnprep that any user may run, and the file that receives its exit code. Both are
// folders every user may enter but only the test may write to.
class StnprepTerminalTest : public ::testing::Test {
  protected:
    void SetUp() override {
        const char* bin_dir = std::getenv("STN_BIN_DIR");
        ASSERT_NE(bin_dir, nullptr) << "STN_BIN_DIR is not set";
        bin_dir_ = bin_dir;
        folder_ = test_accounts::MakeFolderAllMayEnter("stnprep-run");
        support_ = test_accounts::MakeFolderAllMayEnter("stnprep-support");
        ASSERT_FALSE(folder_.empty());
        ASSERT_FALSE(support_.empty());
        stnprep_ = test_accounts::CopyProgramInto(bin_dir_ / "stnprep", support_);
    }
    void TearDown() override {
        if (!folder_.empty()) {
            chmod(folder_.c_str(), 0755);
            fs::remove_all(folder_);
        }
        if (!support_.empty()) {
            fs::remove_all(support_);
        }
    }

    // The shell command that runs stnprep (after `user_prefix`) in the run folder and keeps the
    // terminal open afterwards, so its last screen can still be read.
    std::string StnprepCommand(const std::string& user_prefix = "") const {
        return "cd " + ShellQuote(folder_.string()) + " && " + user_prefix +
               "env TERM=xterm-256color " + ShellQuote(stnprep_.string()) + "; echo $? > " +
               ShellQuote(ExitCodePath().string()) + "; exec sleep 600";
    }

    fs::path ExitCodePath() const { return support_ / "exit-code"; }

    std::optional<int> WaitForExitCode() const {
        if (!WaitUntil([this] { return fs::exists(ExitCodePath()); })) {
            return std::nullopt;
        }
        std::optional<int> code;
        WaitUntil([this, &code] {
            std::optional<std::string> text = FileBytesIfThere(ExitCodePath());
            if (text && !text->empty() && text->back() == '\n') {
                code = LeadingNumber(*text);
            }
            return code.has_value();
        });
        return code;
    }

    std::set<std::string> FolderEntries() const {
        std::set<std::string> names;
        for (const fs::directory_entry& entry : fs::directory_iterator(folder_)) {
            names.insert(entry.path().filename().string());
        }
        return names;
    }

    fs::path bin_dir_;
    fs::path folder_;
    fs::path support_;
    fs::path stnprep_;
};

// Waits for the form, types every field and waits for the confirmation question.
bool TypeSessionUpToTheQuestion(FormTerminal& terminal) {
    if (!WaitUntil(
            [&] { return terminal.Row(6).find("ENTER YOUR CALLSIGN") != std::string::npos; })) {
        return false;
    }
    terminal.Type(kSession);
    return WaitUntil([&] { return terminal.Row(21).substr(19, 23) == "  IS THIS OK (Y/N) ? : "; });
}

TEST_F(StnprepTerminalTest, TypedSessionShowsTheFormAndWritesTheFile) {
    // The smallest terminal the form fits in.
    FormTerminal terminal(80, 24, StnprepCommand());
    ASSERT_TRUE(TypeSessionUpToTheQuestion(terminal)) << terminal.Text();

    struct Expected {
        int Column;
        int Row;
        std::string Text;
        int Foreground;
        int Background;
    };
    const Expected expected[] = {
        {30, 2, " CALLSIGN DATA SETUP ", 0, 7},
        {10, 6, "ENTER YOUR CALLSIGN      : ", 15, 0},
        {37, 6, "Q1ABC", 14, 0},
        {16, 8, "Novice", 12, 0},
        {10, 13, "or leave blank for no class", 13, 0},
        {37, 14, "General", 14, 0},
        {37, 16, "Portable station", 14, 0},
        {37, 18, "-5 hours to UTC time", 14, 0},
        {22, 21, "IS THIS OK (Y/N) ? : ", 11, 0},
    };
    const TerminalScreen screen = terminal.Cells();
    ASSERT_GE(screen.size(), 21U) << terminal.Text();
    for (const Expected& span : expected) {
        for (std::size_t i = 0; i < span.Text.size(); ++i) {
            const TerminalCell& cell = screen[static_cast<std::size_t>(span.Row - 1)]
                                             [static_cast<std::size_t>(span.Column - 1) + i];
            SCOPED_TRACE(::testing::Message()
                         << "column " << span.Column + static_cast<int>(i) << " row " << span.Row);
            EXPECT_EQ(cell.Character, span.Text[i]);
            EXPECT_EQ(cell.Foreground, span.Foreground);
            EXPECT_EQ(cell.Background, span.Background);
        }
    }

    terminal.Type("y\r");
    EXPECT_EQ(WaitForExitCode(), 0);
    EXPECT_EQ(FileBytesIfThere(folder_ / "CALLSIGN.CFG"), kSavedFile);
    EXPECT_EQ(terminal.Text().find_first_not_of(" \n"), std::string::npos) << terminal.Text();
}

// The clock, started where stnprep wrote its file, finds and loads it: without a display it then
// stops at its graphics start-up instead of asking for stnprep to be run.
TEST_F(StnprepTerminalTest, TheClockLoadsTheTypedFile) {
    FormTerminal terminal(80, 25, StnprepCommand());
    ASSERT_TRUE(TypeSessionUpToTheQuestion(terminal)) << terminal.Text();
    terminal.Type("y\r");
    ASSERT_EQ(WaitForExitCode(), 0);

    test_support::ShellRun clock =
        RunShell("cd " + ShellQuote(folder_.string()) + " && env -u DISPLAY -u WAYLAND_DISPLAY " +
                 ShellQuote((bin_dir_ / "stnclock-vga").string()) + " 2>&1");
    EXPECT_NE(clock.Output.find("Graphics init error: Graphics hardware not detected"),
              std::string::npos)
        << clock.Output;
    EXPECT_EQ(clock.ExitCode, 1) << clock.Output;
}

// The run folder is closed to writing, and root runs stnprep as nobody, who may not write there
// either.
class SaveRefusedTest : public StnprepTerminalTest,
                        public ::testing::WithParamInterface<test_accounts::AccountCase> {};

TEST_P(SaveRefusedTest, SaveThatCannotBeMadeStopsWithTheErrorLine) {
    const test_accounts::Account account = GetParam().Runs;
    if (const std::string reason = test_accounts::SkipReason(account); !reason.empty()) {
        GTEST_SKIP() << reason;
    }
    test_support::WriteFileBytes(folder_ / "CALLSIGN.CFG", kOldFile);
    ASSERT_EQ(chmod(folder_.c_str(), 0555), 0);
    FormTerminal terminal(80, 25, StnprepCommand(test_accounts::CommandPrefix(account)));
    ASSERT_TRUE(TypeSessionUpToTheQuestion(terminal)) << terminal.Text();
    terminal.Type("y\r");

    EXPECT_EQ(WaitForExitCode(), 5);
    // The error line follows "CREATING FILE.." at the cursor and fills row 24 to its last column;
    // its line end then scrolls the whole screen up a row.
    std::string text = terminal.Text();
    EXPECT_TRUE(std::regex_match(
        terminal.Row(23),
        std::regex(std::string(34, ' ') +
                   "CREATING FILE\\.\\.Runtime error 005 at [0-9A-F]{4}:[0-9A-F]{4}\\.")))
        << text;
    EXPECT_EQ(terminal.Row(20).substr(19, 26), "  IS THIS OK (Y/N) ? : Yes") << text;
    EXPECT_EQ(FileBytesIfThere(folder_ / "CALLSIGN.CFG"), kOldFile);
    EXPECT_EQ(FolderEntries(), std::set<std::string>{"CALLSIGN.CFG"});
}

INSTANTIATE_TEST_SUITE_P(Stnprep, SaveRefusedTest,
                         ::testing::ValuesIn(test_accounts::kAccountCases), RowName{});

struct TerminalSize {
    int Columns;
    int Rows;
};

void PrintTo(const TerminalSize& size, std::ostream* out) {
    *out << size.Columns << "x" << size.Rows;
}

class TooSmallTerminalTest : public StnprepTerminalTest,
                             public ::testing::WithParamInterface<TerminalSize> {};

TEST_P(TooSmallTerminalTest, SaysSoAndWritesNothing) {
    FormTerminal terminal(GetParam().Columns, GetParam().Rows, StnprepCommand());
    EXPECT_EQ(WaitForExitCode(), 1);
    EXPECT_NE(terminal.Text().find("stnprep needs a terminal of at least 80 columns and 24 rows."),
              std::string::npos)
        << terminal.Text();
    EXPECT_TRUE(FolderEntries().empty());
}

INSTANTIATE_TEST_SUITE_P(Stnprep, TooSmallTerminalTest,
                         ::testing::Values(TerminalSize{79, 25}, TerminalSize{80, 23}),
                         [](const auto& row) {
                             return std::to_string(row.param.Columns) + "x" +
                                    std::to_string(row.param.Rows);
                         });

}  // namespace
