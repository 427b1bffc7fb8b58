// The console in a real terminal: a tmux pane (80x25 unless a case says otherwise) runs the demo
// program, and the pane's cells, colours and terminal settings are read back through tmux.

#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <charconv>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <sstream>
#include <string>

#include "tests/support/folder_files.h"
#include "tests/support/row_name.h"
#include "tests/support/scratch_folder.h"
#include "tests/support/tmux_terminal.h"
#include "tests/support/wait_until.h"

namespace {

namespace fs = std::filesystem;
using test_support::HaveTmux;
using test_support::WaitUntil;

// The number a shell line wrote into `path`; -1 when there is none, so an empty or missing file
// cannot pass for exit code 0.
int NumberInFile(const fs::path& path) {
    const std::string text = test_support::FileBytes(path);
    int number = -1;
    std::from_chars(text.data(), text.data() + text.size(), number);
    return number;
}

// The pane's size, the demo's terminal description, and what the shell writes before the demo.
struct PaneSetup {
    int Columns = 80;
    int Rows = 25;
    std::string Environment = "TERM=xterm-256color";
    std::string Before;
};

// A terminal of its own, whose pane runs the demo between two readings of the terminal's
// settings and then shows "[after]" where the shell's output would continue.
class TmuxPane {
  public:
    explicit TmuxPane(const std::string& ending, const PaneSetup& setup = {})
        : script_(WriteScript(folder_, ending, setup.Before)),
          terminal_(setup.Columns, setup.Rows,
                    "env " + setup.Environment + " LANG=C.UTF-8 sh " + script_.string(),
                    folder_.Path()) {}

    std::string Tmux(const std::string& arguments) const { return terminal_.Tmux(arguments); }
    std::string Screen() const { return terminal_.Screen(); }
    std::string ColouredScreen() const { return terminal_.ColouredScreen(); }
    bool Shows(const std::string& text) const {
        return WaitUntil([&] { return Screen().find(text) != std::string::npos; });
    }
    void SendKeys(const std::string& keys) const { terminal_.SendKeys(keys); }
    int DemoPid() const { return NumberInFile(folder_ / "pid"); }
    bool Ended() const {
        return WaitUntil([&] { return fs::exists(folder_ / "after"); }) && Shows("[after]");
    }
    int ExitCode() const { return NumberInFile(folder_ / "code"); }
    bool SettingsKept() const {
        const std::string before = test_support::FileBytes(folder_ / "before");
        return !before.empty() && before == test_support::FileBytes(folder_ / "after");
    }

  private:
    static fs::path WriteScript(const test_support::ScratchFolder& folder,
                                const std::string& ending, const std::string& before) {
        std::ofstream(folder / "run.sh")
            << "stty -g > before\n"
            << before << "\n"
            << "sh -c 'echo $$ > pid; exec \"$0\" \"$1\"' " CONSOLE_DEMO " " << ending << "\n"
            << "echo $? > code\n"
            << "stty -g > after\n"
            << "printf '[after]'\n"
            << "sleep 600\n";
        return folder / "run.sh";
    }

