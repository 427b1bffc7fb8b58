// Feeds arbitrary bytes, cut into arbitrary reads, to the reader that keeps a terminal's answers
// apart from the keys: however the bytes are cut, it passes on the same keys and reads the same
// answers; it never makes up a byte, never reads a number past its bound, and an honest answer
// put among keys is taken out whole, leaving the keys as they were typed.

#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/console/terminal_answers.h"
#include "tests/fuzz/fuzz_check.h"

namespace {

using platform::TerminalAnswers;
using platform::TerminalReplies;

struct Read {
    std::string Keys;
    TerminalAnswers Answers;
};

Read InReads(std::string_view bytes, FuzzedDataProvider& cuts) {
    TerminalReplies replies;
    Read read;
    while (!bytes.empty()) {
        const std::size_t size = cuts.ConsumeIntegralInRange<std::size_t>(1, bytes.size());
        replies.Feed(bytes.substr(0, size), read.Keys);
        bytes.remove_prefix(size);
    }
    replies.GiveUpEscape(read.Keys);
    read.Answers = replies.Answers();
    return read;
}

bool SameAnswers(const TerminalAnswers& one, const TerminalAnswers& other) {
    return one.Complete == other.Complete && one.Sixel == other.Sixel &&
           one.KittyGraphics == other.KittyGraphics && one.PixelWidth == other.PixelWidth &&
           one.PixelHeight == other.PixelHeight;
}

bool IsSubsequence(std::string_view part, std::string_view whole) {
    std::size_t at = 0;
    for (char byte : part) {
        at = whole.find(byte, at);
        if (at == std::string_view::npos) {
            return false;
        }
        ++at;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider provider(data, size);
    const std::string bytes = provider.ConsumeRandomLengthString(4096);
    FuzzedDataProvider cuts(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
    const Read whole = InReads(bytes, provider);
    const Read cut = InReads(bytes, cuts);
    fuzz::Check(whole.Keys == cut.Keys, "the keys depend on how the bytes were cut");
    fuzz::Check(SameAnswers(whole.Answers, cut.Answers),
                "the answers depend on how the bytes were cut");
    fuzz::Check(IsSubsequence(whole.Keys, bytes), "a key byte that was not sent");
    for (int pixels : {whole.Answers.PixelWidth, whole.Answers.PixelHeight}) {
        fuzz::Check(pixels >= 0 && pixels <= platform::kLargestAnswerNumber,
                    "a pixel size past the bound");
    }

    // Keys without Esc, with an honest answer put among them.
    std::string typed = provider.ConsumeRandomLengthString(256);
    std::erase(typed, '\x1b');
    const std::size_t at = provider.ConsumeIntegralInRange<std::size_t>(0, typed.size());
    const std::string answer = "\x1b_Gi=31;OK\x1b\\\x1b[4;480;640t\x1b[?62;4c";
    const Read mixed = InReads(typed.substr(0, at) + answer + typed.substr(at), provider);
    fuzz::Check(mixed.Keys == typed, "an answer changed the keys around it");
    fuzz::Check(mixed.Answers.Complete && mixed.Answers.Sixel && mixed.Answers.KittyGraphics &&
                    mixed.Answers.PixelWidth == 640 && mixed.Answers.PixelHeight == 480,
                "an answer among keys was not read");
    return 0;
}
