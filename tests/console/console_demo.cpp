// A small program on the real console for the terminal tests: it writes coloured text and code
// page 437 characters, then reads keys and writes their codes until Enter, and ends as its argument
// says: "return" from main, "exit" through ExitProgram(3), "break" waiting with break checking on,
// "busy" sleeping without waiting for input (as a program blocked outside its waits) instead of
// reading keys.

#include <chrono>
#include <string>
#include <thread>

#include "platform/console/console.h"

int main(int argc, char** argv) {
    StartConsole();
    const std::string ending = argc > 1 ? argv[1] : "return";
    SetBreakCheck(ending == "break");
    ClearScreen();
    GotoXY(3, 2);
    SetTextAttribute(0x1E);
    WriteText("YELLOW ON BLUE");
    SetTextAttribute(0x0C);
    WriteText(" light red ");
    SetTextAttribute(0x8A);
    WriteText("blink");
    SetTextAttribute(0x07);
    WriteText(Text(" \xB0\x03\xE1 "));
    WriteLine("");
    WriteText("keys:");
    if (ending == "busy") {
        std::this_thread::sleep_for(std::chrono::minutes(10));
    }
    for (;;) {
        const std::uint8_t code = ReadKey();
        if (code == 13) {
            break;
        }
        WriteText(Text(" ") + IntegerToText(code));
    }
    WriteLine(" end");
    WriteText("last");
    if (ending == "exit") {
        ExitProgram(3);
    }
    return 0;
}
