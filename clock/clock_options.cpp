/*
 * Turns the command line into clock options and writes the help and refusal texts, all from one
 * table of option rows. SetCommandLine keeps the line as one text and has to come first; the
 * functions that walk the arguments cut that text afresh with SplitArguments. A word that begins
 * with a dash, unless it is four characters long, is split at its equals sign, looked up in the
 * table and passed to its row's Store function; other words go through ApplyPeriodArgument.
 * CommandLineProblem makes a trial reading into options of its own and returns the first refusal.
 * ReadClockOptions then fills the shared Options and drops the messages, so it relies on that
 * trial having come before.
 */
#include "clock/clock_options.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <optional>
#include <vector>

#include "clock/clock_state.h"
#include "lib/stnutil/text_routines.h"
#include "platform/rig/rig_monitor.h"

namespace {

constexpr int kArgumentLimit = 25;
constexpr int kAlarmArgumentLength = 4;
// The blank and all control codes below it, tabs and line ends among them, separate arguments.
constexpr unsigned char kLastSeparator = 32;
// Options no nearer than this are not offered in place of a misspelt one.
constexpr std::size_t kFarthestSuggestion = 2;
// An unknown option is named with at most this many characters of it.
constexpr std::size_t kLongestNamed = 40;

using Kind = OptionValueKind;

// As for each Store function of the table, the returned text is empty when the value was taken and
// otherwise says why it was refused. A period word has no value to refuse.
std::string StoreMilitaryTime(const OptionValue&, ClockOptions& options) {
    options.MilitaryTime = true;
    return {};
}

// UTC is shown in 24-hour form, so ZT sets both flags. MT sets one and clears nothing, so "ZT MT"
// and "MT ZT" both end as ZT.
std::string StoreZuluTime(const OptionValue&, ClockOptions& options) {
    options.MilitaryTime = true;
    options.ZuluTime = true;
    return {};
}

// A half that does not parse gives 0, without a message.
std::string StoreAlarmTime(const OptionValue& value, ClockOptions& options) {
    const BoundedText<kArgumentLimit> text(value.Typed);
    // MidStr counts from 1 here: "0730" gives "07" for the hour and "30" for the minute.
    options.AlarmHour = static_cast<std::int16_t>(ParseInteger(MidStr(text, 1, 2)).Value);
    options.AlarmMinute = static_cast<std::int16_t>(ParseInteger(MidStr(text, 3, 2)).Value);
    return {};
}

std::string StoreIdentMinutes(const OptionValue& value, ClockOptions& options) {
    // The number is the row's default or has passed its Fewest and Most in ReadOption. Those
    // bounds must fit 16 bits, or this cast would change the value. The clock loop takes 0 as no
    // timer.
    options.IdentMinutes = static_cast<std::int16_t>(value.Number);
    return {};
}

std::string StoreRigctld(const OptionValue& value, ClockOptions& options) {
    // The address reader's own message, if it has one, is passed on as the refusal.
    return ReadRigctldAddress(value.Typed, options.Rig);
}

std::string StoreFlrig(const OptionValue& value, ClockOptions& options) {
    return ReadFlrigAddress(value.Typed, options.Rig);
}

std::string StoreRigModel(const OptionValue& value, ClockOptions& options) {
    options.Rig.Model = value.Number;
    return {};
}

std::string StoreRigDevice(const OptionValue& value, ClockOptions& options) {
    // Typed may be a view into the kept command line, so the path is copied to outlive a later
    // SetCommandLine.
    options.Rig.Device = std::string(value.Typed);
    return {};
}

std::string StoreRigSpeed(const OptionValue& value, ClockOptions& options) {
    return ReadRigSpeed(value.Typed, options.Rig);
}

// New options are never exactly four characters long: four characters are an alarm time.
constexpr std::array kOptionTable = {
    ClockOption{.Name = "MT",
                .Kind = Kind::PeriodWord,
                .Help = "24-hour local time (the default is 12-hour local time)",
                .Store = StoreMilitaryTime},
    ClockOption{.Name = "ZT",
                .Kind = Kind::PeriodWord,
                .Help = "24-hour UTC: local time plus the station file's hours to UTC",
                .Store = StoreZuluTime},
    ClockOption{.Name = "HHMM",
                .Kind = Kind::AlarmTime,
                .Help = "play the Morse message at this hour and minute (UTC with ZT); any "
                        "argument of four characters is an alarm time",
                .Store = StoreAlarmTime},
    ClockOption{.Name = "--ident",
                .Kind = Kind::OptionalNumber,
                .ValueName = "N",
                .Fewest = kFewestIdentMinutes,
                .Most = kMostIdentMinutes,
                .Default = kDefaultIdentMinutes,
                .Unit = "minutes",
                .Help = "the identification timer, every N minutes (10 without =N): Space or a "
                        "click on the window starts the count (again after each "
                        "identification), Backspace or a right click stops it; when it runs out "
                        "the screen shows ID NOW and the callsign sounds in Morse, again every "
                        "period until the count is started again",
                .Store = StoreIdentMinutes},
    ClockOption{.Name = "--rig",
                .Kind = Kind::AnyText,
                .ValueName = "HOST[:PORT]",
                .Help = "show ON THE AIR, the frequency and the mode while the rig that rigctld "
                        "serves there (port 4532 when none is given) transmits, and RIG ? while "
                        "it does not answer; with --ident, its transmissions also start the "
                        "count, and as many quiet minutes end it",
                .Store = StoreRigctld},
    ClockOption{.Name = "--flrig",
                .Kind = Kind::OptionalText,
                .ValueName = "HOST[:PORT]",
                .DefaultText = "localhost",
                .Help = "the same for the rig that flrig serves there (this machine and port "
                        "12345 when not given)",
                .Store = StoreFlrig},
    ClockOption{.Name = "--rig-model",
                .Kind = Kind::Number,
                .ValueName = "N",
                .Fewest = 1,
                .Most = kLastRigModel,
                .Help = "the same for a rig of Hamlib's model N (rigctl -l lists them) on the "
                        "control port that --rig-device names, without rigctld",
                .Store = StoreRigModel},
    ClockOption{.Name = "--rig-device",
                .Kind = Kind::AnyText,
                .ValueName = "PATH",
                .Help = "the rig's control port for --rig-model, as /dev/ttyUSB0",
                .Store = StoreRigDevice},
    ClockOption{.Name = "--rig-speed",
                .Kind = Kind::AnyText,
                .ValueName = "BAUD",
                .Help = "the control port's serial speed, one of those Hamlib sets (150 to "
                        "500000 baud)",
                .Store = StoreRigSpeed},
    ClockOption{.Name = "--check-options",
                .Kind = Kind::Flag,
                .Help = "check the other arguments as the clock reads them and end, without "
                        "the station file or the screen: exit status 0 when the clock takes "
                        "them, else 2 with the reason on the standard error",
                .Request = ProgramRequest::CheckOptions},
    ClockOption{.Name = "--help",
                .Kind = Kind::Flag,
                .Help = "show this help and end",
                .Request = ProgramRequest::Help},
    ClockOption{.Name = "--version",
                .Kind = Kind::Flag,
                .Help = "show the version and end",
                .Request = ProgramRequest::Version},
};

// The line as last set. SplitArguments hands out views into it, so they must not be used after the
// next SetCommandLine.
std::string command_line_text;

// The cast matters where char is signed: a byte above 127 would otherwise be negative and count as
// a separator, cutting UTF-8 values apart.
bool IsSeparator(char character) {
    return static_cast<unsigned char>(character) <= kLastSeparator;
}

// The arguments of the kept command line: each a maximal run of characters above code 32; quotes
// mean nothing.
std::vector<std::string_view> SplitArguments() {
    std::vector<std::string_view> arguments;
    const std::string_view line = command_line_text;
    std::size_t position = 0;
    while (position < line.size()) {
        while (position < line.size() && IsSeparator(line[position])) {
            ++position;
        }
        const std::size_t start = position;
        while (position < line.size() && !IsSeparator(line[position])) {
            ++position;
        }
        // Separators at the end of the line leave start at the line's end, and no empty argument
        // is added for them.
        if (position > start) {
            arguments.push_back(line.substr(start, position - start));
        }
    }
    return arguments;
}

// Folds the letter case, so that "mt" equals the table's "MT". Only words under the period's rule
// come here; option values must keep the case they were typed in.
BoundedText<kArgumentLimit> Cleaned(std::string_view raw) {
    return UpperCase(Trim(Text(raw)));
}

// An argument of four characters is an alarm time even when it begins with "-" ("-1-1").
bool IsOptionArgument(std::string_view raw) {
    // The length is that of the whole word, value included. So "-h" is an option, though an
    // unknown one, while "-1-1" is not, and a new option whose name and value together could make
    // four characters would be read as an alarm time.
    return raw.starts_with('-') && raw.size() != kAlarmArgumentLength;
}

// Keeps MT, ZT and HHMM from being found, or suggested, as options; ApplyPeriodArgument picks out
// those rows by their kind.
bool TakesName(const ClockOption& option) {
    return option.Kind != Kind::PeriodWord && option.Kind != Kind::AlarmTime;
}

// Folds A to Z only and ignores the locale, which is enough for the ASCII names of the table.
char LowerCase(char character) {
    return character >= 'A' && character <= 'Z' ? static_cast<char>(character - 'A' + 'a')
                                                : character;
}

bool SameName(std::string_view typed, std::string_view name) {
    // The sizes are compared first because std::equal reads as many characters of the name as the
    // typed text has.
    return typed.size() == name.size() &&
           std::equal(typed.begin(), typed.end(), name.begin(),
                      [](char a, char b) { return LowerCase(a) == LowerCase(b); });
}

// An option argument split at its first "=".
struct TypedOption {
    // Both views point into the argument that was split.
    std::string_view Name;
    // Absent without an equals sign, empty when nothing follows it: "--flrig" takes the default
    // text, "--flrig=" passes on an empty one.
    std::optional<std::string_view> Value;
};

TypedOption SplitOption(std::string_view raw) {
    const std::size_t equals = raw.find('=');
    if (equals == std::string_view::npos) {
        return {raw, std::nullopt};
    }
    // Later equals signs stay in the value: "--rig-device=a=b" gives the name "--rig-device" and
    // the value "a=b".
    return {raw.substr(0, equals), raw.substr(equals + 1)};
}

const ClockOption* FindOption(std::string_view typed_name) {
    for (const ClockOption& option : kOptionTable) {
        if (TakesName(option) && SameName(typed_name, option.Name)) {
            return &option;
        }
    }
    return nullptr;
}

// Digits only, without overflow: no sign, blank or exponent slips through.
std::optional<int> NumberWithin(std::string_view digits, int fewest, int most) {
    if (digits.empty()) {
        return std::nullopt;
    }
    long long number = 0;
    for (const char digit : digits) {
        if (digit < '0' || digit > '9') {
            return std::nullopt;
        }
        number = number * 10 + (digit - '0');
        // Checked after each digit, so the number is never above an int's range before the next
        // multiplication and long long cannot overflow, however many digits come. With a most of
        // 30, "312" is refused at 31. Leading zeros are allowed: "007" is 7.
        if (number > most) {
            return std::nullopt;
        }
    }
    if (number < fewest) {
        return std::nullopt;
    }
    return static_cast<int>(number);
}

std::string RangeText(const ClockOption& option) {
    const std::string value_name(option.ValueName);
    const std::string bounds =
        " from " + std::to_string(option.Fewest) + " to " + std::to_string(option.Most);
    // Completes "takes" in a refusal and stands in brackets in the help. A row without a unit
    // gives "a whole number N from 1 to ...", one with a unit "N whole minutes from ...".
    if (option.Unit.empty()) {
        return "a whole number " + value_name + bounds;
    }
    return value_name + " whole " + std::string(option.Unit) + bounds;
}

// Reads the value of a known option by its row's kind and bounds, and keeps it: an empty text,
// or why it is refused.
std::string ReadOption(const ClockOption& option, std::string_view raw,
                       const std::optional<std::string_view>& value, ClockOptions& options) {
    const std::string name(option.Name);
    const std::string form = name + "=" + std::string(option.ValueName);
    switch (option.Kind) {
        case Kind::Flag:
            if (value) {
                return std::string(raw) + ": " + name + " takes no value";
            }
            // The table's flags carry a Request and no Store, so here they are just accepted;
            // FindProgramRequest is what acts on them.
            return option.Store != nullptr ? option.Store({}, options) : std::string();
        case Kind::OptionalNumber:
        case Kind::Number: {
            // Only a missing value takes the default, and it is stored without a look at the
            // bounds. "--ident=" has a value, an empty one, and is refused below.
            if (!value && option.Kind == Kind::OptionalNumber) {
                return option.Store({{}, option.Default}, options);
            }
            const std::optional<int> number =
                NumberWithin(value.value_or(""), option.Fewest, option.Most);
            if (!number) {
                return std::string(raw) + ": " + form + " takes " + RangeText(option);
            }
            // A missing value was read as empty text above and refused, so the value is present
            // when it is dereferenced here.
            return option.Store({*value, *number}, options);
        }
        case Kind::AnyText:
            if (!value || value->empty()) {
                return name + " needs a value, as " + form;
            }
            return option.Store({*value, 0}, options);
        case Kind::OptionalText:
            // An empty value is not caught here, unlike for AnyText; the row's Store function
            // decides about it.
            return option.Store({value.value_or(option.DefaultText), 0}, options);
        case Kind::PeriodWord:
        case Kind::AlarmTime:
            break;
    }
    return {};
}

// The period's rule: "MT", "ZT", any other four characters an alarm time, the rest ignored.
void ApplyPeriodArgument(const BoundedText<kArgumentLimit>& argument, ClockOptions& options) {
    for (const ClockOption& option : kOptionTable) {
        // The period words are tried before the length, so a new one of four characters would win
        // over an alarm time.
        if (option.Kind == Kind::PeriodWord &&
            argument == BoundedText<kArgumentLimit>(option.Name)) {
            option.Store({}, options);
            return;
        }
    }
    if (argument.Length() == kAlarmArgumentLength) {
        // A named copy, because the option value handed to Store below is a view that needs its
        // text alive during the call.
        const std::string text = argument.ToString();
        for (const ClockOption& option : kOptionTable) {
            if (option.Kind == Kind::AlarmTime) {
                option.Store({text, 0}, options);
            }
        }
    }
}

// Edits between two names, a swap of neighbours counting as one, in any letter case.
std::size_t Distance(std::string_view a, std::string_view b) {
    // d[i][j] is the least number of edits that turn the first i characters of a into the first j
    // of b. Row 0 and column 0 stand for the empty beginnings, hence the extra one in both sizes.
    std::vector<std::vector<std::size_t>> d(a.size() + 1, std::vector<std::size_t>(b.size() + 1));
    for (std::size_t i = 0; i <= a.size(); ++i) {
        d[i][0] = i;
    }
    for (std::size_t j = 0; j <= b.size(); ++j) {
        d[0][j] = j;
    }
    for (std::size_t i = 1; i <= a.size(); ++i) {
        for (std::size_t j = 1; j <= b.size(); ++j) {
            const std::size_t change = LowerCase(a[i - 1]) == LowerCase(b[j - 1]) ? 0 : 1;
            // The three ways to get here: drop a character of a, add one of b, or put one in place
            // of the other, which costs nothing when they are equal.
            d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + change});
            // The last two characters of both beginnings are the same pair, swapped. For "hlep"
            // and "help" at i = 3 and j = 3 this gives d[1][1] + 1 = 1 where single edits give 2.
            // The tests for i and j above 1 keep the indexes from going below 0.
            if (i > 1 && j > 1 && LowerCase(a[i - 1]) == LowerCase(b[j - 2]) &&
                LowerCase(a[i - 2]) == LowerCase(b[j - 1])) {
                d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
            }
        }
    }
    return d[a.size()][b.size()];
}

