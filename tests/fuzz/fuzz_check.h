#pragma once

// What every fuzz target shares: a failed check stops the run with a message, so libFuzzer keeps
// the input that broke it.

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

namespace fuzz {

inline void Check(bool holds, const char* what) {
    if (!holds) {
        std::fprintf(stderr, "fuzz check failed: %s\n", what);
        std::abort();
    }
}

inline std::string Printable(std::string_view bytes) {
    std::string shown;
    for (const char character : bytes) {
        const auto byte = static_cast<unsigned char>(character);
        if (byte >= 32 && byte < 127 && byte != '\\') {
            shown += static_cast<char>(byte);
        } else {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\x%02x", static_cast<unsigned>(byte));
            shown += escaped;
        }
    }
    return shown;
}

// Compares two texts and, when they differ, shows both before stopping.
inline void CheckSame(std::string_view actual, std::string_view expected, const char* what) {
    if (actual != expected) {
        std::fprintf(stderr, "%s: got \"%s\", expected \"%s\"\n", what, Printable(actual).c_str(),
                     Printable(expected).c_str());
        std::abort();
    }
}

}  // namespace fuzz
