/*
 * Pins down how the bounded texts store, join, compare and convert. Text holds up to 255
 * characters and BoundedText<N> up to N; whatever does not fit is dropped from the end without an
 * error. The comparison and number tests run through tables whose rows are named or printed when
 * they fail.
 */
#include "base/bounded_text.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(BoundedTextTest, StoringALongerTextKeepsItsFirstCharacters) {
    const BoundedText<5> stored = "ABCDEFG";
    EXPECT_EQ(stored.View(), "ABCDE");

    const BoundedText<3> narrowed = Text("WXYZ");
    EXPECT_EQ(narrowed.View(), "WXY");

    // One past the limit would do; 300 shows that the length stays at 255 and does not wrap to 44.
    const Text long_text(std::string(300, 'x'));
    EXPECT_EQ(long_text.Length(), 255);
}

TEST(BoundedTextTest, JoiningStopsAt255AndDropsTheRightHandExcess) {
    const Text joined = Text(std::string(200, 'a')) + Text(std::string(100, 'b'));
    // The left side keeps its 200 characters, which leaves room for 55 of the 100 on the right.
    EXPECT_EQ(joined.View(), std::string(200, 'a') + std::string(55, 'b'));

    const BoundedText<6> left = "Q1";
    EXPECT_EQ((left + "ABC").View(), "Q1ABC");
    EXPECT_EQ(("<" + left).View(), "<Q1");
}

TEST(BoundedTextTest, ComparesByteByByte) {
    struct Row {
        const char* name;
        Text smaller;
        Text larger;
    };
    const Row rows[] = {
        {"letter order", "a", "b"},
        {"case matters, capitals first", "Z", "a"},
        {"a beginning is the smaller", "AB", "ABC"},
        {"empty is the smallest", "", "\x01"},
        {"codes above 127 are large", "z", "\x80"},
        {"first difference decides", "ABZ", "AC"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Checks each pair in both directions, so that the operators cannot contradict each other.
        EXPECT_LT(row.smaller, row.larger);
        EXPECT_GT(row.larger, row.smaller);
        EXPECT_FALSE(row.smaller == row.larger);
    }
    EXPECT_EQ(Text("Q1ABC"), BoundedText<6>("Q1ABC"));
    EXPECT_TRUE(Text("Q1ABC") == "Q1ABC");
}

TEST(BoundedTextTest, ACharacterIsATextOfLengthOne) {
    // The cast picks a character, not a number or a C string; a zero byte must count as content
    // and not as an end.
    const Text zero(static_cast<unsigned char>(0));
    ASSERT_EQ(zero.Length(), 1);
    EXPECT_EQ(zero[0], 0);
    EXPECT_EQ(Text(static_cast<unsigned char>(255))[0], 255);
}

TEST(BoundedTextTest, IntegerToTextIsPlainDecimal) {
    struct Row {
        std::int64_t value;
        const char* text;
    };
    const Row rows[] = {
        {0, "0"}, {7, "7"}, {-5, "-5"}, {-32768, "-32768"}, {2147483647, "2147483647"},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(IntegerToText(row.value).View(), row.text) << "value " << row.value;
    }
}

}  // namespace
