// Types arbitrary key streams into the setup form's field editor on the test console and checks
// the field it returns and what the row shows.

#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/console/console.h"
#include "platform/console/console_test_seam.h"
#include "platform/time/time_source.h"
#include "setup/field_editor.h"
#include "setup/setup_entries.h"
#include "tests/fuzz/fuzz_check.h"

namespace {

constexpr int kFieldColumn = 37;
// The widest field whose cursor stays inside its row, as with every field of the form (the
// widest, the comment, has 39 characters). A wider one would wrap the cursor to the next row,
// where Backspace cannot reach back.
constexpr int kWidestField = kScreenColumns - kFieldColumn;
constexpr char kCtrlC = 3;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider input(data, size);
    platform::FakeTimeSource clock{platform::LocalReading{}};
    platform::testing::UseTestConsole(clock);
    const int row = input.ConsumeIntegralInRange(1, kScreenRows);
    Entries = SetupEntries{};
    Entries.FieldLimit = input.ConsumeIntegralInRange<std::int16_t>(0, kWidestField);
    SetTextAttribute(14);
    GotoXY(kFieldColumn, row);

    // Ctrl-C ends the whole program, which a fuzzer cannot follow; the tests cover it.
    std::string keys;
    for (const char key : input.ConsumeRemainingBytesAsString()) {
        if (key != kCtrlC) {
            keys += key;
        }
    }
    // A trailing key code 0 takes the next key as its second half, so two Enters end the field.
    keys += "\r\r";
    platform::testing::QueueKeys(keys);
    EditField();

    const Text& field = Entries.FieldBuffer;
    fuzz::Check(field.Length() <= Entries.FieldLimit, "the field keeps to its limit");
    fuzz::Check(field.Empty() || field[field.Length() - 1] != ' ', "no trailing blank is kept");
    for (int i = 0; i < field.Length(); ++i) {
        fuzz::Check(field[i] >= 32 && field[i] != 127,
                    "the field holds printable characters and those of the code page");
    }
    // The row shows the field from its column, and blanks after it: an erased character is
    // blanked on the screen too, and nothing is written outside the field's row.
    std::string shown(static_cast<std::size_t>(kFieldColumn - 1), ' ');
    shown += field.View();
    shown.resize(kScreenColumns, ' ');
    for (int other = 1; other <= kScreenRows; ++other) {
        fuzz::CheckSame(platform::testing::RowText(other),
                        other == row ? shown : std::string(kScreenColumns, ' '), "a row");
    }
    platform::testing::StopTestConsole();
    return 0;
}