    test_support::ScratchFolder folder_;
    fs::path script_;
    test_support::TmuxTerminal terminal_;
};

struct EndingCase {
    const char* Name;
    const char* Ending;  // the demo's argument
    const char* Keys;    // sent while it waits, for tmux send-keys
    int Signal;          // sent while it waits, after the keys
    int ExitCode;
    const char* LastRow;  // the program's last row; the shell's output goes on below it
};

using test_support::PrintTo;

class TerminalEndingTest : public ::testing::TestWithParam<EndingCase> {};

TEST_P(TerminalEndingTest, GivesTheTerminalBackAndLeavesTheScreenAsItWas) {
    if (!HaveTmux()) {
        GTEST_SKIP() << "tmux is not installed";
    }
    const EndingCase& c = GetParam();
    TmuxPane pane(c.Ending);
    ASSERT_TRUE(pane.Shows("keys:")) << pane.Screen();
    EXPECT_EQ(pane.Tmux("display -p '#{alternate_on}'"), "0\n") << "no alternate screen";
    if (*c.Keys != '\0') {
        pane.SendKeys(c.Keys);
    }
    if (*c.Keys != '\0' && c.Signal != 0) {
        ASSERT_TRUE(pane.Shows("keys: 97"));
    }
    if (c.Signal != 0) {
        ASSERT_EQ(kill(pane.DemoPid(), c.Signal), 0);
    }

    ASSERT_TRUE(pane.Ended()) << pane.Screen();
    EXPECT_EQ(pane.ExitCode(), c.ExitCode);
    EXPECT_TRUE(pane.SettingsKept()) << "stty -g differs after the program";
    const std::string screen = pane.Screen();
    EXPECT_NE(screen.find("  YELLOW ON BLUE light red blink"), std::string::npos) << screen;
    EXPECT_NE(screen.find(std::string("\n") + c.LastRow + "\n[after]\n"), std::string::npos)
        << screen;
}

INSTANTIATE_TEST_SUITE_P(
    Endings, TerminalEndingTest,
    ::testing::Values(EndingCase{"ReturnFromMain", "return", "a Up F12 Enter", 0, 0, "last"},
                      EndingCase{"ExitProgram", "exit", "Enter", 0, 3, "last"},
                      // Ctrl-Break acts at once, before the key typed ahead of it is read.
                      EndingCase{"CtrlBreak", "break", "a 'C-\\'", 0, 255, "keys:^C"},
                      EndingCase{"Sigterm", "return", "a", SIGTERM, 128 + SIGTERM, "keys: 97"},
                      EndingCase{"Sighup", "return", "a", SIGHUP, 128 + SIGHUP, "keys: 97"},
                      EndingCase{"Sigint", "return", "a", SIGINT, 128 + SIGINT, "keys: 97"},
                      EndingCase{"SigtermWhileBusy", "busy", "", SIGTERM, 128 + SIGTERM, "keys:"}),
    RowName());

TEST(Terminal, ShowsColoursCodePageGlyphsAndKeyCodes) {
    if (!HaveTmux()) {
        GTEST_SKIP() << "tmux is not installed";
    }
    TmuxPane pane("return");
    ASSERT_TRUE(pane.Shows("keys:"));
    pane.SendKeys("a Up Left F1 F10 F11 F12 Home End PPage NPage IC DC BSpace Escape C-c C-s");
    ASSERT_TRUE(
        pane.Shows("keys: 97 0 72 0 75 0 59 0 68 0 133 0 134 0 71 0 79 0 73 0 81 0 82 "
                   "0 83 8 27 3 19"))
        << pane.Screen();

    const std::string coloured = pane.ColouredScreen();
    // Yellow is the bright form of brown; the adapter's blue is the terminal's colour 4.
    EXPECT_NE(coloured.find("\x1b[93m\x1b[44mYELLOW ON BLUE"), std::string::npos) << coloured;
    EXPECT_NE(coloured.find("\x1b[91m\x1b[40m light red "), std::string::npos) << coloured;
    EXPECT_NE(coloured.find("\x1b[5m\x1b[92mblink"), std::string::npos) << coloured;
    EXPECT_NE(pane.Screen().find(" ░♥ß\n"), std::string::npos) << pane.Screen();
    pane.SendKeys("Enter");
    EXPECT_TRUE(pane.Ended());
}

TEST(Terminal, RedrawsTheScreenAfterAResize) {
    if (!HaveTmux()) {
        GTEST_SKIP() << "tmux is not installed";
    }
    TmuxPane pane("return");
    ASSERT_TRUE(pane.Shows("keys:"));
    pane.Tmux("resize-window -x 20 -y 5");
    ASSERT_TRUE(WaitUntil([&] { return pane.Tmux("display -p '#{pane_width}'") == "20\n"; }));
    pane.Tmux("resize-window -x 80 -y 25");
    EXPECT_TRUE(pane.Shows("  YELLOW ON BLUE light red blink ░♥ß\n")) << pane.Screen();
    pane.SendKeys("Enter");
    EXPECT_TRUE(pane.Ended());
}

// A terminal description of its own: xterm-256color without the capabilities `cancelled` names
// ("clear@,ed@,"), compiled into `folder`; the environment that makes the demo use it.
std::string ReducedXterm(const test_support::ScratchFolder& folder, const std::string& cancelled) {
    std::ofstream(folder / "reduced.src")
        << "stn-reduced|xterm-256color without some capabilities,\n\t" << cancelled
        << " use=xterm-256color,\n";
    const fs::path terminfo = folder / "terminfo";
    const auto compiled = test_support::RunShell("tic -x -o " + terminfo.string() + " " +
                                                 (folder / "reduced.src").string() + " 2>&1");
    EXPECT_EQ(compiled.ExitCode, 0) << compiled.Output;
    return "TERMINFO=" + terminfo.string() + " TERM=stn-reduced";
}

struct WholeClearCase {
    const char* Name;
    const char* Cancelled;  // capabilities the terminal lacks; none: xterm-256color itself
};

class TerminalWholeClearTest : public ::testing::TestWithParam<WholeClearCase> {};

// A terminal larger than the console's 80x25, full of earlier text: the console's clear blanks
// all of it, also beside and below the cells it shows, with whichever way of erasing the
// terminal has; the end gives the terminal back as always.
TEST_P(TerminalWholeClearTest, BlanksTheWholeTerminalNotOnlyTheConsolesCells) {
    if (!HaveTmux()) {
        GTEST_SKIP() << "tmux is not installed";
    }
    const WholeClearCase& c = GetParam();
    const test_support::ScratchFolder terminfo_folder;
    PaneSetup setup{132, 43, "TERM=xterm-256color",
                    "for row in $(seq 50); do printf 'MARK%.0s' $(seq 33); echo; done"};
    if (*c.Cancelled != '\0') {
        setup.Environment = ReducedXterm(terminfo_folder, c.Cancelled);
    }
    TmuxPane pane("return", setup);
    ASSERT_TRUE(pane.Shows("keys:")) << pane.Screen();
    EXPECT_EQ(pane.Screen().find("MARK"), std::string::npos) << pane.Screen();
    EXPECT_NE(pane.Screen().find("  YELLOW ON BLUE light red blink"), std::string::npos);

    pane.SendKeys("Enter");
    ASSERT_TRUE(pane.Ended()) << pane.Screen();
    EXPECT_EQ(pane.ExitCode(), 0);
    EXPECT_TRUE(pane.SettingsKept()) << "stty -g differs after the program";
    EXPECT_EQ(pane.Screen().find("MARK"), std::string::npos) << pane.Screen();
}

INSTANTIATE_TEST_SUITE_P(Erasing, TerminalWholeClearTest,
                         ::testing::Values(WholeClearCase{"ClearScreen", ""},
                                           WholeClearCase{"ClearToEndOfScreen", "clear@,"},
                                           WholeClearCase{"ClearEachLine", "clear@, ed@,"}),
                         RowName());

TEST(StreamConsole, WritesTextAndLineEndsOnlyAndReadsKeysFromStandardInput) {
    const std::string output =
        test_support::RunShell("printf 'ab\\n' | " CONSOLE_DEMO " return; echo \"[$?]\"").Output;
    EXPECT_EQ(output, "YELLOW ON BLUE light red blink \xB0\x03\xE1 \nkeys: 97 98 end\nlast[0]\n");
}

}  // namespace
