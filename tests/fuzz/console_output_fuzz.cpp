// Writes arbitrary texts at arbitrary positions and colours on the test console, and compares
// every cell, the cursor and the bells with a plain model of the 80x25 screen's rules; then reads
// a line from arbitrary keys.

#include <fuzzer/FuzzedDataProvider.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/console/console.h"
#include "platform/console/console_test_seam.h"
#include "platform/time/time_source.h"
#include "tests/fuzz/fuzz_check.h"

namespace {

// Runs each input's operations on the console and on a ScreenModel in step, so each console call
// is paired with a model call given the same arguments. The cursor is compared after each
// operation, the cells and bells once at the end by CheckScreen. CheckReadLine runs last: it uses
// up the remaining bytes, and the model does not follow what the keys do to the screen.
constexpr int kReadLineLimit = 126;

struct ModelCell {
    std::uint8_t Character = ' ';
    std::uint8_t Attribute = 7;
};

// The screen as the console's rules describe it: control codes 7, 8, 10 and 13 move or ring,
// every other code is shown and moves the cursor on, wrapping after column 80 and scrolling below
// row 25.
struct ScreenModel {
    std::array<std::array<ModelCell, kScreenColumns>, kScreenRows> Cells{};
    int Column = 1;
    int Row = 1;
    std::uint8_t Attribute = 7;
    int Bells = 0;

    // Positions count from 1, as on the console, so 80,25 is Cells[24][79]. Nothing checks the
    // range here; the callers keep to 1..80 and 1..25.
    ModelCell& At(int column, int row) {
        return Cells[static_cast<std::size_t>(row - 1)][static_cast<std::size_t>(column - 1)];
    }
    // Blanks take the current attribute, not the default 7. The attribute and the bell count
    // survive a clear.
    void Clear() {
        for (auto& row : Cells) {
            row.fill(ModelCell{' ', Attribute});
        }
        Column = 1;
        Row = 1;
    }
    void MoveTo(int column, int row) {
        // A position with either coordinate off the screen is ignored as a whole: 81,5 changes
        // neither the column nor the row.
        if (column >= 1 && column <= kScreenColumns && row >= 1 && row <= kScreenRows) {
            Column = column;
            Row = row;
        }
    }
    // Keeps the column; only code 13 or a wrap returns it to 1.
    void LineFeed() {
        if (Row < kScreenRows) {
            ++Row;
            return;
        }
        // Rows are copied from the top down, so each is read before it is overwritten: row 2 moves
        // to row 1, then row 3 to row 2.
        for (int row = 1; row < kScreenRows; ++row) {
            Cells[static_cast<std::size_t>(row - 1)] = Cells[static_cast<std::size_t>(row)];
        }
        Cells.back().fill(ModelCell{' ', Attribute});
    }
    void Put(std::uint8_t code) {
        if (code == 7) {
            ++Bells;
        } else if (code == 8) {
            // Backspace stops at column 1 instead of going up a row, and it erases nothing.
            Column = Column > 1 ? Column - 1 : 1;
        } else if (code == 13) {
            Column = 1;
        } else if (code == 10) {
            LineFeed();
        } else {
            At(Column, Row) = ModelCell{code, Attribute};
            // The wrap happens at once, so Column never stays at 81. A character written at 80,25
            // scrolls the screen immediately and leaves the cursor at 1,25.
            if (++Column > kScreenColumns) {
                Column = 1;
                LineFeed();
            }
        }
    }
    void Write(const std::string& codes) {
        for (const char code : codes) {
            Put(static_cast<std::uint8_t>(code));
        }
    }
};

void CheckScreen(ScreenModel& model) {
    fuzz::Check(WhereX() == model.Column && WhereY() == model.Row, "the cursor is where it goes");
    for (int row = 1; row <= kScreenRows; ++row) {
        for (int column = 1; column <= kScreenColumns; ++column) {
            const platform::testing::Cell cell = platform::testing::CellAt(column, row);
            const ModelCell expected = model.At(column, row);
            // Reported here rather than through fuzz::Check, so that the message can name the cell
            // and both its values.
            if (cell.Character != expected.Character || cell.Attribute != expected.Attribute) {
                std::fprintf(stderr, "cell %d,%d holds %u/%u, expected %u/%u\n", column, row,
                             cell.Character, cell.Attribute, expected.Character,
                             expected.Attribute);
                std::abort();
            }
        }
    }
    // The model counts from 0 for each input, so this also needs the test console to start its
    // count afresh.
    fuzz::Check(platform::testing::BellCount() == model.Bells, "each bell code rings once");
}

void CheckReadLine(FuzzedDataProvider& input) {
    // With break checking on, Ctrl-C would end the program; the form reads its answer so too.
    SetBreakCheck(false);
    std::string keys = input.ConsumeRemainingBytesAsString();
    // A trailing key code 0 takes the next key as its second half, so two Enters end the line.
    keys += "\r\r";
    platform::testing::QueueKeys(keys);
    const Text line = ReadLine();
    fuzz::Check(line.Length() <= kReadLineLimit, "a line holds at most 126 characters");
    for (int i = 0; i < line.Length(); ++i) {
        fuzz::Check(line[i] >= 32, "a line holds only codes from 32 up");
    }
    fuzz::Check(WhereX() == 1, "Enter leaves the cursor at the start of a row");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider input(data, size);
    platform::FakeTimeSource clock{platform::LocalReading{}};
    platform::testing::UseTestConsole(clock);
    ScreenModel model;
    model.Clear();

    const int operations = input.ConsumeIntegralInRange(0, 24);
    // An empty provider returns the lowest value of a range, so going on without data would only
    // repeat case 0 with -2,-2.
    for (int i = 0; i < operations && input.remaining_bytes() > 0; ++i) {
        switch (input.ConsumeIntegralInRange(0, 4)) {
            case 0: {
                // The ranges reach past each edge, so refused positions are tried too.
                const int column = input.ConsumeIntegralInRange(-2, kScreenColumns + 2);
                const int row = input.ConsumeIntegralInRange(-2, kScreenRows + 2);
                GotoXY(column, row);
                model.MoveTo(column, row);
                break;
            }
            case 1: {
                const std::string text = input.ConsumeRandomLengthString(300);
                WriteText(Text(text));
                // The text can be longer than a Text holds, so the model writes only the part that
                // is kept.
                model.Write(text.substr(0, kMaxTextLength));
                break;
            }
            case 2: {
                const std::string text = input.ConsumeRandomLengthString(300);
                WriteLine(Text(text));
                // The line end is added after the cut, so even a text of full length is followed
                // by its carriage return and line feed.
                model.Write(text.substr(0, kMaxTextLength) + "\r\n");
                break;
            }
            case 3: {
                const auto attribute = input.ConsumeIntegral<std::uint8_t>();
                SetTextAttribute(attribute);
                // Only later writes, clears and scrolled-in rows use the new attribute; cells
                // already on the screen keep theirs.
                model.Attribute = attribute;
                break;
            }
            default:
                ClearScreen();
                model.Clear();
                break;
        }
        fuzz::Check(WhereX() == model.Column && WhereY() == model.Row,
                    "the cursor is where it goes");
    }
    CheckScreen(model);
    CheckReadLine(input);
    platform::testing::StopTestConsole();
    return 0;
}