std::string_view WithoutDashes(std::string_view name) {
    // For a name of nothing but dashes the search gives npos, and substr would throw; the smaller
    // of the two gives an empty text instead.
    return name.substr(std::min(name.find_first_not_of('-'), name.size()));
}

bool StartsLike(std::string_view name, std::string_view start) {
    return name.size() >= start.size() && SameName(start, name.substr(0, start.size()));
}

// The known option a misspelt one most likely meant: the only one it begins ("-h" for --help),
// else the nearest within a few edits; null when none is close.
const ClockOption* NearestOption(std::string_view typed_name) {
    const std::string_view typed = WithoutDashes(typed_name);
    const ClockOption* begun = nullptr;
    int begun_count = 0;
    const ClockOption* nearest = nullptr;
    // One more than the limit, so that the strict comparison below lets in distances up to the
    // limit and keeps the earlier row of the table on a tie.
    std::size_t nearest_distance = kFarthestSuggestion + 1;
    for (const ClockOption& option : kOptionTable) {
        if (!TakesName(option)) {
            continue;
        }
        const std::string_view name = WithoutDashes(option.Name);
        // Every name starts with the empty text, so a bare "--" must not count as a beginning.
        if (!typed.empty() && StartsLike(name, typed)) {
            begun = &option;
            ++begun_count;
        }
        const std::size_t distance = Distance(typed, name);
        if (distance < nearest_distance) {
            nearest = &option;
            nearest_distance = distance;
        }
    }
    // A beginning shared by several names settles nothing: "--rig-" begins three, so the distance
    // decides and gives --rig, one edit away. "-h" begins only --help and is suggested, although
    // it is three edits off.
    return begun_count == 1 ? begun : nearest;
}

