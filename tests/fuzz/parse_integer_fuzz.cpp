// Checks the integer parse against an independent parse of the same rules, on arbitrary texts.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "lib/stnutil/text_routines.h"
#include "tests/fuzz/fuzz_check.h"
#include "tests/fuzz/reference_parse.h"

// Gives the same text to ParseInteger and to the reference parse, and stops with both results when
// they differ. The reference reads the stored text rather than the raw bytes, so both see the same
// characters even if Text keeps fewer.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const Text text(std::string_view(reinterpret_cast<const char*>(data), size));
    const ParsedInteger parsed = ParseInteger(text);
    const auto expected = fuzz::ReferenceParseInteger(text.View());

    // A refused text must also give the value 0.
    if (parsed.Valid != expected.has_value() || parsed.Value != expected.value_or(0)) {
        std::fprintf(stderr, "ParseInteger(\"%s\") gave %s %d, expected %s %d\n",
                     fuzz::Printable(text.View()).c_str(), parsed.Valid ? "valid" : "invalid",
                     parsed.Value, expected ? "valid" : "invalid", expected.value_or(0));
        std::abort();
    }
    return 0;
}
