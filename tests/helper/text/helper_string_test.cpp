// The helper's string: its linear growth, the block it keeps, the longest
// text it takes, and what a refused text or a failed allocation leaves.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../../../helper/text/helper_string.h"
#include "failing_allocation.h"

namespace ppc::testing {
namespace {

// `length` characters, each telling its place, starting at letter `first`.
std::u16string Letters(size_t length, char16_t first = u'a') {
    // The alphabet repeats after 26 letters, so index 26 gives `first` again. Starting one text at
    // u'a' and the one appended to it at u'A' makes the joint between them visible in a
    // comparison.
    std::u16string text;
    for (size_t index = 0; index < length; ++index) text.push_back(char16_t(first + index % 26));
    return text;
}

// One call made on the string under test. A text of "<self>" is a marker: the loop replaces it
// with the string's own text, which does not exist yet when the table is built.
struct Step {
    enum Kind { Assign, Append } kind;
    std::u16string text;
};

// The state after the last step. Capacity counts characters and blocks counts bytes, two to a
// character, so a capacity of 125 goes with a block of 250.
struct Expected {
    WORD capacity;
    std::u16string text;
    std::vector<size_t> blocks;  // bytes asked of malloc by the last step
};

// Compares the fields and the text but not expected.blocks, which a caller checks itself if it
// matters. The text is read up to its zero, so a missing or misplaced terminator shows as a wrong
// text.
void CheckString(const HelperString& string, const Expected& expected, const std::string& name) {
    EXPECT_EQ(string.Capacity, expected.capacity) << name;
    EXPECT_EQ(string.Length, expected.text.size()) << name;
    EXPECT_EQ(std::u16string(Text(&string)), expected.text) << name;
    // Four characters stay spare at the tightest: 60 in a block of 64 just passes, and 61 would
    // not, which is why 61 is the first length that needs a new block.
    EXPECT_LE(string.Length + 4, string.Capacity) << name << ": room to spare";
}

// A text that needs a new block gets its full new length plus 64: 61 gives 125, and 100 with 100
// appended gives 264. Capacity is a 16-bit WORD, so 65,471 + 64 = 65,535 is the last sum that
// fits. One character more would make 65,536, so that text is refused and the old one stays.
TEST(HelperString, GrowsLinearlyByTheTextAndSixtyFourAndKeepsItsBlock) {
    struct Case {
        const char* name;
        std::vector<Step> steps;
        Expected expected;
    } cases[] = {
        {"a new string", {}, {64, u"", {}}},
        {"60 characters keep 64", {{Step::Assign, Letters(60)}}, {64, Letters(60), {}}},
        {"61 characters make 125", {{Step::Assign, Letters(61)}}, {125, Letters(61), {250}}},
        {"an append of 1 to 60 makes 125 and keeps the text",
         {{Step::Assign, Letters(60)}, {Step::Append, u"!"}}, {125, Letters(60) + u"!", {250}}},
        {"appends that fit stay in the block",
         {{Step::Assign, u"abc"}, {Step::Append, u"def"}}, {64, u"abcdef", {}}},
        {"the empty text after a long one keeps the large block",
         {{Step::Assign, Letters(200)}, {Step::Assign, u""}}, {264, u"", {}}},
        {"a shorter text keeps the block",
         {{Step::Assign, Letters(200)}, {Step::Assign, u"xyz"}}, {264, u"xyz", {}}},
        {"growth is the new length and 64, never doubled",
         {{Step::Assign, Letters(100)}, {Step::Append, Letters(100, u'A')}}, {264, Letters(100) + Letters(100, u'A'), {528}}},
        {"65,471 characters fill the 16-bit capacity",
         {{Step::Assign, Letters(65471)}}, {65535, Letters(65471), {131070}}},
        {"65,471 characters reached by appending",
         {{Step::Assign, Letters(65000)}, {Step::Append, Letters(471, u'A')}},
         {65535, Letters(65000) + Letters(471, u'A'), {131070}}},
        {"65,472 characters are refused and the text stays",
         {{Step::Assign, u"abc"}, {Step::Assign, Letters(65472)}}, {64, u"abc", {}}},
        {"an append to 65,472 characters is refused and the text stays",
         {{Step::Assign, Letters(65000)}, {Step::Append, Letters(472)}}, {65064, Letters(65000), {}}},
        {"a string appended to itself",
         {{Step::Assign, Letters(40)}, {Step::Append, u"<self>"}}, {144, Letters(40) + Letters(40), {288}}},
    };
    for (const Case& test : cases) {
        HelperString string;
        for (const Step& step : test.steps) {
            // Drops the sizes recorded by the construction and by earlier steps, so that what is
            // taken after the loop belongs to the last step alone.
            TakeAllocationSizes();
            // For "<self>" the source lies inside the block that Append is about to outgrow: 40 +
            // 40 characters need 144, so the old block must stay readable until its text has been
            // copied.
            const WCHAR* text = step.text == u"<self>" ? Text(&string) : step.text.c_str();
            if (step.kind == Step::Assign)
                Assign(&string, text);
            else
                Append(&string, text);
        }
        std::vector<size_t> blocks = TakeAllocationSizes();
        if (test.steps.empty()) {
            // The block of a new string was asked for by its construction.
            EXPECT_NE(string.Buffer, nullptr);
            // With no steps the loop never emptied the record, so it still holds the
            // construction's block. The size of that block is checked in the next test.
            blocks.clear();
        }
        CheckString(string, test.expected, test.name);
        EXPECT_EQ(blocks, test.expected.blocks) << test.name << ": the block is Capacity characters";
    }
}

TEST(HelperString, ANewStringHasABlockOfSixtyFourCharacters) {
    // Empties the record left by earlier tests, so that the one entry expected below is the
    // construction's: 64 characters of two bytes are 128.
    TakeAllocationSizes();
    HelperString string;
    EXPECT_EQ(TakeAllocationSizes(), std::vector<size_t>{128});
    CheckString(string, {64, u"", {}}, "new");
}

// 100 characters do not fit the first block of 64, so assigning and appending them both have to
// ask malloc for a new one, and that request is the one that fails.
TEST(HelperString, AFailedAllocationLeavesTheStringAsItWas) {
    struct Case {
        const char* name;
        Step step;
    } cases[] = {
        {"assign", {Step::Assign, Letters(100)}},
        {"append", {Step::Append, Letters(100)}},
    };
    for (const Case& test : cases) {
        HelperString string;
        Assign(&string, u"keep me");
        WCHAR* block = string.Buffer;
        // Armed after "keep me" is in place. Those 7 characters fit the first block and ask for
        // nothing, so the single failure is left for the growth under test.
        FailNextAllocations(1);
        if (test.step.kind == Step::Assign)
            Assign(&string, test.step.text.c_str());
        else
            Append(&string, test.step.text.c_str());
        // The same pointer shows that the old block is still in use: it may be given up only once
        // a new one has been had.
        EXPECT_EQ(string.Buffer, block) << test.name;
        CheckString(string, {64, u"keep me", {}}, test.name);
        // The caller goes on, and the next text that can be had is taken.
        Append(&string, u"!");
        // Eight characters fit the kept block, so this append needs no allocation.
        EXPECT_EQ(std::u16string(Text(&string)), u"keep me!") << test.name;
    }
}

TEST(HelperString, AStringWhoseFirstBlockFailedIsEmptyAndTakesTheNextText) {
    // Must come before the declaration below, because the constructor itself asks for the first
    // block.
    FailNextAllocations(1);
    HelperString string;
    EXPECT_EQ(string.Buffer, nullptr);
    // Buffer is null here, yet Text must still give a readable empty text. The assertion stops the
    // test before a null pointer reaches the std::u16string constructor.
    ASSERT_NE(Text(&string), nullptr);
    EXPECT_EQ(std::u16string(Text(&string)), u"");
    Append(&string, u"late");
    // Growing from no block follows the same rule as any growth: 4 + 64 = 68, not the 64 of a
    // normal start.
    CheckString(string, {68, u"late", {}}, "after the failed start");
}

TEST(HelperString, FreeGivesTheBlockBackAndLeavesAnEmptyText) {
    HelperString string;
    // 300 characters outgrow the first block, so the block freed is one made by growth.
    Assign(&string, Letters(300).c_str());
    Free(&string);
    EXPECT_EQ(string.Buffer, nullptr);
    EXPECT_EQ(string.Length, 0);
    EXPECT_EQ(std::u16string(Text(&string)), u"");
}

}  // namespace
}  // namespace ppc::testing
