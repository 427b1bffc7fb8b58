// Runs the text routines and the bounded text's joins and comparisons on arbitrary texts and
// arguments, and checks each result against what the routine promises for every input.

#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "base/bounded_text.h"
#include "lib/stnutil/text_routines.h"
#include "tests/fuzz/fuzz_check.h"

namespace {

// Splits each input into four numbers and two texts and hands them to checks that share no state.
// Most work out the expected result on standard strings; the trims are checked by their properties
// instead. Both texts are cut to kTextLimit beforehand, so a check need not allow for bytes lost
// when a Text is made from them.
constexpr std::size_t kUpperCaseLimit = 250;
constexpr std::size_t kReplicateLimit = 250;
constexpr std::size_t kTextLimit = 255;

void CheckUpperCase(std::string_view text) {
    // The result stops at 250 characters, so a text of 255 loses its last five.
    std::string expected(text.substr(0, kUpperCaseLimit));
    for (char& character : expected) {
        if (character >= 'a' && character <= 'z') {
            character = static_cast<char>(character - 32);
        }
    }
    fuzz::CheckSame(UpperCase(Text(text)).View(), expected, "UpperCase");
}

// The three checks on each side together allow just one result: "ab  " must give "ab", as "a"
// would drop a letter and "ab " would keep a blank. Only the space counts as a blank.
void CheckTrims(std::string_view text) {
    const Text trimmed_right = TrimRight(Text(text));
    const std::string_view right = trimmed_right.View();
    fuzz::Check(text.substr(0, right.size()) == right, "TrimRight keeps the front");
    fuzz::Check(right.empty() || right.back() != ' ', "TrimRight leaves no trailing blank");
    fuzz::Check(text.substr(right.size()).find_first_not_of(' ') == std::string_view::npos,
                "TrimRight removes only blanks");

    const Text trimmed_left = TrimLeft(Text(text));
    const std::string_view left = trimmed_left.View();
    fuzz::Check(text.substr(text.size() - left.size()) == left, "TrimLeft keeps the back");
    fuzz::Check(left.empty() || left.front() != ' ', "TrimLeft leaves no leading blank");
    fuzz::Check(
        text.substr(0, text.size() - left.size()).find_first_not_of(' ') == std::string_view::npos,
        "TrimLeft removes only blanks");
}

void CheckPieces(std::string_view text, std::int16_t start, std::int16_t count) {
    // A start below 1 counts as 1 and does not shorten the piece: start -3 with count 2 gives the
    // first two characters.
    const long first = std::max<long>(start, 1);
    std::string_view piece;
    // A start past the end gives an empty piece, and substr shortens a count that runs over: start
    // 4 and count 10 in a text of 5 give the last two characters.
    if (count > 0 && first <= static_cast<long>(text.size())) {
        piece = text.substr(static_cast<std::size_t>(first - 1), static_cast<std::size_t>(count));
    }
    fuzz::CheckSame(MidStr(Text(text), start, count).View(), piece, "MidStr");

    // Without the test, a negative count would turn into a huge unsigned one and take the whole
    // text.
    const std::string_view front =
        count > 0 ? text.substr(0, static_cast<std::size_t>(count)) : std::string_view();
    fuzz::CheckSame(LeftStr(Text(text), count).View(), front, "LeftStr");
}

void CheckReplicate(std::uint16_t count, std::int16_t code) {
    // Codes outside 0..255 become a question mark instead of wrapping, so 300 does not turn into
    // 44.
    const char character = code < 0 || code > 255 ? '?' : static_cast<char>(code);
    const std::string expected(std::min<std::size_t>(count, kReplicateLimit), character);
    fuzz::CheckSame(Replicate(count, code).View(), expected, "Replicate");
}

void CheckJoinAndCompare(std::string_view left, std::string_view right) {
    // An overlong join loses its end: 200 and 100 characters keep only the first 55 of the right
    // text.
    const std::string joined = (std::string(left) + std::string(right)).substr(0, kTextLimit);
    fuzz::CheckSame((Text(left) + Text(right)).View(), joined, "joined texts");

    const BoundedText<39> narrow(left);
    fuzz::CheckSame(narrow.View(), left.substr(0, 39), "a text stored in a narrower one");

    // The standard string compares its characters as unsigned bytes, as texts must.
    const int expected = left.compare(right);
    const auto order = Text(left) <=> Text(right);
    // Only the sign is compared, since compare may return any non-zero number. Agreement on less
    // and on equal settles greater too.
    fuzz::Check((expected < 0) == (order < 0) && (expected == 0) == (order == 0),
                "texts compare byte by byte");
    fuzz::Check((Text(left) == Text(right)) == (left == right), "texts are equal byte by byte");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider input(data, size);
    const auto start = input.ConsumeIntegral<std::int16_t>();
    const auto count = input.ConsumeIntegral<std::int16_t>();
    const auto copies = input.ConsumeIntegral<std::uint16_t>();
    const auto code = input.ConsumeIntegral<std::int16_t>();
    // The provider ends this string at a backslash followed by another character, which lets the
    // fuzzer choose where the left text stops and the right one begins.
    const std::string left = input.ConsumeRandomLengthString(kTextLimit);
    const std::string right = input.ConsumeRemainingBytesAsString().substr(0, kTextLimit);

    CheckUpperCase(left);
    CheckTrims(left);
    CheckPieces(left, start, count);
    CheckReplicate(copies, code);
    CheckJoinAndCompare(left, right);
    return 0;
}
