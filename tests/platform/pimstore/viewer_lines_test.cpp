// How the item viewer fits a value into its column, with every character one
// unit wide (marks and the second half of a surrogate pair none) so that the
// expected lines can be read off the table.
#include <gtest/gtest.h>

#include "pimstore/viewer_lines.h"

namespace ppc::pimstore {
namespace {

// The table runs texts through FitLines with this function as the measure, then compares the lines
// whole and measures them again against the column. It counts UTF-16 units but skips DC00 to DFFF
// and 0300 to 036F, so a surrogate pair counts once through its first half, and "e" followed by
// U+0301 has width 1.
int OneUnitEach(std::u16string_view run) {
    int width = 0;
    for (char16_t c : run)
        if (!(c >= 0xDC00 && c < 0xE000) && !(c >= 0x0300 && c < 0x0370)) ++width;
    return width;
}

struct FitCase {
    // Also becomes the test's name through the generator at the end of the table, so it must be
    // unique and hold no spaces or punctuation.
    const char* name;
    std::u16string text;
    int width;
    size_t maxLines;
    std::vector<std::u16string> expected;
};

class FitTest : public ::testing::TestWithParam<FitCase> {};

TEST_P(FitTest, GivesTheseLinesNoneWiderThanTheColumn) {
    const FitCase& fit = GetParam();
    const std::vector<std::u16string> lines = FitLines(fit.text, fit.width, fit.maxLines, OneUnitEach);
    EXPECT_EQ(lines, fit.expected);
    // Checked apart from the expected lines, so a table row that itself lists a line too wide for
    // its column fails as well.
    for (const std::u16string& line : lines) EXPECT_LE(OneUnitEach(line), fit.width);
}

// The dots count towards the width: "abcdefghij klm" in 10 units and one line keeps seven letters
// plus three dots. In 9 units, "three four" would need 10, so the second and last line becomes
// "three...", 8 wide.
INSTANTIATE_TEST_SUITE_P(
    Values, FitTest,
    ::testing::Values(
        FitCase{"Fits", u"Contoso", 10, 3, {u"Contoso"}},
        FitCase{"Empty", u"", 10, 3, {u""}},
        FitCase{"WrapsBetweenWords", u"Northwind Traders International", 18, 3, {u"Northwind Traders", u"International"}},
        FitCase{"KeepsTheBlanksWithinALine", u"a  b c", 10, 3, {u"a  b c"}},
        FitCase{"TabsShowAsBlanks", u"a\tb", 10, 3, {u"a b"}},
        FitCase{"LineBreaksStartLines", u"12 Main St\r\nSpringfield", 20, 3, {u"12 Main St", u"Springfield"}},
        FitCase{"AnAddressBreaksAfterItsAt", u"someone.jones@example.com", 22, 3, {u"someone.jones@", u"example.com"}},
        FitCase{"OrAfterADot", u"someone.jones@example.com", 11, 3, {u"someone.", u"jones@", u"example.com"}},
        FitCase{"AWordWithoutPunctuationBreaksWhereTheColumnEnds", u"Supercalifragilistic", 8, 3,
                {u"Supercal", u"ifragili", u"stic"}},
        FitCase{"ALongWordStartsItsOwnLine", u"To someone.jones@example.com", 16, 3, {u"To", u"someone.jones@", u"example.com"}},
        FitCase{"AfterTheLastLineAnEllipsis", u"one two three four five six", 9, 2, {u"one two", u"three..."}},
        FitCase{"AnEllipsisTakesTheRoomItNeeds", u"abcdefghij klm", 10, 1, {u"abcdefg..."}},
        FitCase{"MoreLineBreaksThanLines", u"a\nb\nc", 10, 2, {u"a", u"b..."}},
        FitCase{"SurrogatePairsStayWhole", u"ab\U0001F600\U0001F600cd", 3, 3, {u"ab\U0001F600", u"\U0001F600cd"}},
        FitCase{"MarksStayWithTheirLetter", u"abe\u0301cd", 3, 3, {u"abe\u0301", u"cd"}}),
    [](const ::testing::TestParamInfo<FitCase>& info) { return info.param.name; });

}  // namespace
}  // namespace ppc::pimstore
