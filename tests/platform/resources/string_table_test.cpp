/*
 * Checks LoadString on the test module's string tables: a table of cases for how much is copied,
 * then size zero, a null instance and refused arguments. The size counts the terminator while the
 * result does not, and a missing string gives 0 and an empty text.
 */
#include <gtest/gtest.h>

#include <string>

#include "ce/kernel.h"
#include "ce/resources.h"
#include "test_ids.h"
#include "test_modules.h"

namespace {

struct LoadStringCase {
    const char* name;
    UINT id;
    int size;
    int result;
    std::u16string text;
};

class LoadStringCopies : public ::testing::TestWithParam<LoadStringCase> {};

// The buffer is larger than `size` and pre-filled, to show what is written.
TEST_P(LoadStringCopies, AtMostSizeMinusOneAndTerminates) {
    const LoadStringCase& c = GetParam();
    // At 32 units the buffer is longer than any size in the table, so looking at index `size`
    // stays inside it.
    std::u16string buffer(32, u'#');
    int result = LoadString(ppc::resources::testing::TestModule(), c.id, buffer.data(), c.size);
    EXPECT_EQ(result, c.result);
    // Reads up to the first terminator; without one, the '#' filling would show up in the text.
    EXPECT_EQ(std::u16string(buffer.data()), c.text);
    EXPECT_EQ(buffer[size_t(c.size)], u'#') << "wrote past the buffer's size";
}

// "Hello" needs 5 + 1 units, so size 6 takes it whole and size 5 leaves room for "Hell". Id 5 lies
// in the first block (5 / 16 + 1), which exists, and id 1000 would lie in block 63.
INSTANTIATE_TEST_SUITE_P(
    LoadString, LoadStringCopies,
    ::testing::Values(LoadStringCase{"Whole", IDS_HELLO, 20, 5, u"Hello"},
                      LoadStringCase{"ExactFit", IDS_HELLO, 6, 5, u"Hello"},
                      LoadStringCase{"TruncatedToSizeMinusOne", IDS_HELLO, 5, 4, u"Hell"},
                      LoadStringCase{"OnlyTheTerminator", IDS_HELLO, 1, 0, u""},
                      LoadStringCase{"SecondBlock", IDS_SECOND_BLOCK, 20, 12, u"Second block"},
                      LoadStringCase{"ThirdBlock", IDS_ALPHABET, 4, 3, u"abc"},
                      LoadStringCase{"EmptyIsMissing", IDS_EMPTY, 10, 0, u""},
                      LoadStringCase{"MissingInABlockThatExists", 5, 10, 0, u""},
                      LoadStringCase{"MissingBlock", 1000, 10, 0, u""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(LoadString, SizeZeroGivesAPointerToTheTextInPlace) {
    const WCHAR* text = nullptr;
    // With size 0 the buffer argument is the address of a pointer to fill in, hence the cast.
    // Table strings are stored with a count and no terminator, so the text has to be read by the
    // returned length.
    int length =
        LoadString(ppc::resources::testing::TestModule(), IDS_SECOND_BLOCK, reinterpret_cast<LPWSTR>(&text), 0);
    ASSERT_EQ(length, 12);
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(std::u16string(text, size_t(length)), u"Second block");
    // In place: the text lies inside the module's bytes.
    auto file = ppc::resources::testing::TestResFile();
    EXPECT_GE(reinterpret_cast<const uint8_t*>(text), file.data());
    EXPECT_LE(reinterpret_cast<const uint8_t*>(text + length), file.data() + file.size());
}

TEST(LoadString, NullInstanceMeansTheProgram) {
    WCHAR buffer[8];
    EXPECT_EQ(LoadString(nullptr, IDS_HELLO, buffer, 8), 5);
}

TEST(LoadString, RefusesANullBufferAndNegativeSizes) {
    // Filled beforehand, so that a write by the refused call would show.
    WCHAR buffer[4] = {u'x', u'x', u'x', u'x'};
    EXPECT_EQ(LoadString(nullptr, IDS_HELLO, buffer, -1), 0);
    EXPECT_EQ(buffer[0], u'x');
    EXPECT_EQ(LoadString(nullptr, IDS_HELLO, nullptr, 4), 0);
    // The handheld returns the text's address as the result here, which an
    // int cannot hold on this host.
    EXPECT_EQ(LoadString(nullptr, IDS_HELLO, nullptr, 0), 0);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_CALL_NOT_IMPLEMENTED));
}

}  // namespace