std::string UnknownOptionMessage(std::string_view typed_name) {
    std::string named(typed_name.substr(0, kLongestNamed));
    // Only printable ASCII is written back, so the line cannot drive the terminal.
    std::replace_if(
        named.begin(), named.end(), [](char c) { return static_cast<unsigned char>(c) > 126; },
        '?');
    if (typed_name.size() > kLongestNamed) {
        named += "...";
    }
    std::string message = "unknown option " + named + " (see --help)";
    // The whole typed name is compared, not the shortened one. "--idnet" ends as "did you mean
    // --ident[=N]?".
    if (const ClockOption* nearest = NearestOption(typed_name); nearest != nullptr) {
        message += "; did you mean " + OptionForm(*nearest) + "?";
    }
    return message;
}

// Wraps one paragraph into lines of at most `width` characters after `indent` blanks; the first
// line's indent is the caller's.
std::string Wrapped(std::string_view paragraph, std::size_t indent, std::size_t width) {
    std::string text;
    std::size_t column = indent;
    std::size_t position = 0;
    while (position < paragraph.size()) {
        const std::size_t end = std::min(paragraph.find(' ', position), paragraph.size());
        const std::string_view word = paragraph.substr(position, end - position);
        // The column is past the indent once the line holds a word, so a first word gets no blank
        // before it and one too long for the width stands uncut on a line of its own. The 1 is the
        // blank before the word; a line of exactly the width still fits.
        if (column > indent && column + 1 + word.size() > width) {
            text += '\n';
            text.append(indent, ' ');
            column = indent;
        } else if (column > indent) {
            text += ' ';
            ++column;
        }
        text += word;
        column += word.size();
        // Skips the blank; after the last word this lies one past the end, which ends the loop.
        position = end + 1;
    }
    return text + "\n";
}

}  // namespace

