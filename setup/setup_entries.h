#pragma once

// The setup program's program-wide record: what the operator has typed and what the form keeps.

#include <cstdint>

#include "base/bounded_text.h"

struct SetupEntries {
    Text CallsignEntry;
    // After acceptance the class word, or empty for no class.
    Text ClassEntry;
    Text CommentEntry;
    // The field editor's text: emptied on entry to EditField, the result on return.
    Text FieldBuffer;
    // The hours-to-UTC entry as cleaned; the file receives this text, not the number.
    Text HoursText;
    // The most characters the field editor accepts; set before each EditField.
    std::int16_t FieldLimit = 0;
    // The value of HoursText, used only to check the entry.
    std::int16_t HoursValue = 0;
};

extern SetupEntries Entries;
