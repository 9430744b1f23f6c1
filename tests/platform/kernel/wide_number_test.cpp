// Reading numbers from wide texts: never fails, never overflows.
#include <gtest/gtest.h>

#include "ce/wstring.h"

namespace {

// Both tests walk a table of texts and expected values, copying each text into a string first
// because the functions need a terminated one. Results are held to 32 bits, even where the host's
// long is wider.
TEST(WideNumberTest, WtolReadsAndClamps) {
    const struct {
        std::u16string_view text;
        // One past the limit gives the limit: 2147483648 reads as 2147483647.
        long value;
    } cases[] = {
        {u"42", 42},
        {u"  \t-17abc", -17},
        {u"+8", 8},
        {u"\u00A012", 12},
        {u"2147483647", 2147483647L},
        {u"2147483648", 2147483647L},
        {u"-2147483648", -2147483648L},
        {u"-2147483649", -2147483648L},
        {u"99999999999999999999999999999", 2147483647L},
        {u"-99999999999999999999999999999", -2147483648L},
        {u"", 0},
        {u"-", 0},
        {u"x12", 0},
        {u"1 2", 1},
    };
    for (const auto& entry : cases) {
        const std::u16string text(entry.text);
        EXPECT_EQ(_wtol(text.c_str()), entry.value);
        EXPECT_EQ(_wtoi(text.c_str()), static_cast<int>(entry.value));
    }
}

TEST(WideNumberTest, WcstoulReadsBasesAndReportsTheEnd) {
    const struct {
        std::u16string_view text;
        int base;
        // Too large a number clamps, while a minus sign wraps within 32 bits: -1 gives 4294967295.
        unsigned long value;
        // Counted from the start of the text, leading blanks included: " 0x1F" uses 5 units. In
        // "0x" the number is just the 0, so 1 is used, and "zz" leaves the end at the start.
        size_t consumed;
    } cases[] = {
        {u"123z", 10, 123, 3},
        {u" 0x1F", 0, 31, 5},
        {u"0x1F", 16, 31, 4},
        {u"017", 0, 15, 3},
        {u"ff", 16, 255, 2},
        {u"4294967295", 10, 4294967295UL, 10},
        {u"4294967296", 10, 4294967295UL, 10},
        {u"-1", 10, 4294967295UL, 2},
        {u"zz", 10, 0, 0},
        {u"0x", 16, 0, 1},
    };
    for (const auto& entry : cases) {
        const std::u16string text(entry.text);
        char16_t* end = nullptr;
        EXPECT_EQ(wcstoul(text.c_str(), &end, entry.base), entry.value) << entry.base;
        EXPECT_EQ(static_cast<size_t>(end - text.c_str()), entry.consumed);
    }
}

}  // namespace
