#pragma once

// A real terminal for tests: a private tmux server whose one pane runs a shell command, with
// keys typed into it and its screen read back.

#include <filesystem>
#include <string>

namespace test_support {

// `text` as one word for the shell.
std::string ShellQuote(const std::string& text);

bool HaveTmux();

class TmuxTerminal {
  public:
    // Starts the pane, `columns` by `rows`, running `command` in `folder` (the test's own folder
    // when empty).
    TmuxTerminal(int columns, int rows, const std::string& command,
                 const std::filesystem::path& folder = {});
    // Ends the server and with it whatever still runs in the pane, and removes its socket.
    ~TmuxTerminal();
    // One terminal owns its server; a copy would end it twice.
    TmuxTerminal(const TmuxTerminal&) = delete;
    TmuxTerminal& operator=(const TmuxTerminal&) = delete;

    // Runs a tmux command against this server; gives what it printed.
    std::string Tmux(const std::string& arguments) const;
    // Types `text` as it stands, with a carriage return as the Enter key.
    void Type(const std::string& text) const;
    // Sends keys by tmux's names for them ("Up", "C-c", "Enter").
    void SendKeys(const std::string& names) const;
    // The pane's text, one line a row, without trailing blanks.
    std::string Screen() const;
    // The pane's text with its colours and attributes as escape sequences, every row in full.
    std::string ColouredScreen() const;

  private:
    std::string socket_;
};

}  // namespace test_support
