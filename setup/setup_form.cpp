/*
 * Runs the setup form from the first prompt to the saved file. RunSetupForm draws the title and
 * passes four FormField records to AskField, which has EditField fill Entries.FieldBuffer, lets
 * the field's TakeEntry clean and check that text, and shows the result of ShownText. Entries
 * carries the accepted values to SaveStationFile, which is called only after Confirmed returns
 * true. An N starts the whole form again with empty fields.
 */
#include "setup/setup_form.h"

#include <cstdint>

#include "lib/stnutil/station_file.h"
#include "lib/stnutil/text_routines.h"
#include "platform/console/console.h"
#include "setup/field_editor.h"
#include "setup/setup_entries.h"

SetupEntries Entries;

namespace {

constexpr int kPromptColumn = 10;
// The prompts are 27 characters long and start at column 10, so typing begins at column 37. A
// prompt of another length needs this changed too, or the accepted text lands beside the typed
// one.
constexpr int kEntryColumn = 37;
constexpr int kConfirmColumn = 20;
constexpr int kConfirmRow = 21;
// Column 20 plus the 23 characters of the confirmation prompt.
constexpr int kAnswerColumn = 43;
// Counted from the prompt column, this clears columns 10 to 78 of a field's row.
constexpr std::uint16_t kRowBlankCount = 69;
constexpr std::uint16_t kTrailerBlankCount = 20;
constexpr std::int16_t kBlankCode = 32;

enum Colour : std::int16_t {
    kBlack = 0,
    kLightGrey = 7,
    kLightCyan = 11,
    kLightRed = 12,
    kLightMagenta = 13,
    kYellow = 14,
    kWhite = 15,
};

void SetForeground(Colour foreground) {
    // Also sets the background back to black, which ends the title's black on light grey.
    SetColors(foreground, kBlack, 0);
}

Text Blanks(std::uint16_t count) {
    return Replicate(count, kBlankCode);
}

struct ClassWord {
    const char* Letter;
    const char* Word;
};

constexpr ClassWord kClassWords[] = {
    {"N", "Novice"},   {"T", "Technician"},    {"G", "General"},
    {"A", "Advanced"}, {"E", "Amateur Extra"},
};

// Each field takes Entries.FieldBuffer into its own entry, cleans it and tells whether it is
// accepted; once accepted, it gives the text shown after the prompt.
struct FormField {
    int Row;
    const char* Prompt;
    std::int16_t Limit;
    bool (*TakeEntry)();
    Text (*ShownText)();
};

bool TakeCallsign() {
    Entries.CallsignEntry = Trim(UpperCase(Entries.FieldBuffer));
    int length = Entries.CallsignEntry.Length();
    // Counted after trimming, so three typed characters with a blank among the outer ones are
    // refused. The upper bound equals the field's typing limit.
    return length >= 3 && length <= 6;
}

Text ShownCallsign() {
    // The cleaned text can be shorter than what was echoed: for two blanks and W1AW, six
    // characters are on screen and four are written. The blanks cover the rest.
    return Entries.CallsignEntry + Blanks(kTrailerBlankCount);
}

bool TakeClass() {
    Text letter = Trim(UpperCase(Entries.FieldBuffer));
    // A blank entry is a valid answer here, and it must clear any class kept from an earlier pass
    // through the form.
    if (letter.Empty()) {
        Entries.ClassEntry = Text();
        return true;
    }
    for (const ClassWord& class_word : kClassWords) {
        // The field takes one character, so the whole entry is compared: e becomes E and is stored
        // as Amateur Extra. Any other letter falls through to the refusal.
        if (letter == class_word.Letter) {
            Entries.ClassEntry = Text(class_word.Word);
            return true;
        }
    }
    return false;
}

Text ShownClass() {
    Text shown = Entries.ClassEntry.Empty() ? Text("NO CLASS ENTERED") : Entries.ClassEntry;
    return shown + Blanks(kTrailerBlankCount);
}

bool TakeComment() {
    Entries.CommentEntry = Trim(Entries.FieldBuffer);
    int length = Entries.CommentEntry.Length();
    return length >= 4 && length <= 39;
}

Text ShownComment() {
    return Entries.CommentEntry + Blanks(kTrailerBlankCount);
}

bool TakeHours() {
    Entries.HoursText = Trim(Entries.FieldBuffer);
    // Enter alone means no offset, and the text itself must become 0 because the text is what gets
    // saved.
    if (Entries.HoursText.Empty()) {
        Entries.HoursText = Text("0");
    }
    ParsedInteger hours = ParseInteger(Entries.HoursText);
    if (!hours.Valid || hours.Value < -12 || hours.Value > 12) {
        return false;
    }
    Entries.HoursValue = static_cast<std::int16_t>(hours.Value);
    return true;
}

Text ShownHours() {
    return Entries.HoursText + " hours to UTC time  ";
}

constexpr FormField kCallsignField = {6, "ENTER YOUR CALLSIGN      : ", 6, TakeCallsign,
                                      ShownCallsign};
constexpr FormField kClassField = {14, "ENTER YOUR CLASS (NTGAE) : ", 1, TakeClass, ShownClass};
constexpr FormField kCommentField = {16, "ENTER A COMMENT          : ", 39, TakeComment,
                                     ShownComment};
// Three characters are just enough for -12, the longest value in the accepted range.
constexpr FormField kHoursField = {18, "HOURS TO UTC/ZULU        : ", 3, TakeHours, ShownHours};

// Asks one field until its entry is accepted; a refused entry rings the bell and is asked anew on
// a blanked row.
void AskField(const FormField& field) {
    for (;;) {
        GotoXY(kPromptColumn, field.Row);
        SetForeground(kWhite);
        WriteText(Blanks(kRowBlankCount));
        GotoXY(kPromptColumn, field.Row);
        WriteText(field.Prompt);
        SetForeground(kYellow);
        // EditField reads its limit from Entries, so this has to be set before the call.
        Entries.FieldLimit = field.Limit;
        EditField();
        bool accepted = field.TakeEntry();
        // Returns to the start of the typed text, so that the cleaned form overwrites it.
        GotoXY(kEntryColumn, field.Row);
        if (accepted) {
            break;
        }
        Beep();
    }
    WriteLine(field.ShownText());
}

void WriteTitle() {
    SetForeground(kYellow);
    ClearScreen();
    GotoXY(30, 2);
    SetColors(kBlack, kLightGrey, 0);
    WriteText(" CALLSIGN DATA SETUP ");
    SetForeground(kWhite);
}

void WriteClassLegend() {
    // The legend fills rows 8 to 13, right above the class prompt on row 14.
    GotoXY(1, 8);
    SetForeground(kLightRed);
    WriteLine("               Novice");
    WriteLine("               Technician");
    WriteLine("               General");
    WriteLine("               Advanced");
    WriteLine("               Extra");
    SetForeground(kLightMagenta);
    WriteLine("         or leave blank for no class");
}

// Asks "IS THIS OK" until the answer starts with Y or N; gives whether it was Y.
bool Confirmed() {
    for (;;) {
        GotoXY(kConfirmColumn, kConfirmRow);
        SetForeground(kLightCyan);
        WriteText(Blanks(kRowBlankCount));
        GotoXY(kConfirmColumn, kConfirmRow);
        WriteText("  IS THIS OK (Y/N) ? : ");
        SetForeground(kWhite);
        Text ConfirmAnswer = ReadLine();
        ConfirmAnswer = Trim(UpperCase(ConfirmAnswer));
        GotoXY(kAnswerColumn, kConfirmRow);
        if (ConfirmAnswer.Empty()) {
            Beep();
            continue;
        }
        // Only the first letter counts, so yep is taken as Y; the full word then replaces it on
        // screen.
        ConfirmAnswer = LeftStr(ConfirmAnswer, 1);
        if (ConfirmAnswer == "Y" || ConfirmAnswer == "N") {
            bool yes = ConfirmAnswer == "Y";
            WriteLine((yes ? Text("Yes") : Text("No ")) + Blanks(kTrailerBlankCount));
            return yes;
        }
        Beep();
    }
}

}  // namespace

void InitConsole() {
    SetRetraceWait(true);
    SetForeground(kWhite);
    ClearScreen();
    // With the check off, the break key reaches the field editor, which ends the program itself.
    // That happens before the save, so no file is written.
    SetBreakCheck(false);
}

void RunSetupForm() {
    do {
        WriteTitle();
        AskField(kCallsignField);
        WriteClassLegend();
        AskField(kClassField);
        AskField(kCommentField);
        AskField(kHoursField);
    } while (!Confirmed());
    GotoXY(35, 24);
    SetForeground(kYellow);
    WriteText("CREATING FILE..");
    SaveStationFile(Entries.CallsignEntry, Entries.ClassEntry, Entries.CommentEntry,
                    Entries.HoursText);
}

void EndSetup() {
    SetForeground(kWhite);
    ClearScreen();
}
