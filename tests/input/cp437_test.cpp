// The console's code page 437 table, checked against the C library's own converter.

#include "platform/input/cp437.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <string>

#include "tests/support/folder_files.h"
#include "tests/support/scratch_folder.h"

namespace {

// What `iconv -f CP437` makes of each of `codes`; empty when iconv fails.
std::u32string IconvGlyphs(const std::string& codes) {
    const test_support::ScratchFolder folder;
    // Passing the bytes in a file keeps the quote, dollar sign and backslash among them out of the
    // shell's reading of the command line.
    test_support::WriteFileBytes(folder / "codes", codes);
    // UTF-32 gives four bytes for each character, and naming the byte order leaves out a byte
    // order mark, so the output divides evenly into glyphs.
    const auto run =
        test_support::RunShell("iconv -f CP437 -t UTF-32LE '" + (folder / "codes").string() + "'");
    std::u32string glyphs;
    // The exit code is part of the loop condition, so a failed run yields an empty string whatever
    // it printed.
    for (std::size_t i = 0; run.ExitCode == 0 && i + 3 < run.Output.size(); i += 4) {
        char32_t glyph = 0;
        // The last byte of a group is the highest: 91 25 00 00 builds up as 0, 0, 0x25, 0x2591.
        for (std::size_t byte = 4; byte-- > 0;) {
            glyph = glyph << 8 | static_cast<unsigned char>(run.Output[i + byte]);
        }
        glyphs.push_back(glyph);
    }
    return glyphs;
}

TEST(CodePage437, PrintableCodesShowTheGlyphsIconvGivesThem) {
    // iconv reads codes 1-31 and 127 as control characters, not as the adapter's glyphs, so
    // those are checked below by name.
    std::string codes;
    for (int code = 32; code < 256; ++code) {
        if (code != 127) {
            codes += static_cast<char>(code);
        }
    }
    const std::u32string expected = IconvGlyphs(codes);
    ASSERT_EQ(expected.size(), codes.size()) << "iconv could not convert from CP437";
    for (std::size_t i = 0; i < codes.size(); ++i) {
        const auto code = static_cast<std::uint8_t>(codes[i]);
        EXPECT_EQ(static_cast<std::uint32_t>(platform::Cp437ToUnicode(code)),
                  static_cast<std::uint32_t>(expected[i]))
            << "code " << static_cast<int>(code);
    }
}

TEST(CodePage437, ControlCodesShowTheAdaptersGlyphs) {
    const std::pair<int, char32_t> known[] = {{0x01, U'☺'}, {0x03, U'♥'}, {0x07, U'•'},
                                              {0x0D, U'♪'}, {0x10, U'►'}, {0x18, U'↑'},
                                              {0x1B, U'←'}, {0x1F, U'▼'}, {0x7F, U'⌂'}};
    for (const auto& [code, glyph] : known) {
        EXPECT_EQ(platform::Cp437ToUnicode(static_cast<std::uint8_t>(code)), glyph) << code;
    }
}

TEST(CodePage437, EveryCodeHasItsOwnPrintableGlyph) {
    std::set<char32_t> glyphs;
    // Starts at 1 because code 0 shows a space, as code 32 does, and would leave the set one short
    // of the codes.
    for (int code = 1; code < 256; ++code) {
        const char32_t glyph = platform::Cp437ToUnicode(static_cast<std::uint8_t>(code));
        EXPECT_GE(glyph, 0x20U) << code;
        EXPECT_FALSE(glyph >= 0x7F && glyph < 0xA0) << code;
        glyphs.insert(glyph);
    }
    EXPECT_EQ(glyphs.size(), 255U);
    EXPECT_EQ(platform::Cp437ToUnicode(0), U' ');
}

TEST(CodePage437, HighCodesComeBackFromTheirGlyphs) {
    for (int code = 128; code < 256; ++code) {
        const auto glyph = platform::Cp437ToUnicode(static_cast<std::uint8_t>(code));
        // An empty result compares unequal to any number, so a glyph with no way back fails here
        // too.
        EXPECT_EQ(platform::UnicodeToCp437(glyph), code) << code;
    }
    EXPECT_EQ(platform::UnicodeToCp437(U'€'), std::nullopt);
}

}  // namespace