std::span<const ClockOption> ClockOptionTable() {
    // The table is constant and lives as long as the program, so the span stays valid.
    return kOptionTable;
}

// The form shown in the help and in suggestions: brackets mark a value that may be left out, as in
// "--ident[=N]" against "--rig-model=N".
std::string OptionForm(const ClockOption& option) {
    const std::string name(option.Name);
    switch (option.Kind) {
        case Kind::OptionalNumber:
        case Kind::OptionalText:
            return name + "[=" + std::string(option.ValueName) + "]";
        case Kind::Number:
        case Kind::AnyText:
            return name + "=" + std::string(option.ValueName);
        case Kind::PeriodWord:
        case Kind::AlarmTime:
        case Kind::Flag:
            break;
    }
    return name;
}

std::string ClockUsage(std::string_view program_name) {
    constexpr std::size_t kHelpIndent = 13;
    constexpr std::size_t kHelpWidth = 79;
    std::string usage = "Usage: ";
    usage.append(program_name);
    usage += " [MT | ZT] [HHMM] [OPTION]...\n";
    usage += Wrapped(
        "Shows the station's callsign, licence class and comment from CALLSIGN.CFG in the "
        "current directory, and the time; any key ends the display. stnprep writes the file.",
        0, kHelpWidth);
    usage += '\n';
    for (const ClockOption& option : kOptionTable) {
        std::string line = "  " + OptionForm(option);
        // The help text starts on the form's own line only if at least one blank fits between
        // them. "  --version" is 11 long and is padded to 13; "  --ident[=N]" is 13 already, so
        // its help goes to the next line.
        if (line.size() + 1 > kHelpIndent) {
            line += '\n';
            line.append(kHelpIndent, ' ');
        } else {
            line.resize(kHelpIndent, ' ');
        }
        std::string help(option.Help);
        if (option.Kind == Kind::OptionalNumber || option.Kind == Kind::Number) {
            help += " (" + RangeText(option) + ")";
        }
        usage += line + Wrapped(help, kHelpIndent, kHelpWidth);
    }
    usage += Wrapped(
        "Arguments may come in any order and letter case (the rig's values as typed). An option "
        "the clock does not know, or a value it cannot take, ends it with exit status 2 before "
        "anything is shown; any other argument is ignored.",
        0, kHelpWidth);
    return usage;
}

