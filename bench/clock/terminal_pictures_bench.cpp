// Measures, in one run, the bytes the clock sends over a minute (which holds a change of minute)
// to a terminal that shows sixel pictures and to one that shows kitty pictures, side by side:
// each a 100x30 pseudo-terminal whose far side answers as that terminal would, with cells of
// 10x19 pixels. Usage: terminal_pictures_bench [BIN_DIR]   (default: build/release/bin)

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "tests/support/answering_terminal.h"
#include "tests/support/scratch_folder.h"

namespace {

namespace fs = std::filesystem;
using std::chrono::milliseconds;

constexpr milliseconds kSettle{3000};
constexpr milliseconds kMeasured{60000};

struct Measured {
    const char* Name;
    std::string Answer;
    std::unique_ptr<test_support::AnsweringTerminal> Terminal;
};

}  // namespace

int main(int argc, char** argv) {
    const fs::path bin = fs::absolute(argc > 1 ? argv[1] : "build/release/bin");
    const fs::path program = bin / "stnclock-vga";
    if (!fs::exists(program)) {
        std::fprintf(stderr, "%s is not built\n", program.c_str());
        return 1;
    }
    test_support::ScratchFolder scratch;
    std::ofstream(scratch.Path() / "CALLSIGN.CFG")
        << "Q1ABC\r\nGeneral\r\nPortable station\r\n-5\r\n";
    // Not exec'd: the shell stays, so that the clock is found as its child.
    const std::string line =
        "env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER -u "
        "COLORTERM TERM=xterm-256color LC_ALL=C.UTF-8 '" +
        program.string() + "'; echo $? >/dev/null";
    Measured measured[] = {{"sixel", "\x1b[4;570;1000t\x1b[?62;4c", nullptr},
                           {"kitty", "\x1b_Gi=31;OK\x1b\\\x1b[4;570;1000t\x1b[?62c", nullptr}};
    for (Measured& one : measured) {
        one.Terminal = std::make_unique<test_support::AnsweringTerminal>(
            scratch.Path(), line, test_support::PseudoTerminalSize{30, 100, 0, 0});
        if (!one.Terminal->WaitForQuestions(milliseconds(10000))) {
            std::fprintf(stderr, "%s: the clock asked nothing\n", one.Name);
            return 1;
        }
        one.Terminal->Type(one.Answer);
    }
    const auto run_both = [&measured](milliseconds how_long) {
        const auto until = std::chrono::steady_clock::now() + how_long;
        while (std::chrono::steady_clock::now() < until) {
            for (Measured& one : measured) {
                one.Terminal->Run(milliseconds(5));
            }
        }
    };
    run_both(kSettle);
    for (Measured& one : measured) {
        one.Terminal->Record();
    }
    run_both(kMeasured);
    for (const Measured& one : measured) {
        std::printf("%s: %zu bytes over %lld s, peak memory %ld KiB\n", one.Name,
                    one.Terminal->Recorded().size(),
                    static_cast<long long>(kMeasured.count() / 1000),
                    test_support::PeakMemoryKib(one.Terminal->Program()));
    }
    std::printf("kitty / sixel: %.2f\n",
                static_cast<double>(measured[1].Terminal->Recorded().size()) /
                    static_cast<double>(measured[0].Terminal->Recorded().size()));
    return 0;
}
