#pragma once

// An integer parse written apart from the library's, from the file format's rules alone, to check
// the library's parse against: optional leading blanks, one sign, then decimal digits up to
// 2147483647 or "$" and hexadecimal digits that fit in 32 bits, and nothing else.

#include <charconv>
#include <cstdint>
#include <optional>
#include <string_view>

namespace fuzz {

inline std::optional<std::int32_t> ReferenceParseInteger(std::string_view text) {
    const std::size_t first = text.find_first_not_of(' ');
    if (first == std::string_view::npos) {
        return std::nullopt;
    }
    text.remove_prefix(first);
    const bool negative = text.front() == '-';
    if (text.front() == '+' || text.front() == '-') {
        text.remove_prefix(1);
    }
    const bool hexadecimal = !text.empty() && text.front() == '$';
    if (hexadecimal) {
        text.remove_prefix(1);
    }
    const std::string_view allowed = hexadecimal ? "0123456789abcdefABCDEF" : "0123456789";
    if (text.empty() || text.find_first_not_of(allowed) != std::string_view::npos) {
        return std::nullopt;
    }
    // Leading zeros add nothing; what is left must be short enough to convert without overflow.
    const std::size_t significant = text.find_first_not_of('0');
    text.remove_prefix(significant == std::string_view::npos ? text.size() : significant);
    if (text.size() > (hexadecimal ? 8u : 10u)) {
        return std::nullopt;
    }
    std::uint64_t magnitude = 0;
    if (!text.empty()) {
        std::from_chars(text.data(), text.data() + text.size(), magnitude, hexadecimal ? 16 : 10);
    }
    if (!hexadecimal && magnitude > 2147483647u) {
        return std::nullopt;
    }
    // A hexadecimal value is its 32 bits read as a signed number; the sign applies after that.
    const auto bits = static_cast<std::uint32_t>(magnitude);
    return static_cast<std::int32_t>(negative ? 0u - bits : bits);
}

}  // namespace fuzz