void SetCommandLine(int argc, const char* const* argv) {
    std::string joined;
    // The program's name at index 0 is left out. Joining with blanks drops the shell's quoting: an
    // argument that holds a blank is cut in two again by SplitArguments.
    for (int i = 1; i < argc; ++i) {
        if (i > 1) {
            joined += ' ';
        }
        joined += argv[i];
    }
    SetCommandLine(joined);
}

void SetCommandLine(const std::string& command_line) {
    command_line_text = command_line;
}

// Reads one option argument into the caller's options. An empty text means it was taken; an
// unknown name leaves the options untouched.
std::string ReadOptionArgument(std::string_view argument, ClockOptions& options) {
    const TypedOption typed = SplitOption(argument);
    const ClockOption* option = FindOption(typed.Name);
    if (option == nullptr) {
        return UnknownOptionMessage(typed.Name);
    }
    return ReadOption(*option, argument, typed.Value, options);
}

std::string CommandLineProblem() {
    // A trial copy: the shared Options are not changed by the check.
    ClockOptions options;
    for (const std::string_view raw : SplitArguments()) {
        // The period's rule refuses nothing, so the words under it have no message to give.
        if (!IsOptionArgument(raw)) {
            continue;
        }
        if (std::string problem = ReadOptionArgument(raw, options); !problem.empty()) {
            return problem;
        }
    }
    // Only after all arguments are read, since the rig options may come in any order and are
    // judged together.
    std::string problem = CheckRigOptions(options.Rig);
    // A typed model is at least 1, so 0 means that none was given. Hamlib is asked only when
    // nothing else is wrong.
    if (problem.empty() && options.Rig.Model != 0 && !platform::RigModelKnown(options.Rig.Model)) {
        problem = "--rig-model=" + std::to_string(options.Rig.Model) +
                  ": Hamlib knows no such rig model; rigctl -l lists the models";
    }
    return problem;
}

ProgramRequest FindProgramRequest() {
    for (const std::string_view raw : SplitArguments()) {
        if (!IsOptionArgument(raw)) {
            continue;
        }
        const ClockOption* option = FindOption(SplitOption(raw).Name);
        // The first request on the line wins. Values and unknown names are not judged here, so a
        // --help after a misspelt option is still found.
        if (option != nullptr && option->Request != ProgramRequest::None) {
            return option->Request;
        }
    }
    return ProgramRequest::None;
}

void ReadClockOptions() {
    // Starts from the defaults, so a second reading keeps nothing of the first in these fields.
    // AlarmHour and AlarmMinute are not among them: without an alarm argument they stay as they
    // were.
    Options.MilitaryTime = false;
    Options.ZuluTime = false;
    Options.IdentMinutes = 0;
    Options.Rig = RigOptions{};
    AlarmDue = false;
    for (const std::string_view raw : SplitArguments()) {
        if (!IsOptionArgument(raw)) {
            ApplyPeriodArgument(Cleaned(raw), Options);
            continue;
        }
        // Before the letter case is folded: the values are kept as typed. An unknown option or a
        // refused value has ended the clock before; here it leaves the options as they were.
        const TypedOption typed = SplitOption(raw);
        if (const ClockOption* option = FindOption(typed.Name); option != nullptr) {
            ReadOption(*option, raw, typed.Value, Options);
        }
    }
}
