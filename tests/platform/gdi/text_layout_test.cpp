// How DrawText cuts text into lines, with every character one unit wide so
// that the expected lines can be read off the table.
#include <gtest/gtest.h>

#include "ce/gdi.h"
#include "gdi/text_layout.h"

namespace ppc::gdi {
namespace {

// Width is the number of UTF-16 units, so a case's width is also the number of characters that
// fit. A tab stop of 0 leaves a tab one unit wide, like other characters.
TextMeasure OneUnitEach(int tabStop = 0) {
    TextMeasure measure;
    measure.runWidth = [](std::u16string_view run) { return int(run.size()); };
    measure.tabStop = tabStop;
    return measure;
}

// Keeps only the text of each line, for the tests that don't look at widths or underlines.
std::vector<std::u16string> Texts(const std::vector<LayoutLine>& lines) {
    std::vector<std::u16string> texts;
    for (const LayoutLine& line : lines) texts.push_back(line.text);
    return texts;
}

struct LayoutCase {
    const char* name;
    std::u16string text;
    UINT format;
    int width;
    std::vector<std::u16string> expected;
};

class LayoutTest : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(LayoutTest, CutsTheTextIntoTheseLines) {
    const LayoutCase& layout = GetParam();
    // DT_NOPREFIX is added to each case's format, so that these tables are about breaks alone;
    // PrefixTest covers the ampersands.
    EXPECT_EQ(Texts(LayoutText(layout.text, layout.format | DT_NOPREFIX, layout.width, OneUnitEach())), layout.expected);
}

// A carriage return followed by a line feed is one break, but the other order is two, with an
// empty line between. A break at the very end adds no line, while empty text still gives one empty
// line. The last argument makes each case's name the test's name, so names must be unique within a
// table and hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    LineBreaks, LayoutTest,
    ::testing::Values(LayoutCase{"OneLine", u"abc", 0, 10, {u"abc"}},
                      LayoutCase{"Empty", u"", 0, 10, {u""}},
                      LayoutCase{"LineFeed", u"ab\ncd", 0, 10, {u"ab", u"cd"}},
                      LayoutCase{"CarriageReturn", u"ab\rcd", 0, 10, {u"ab", u"cd"}},
                      LayoutCase{"CarriageReturnLineFeed", u"ab\r\ncd", 0, 10, {u"ab", u"cd"}},
                      LayoutCase{"LineFeedCarriageReturnIsTwoBreaks", u"ab\n\rcd", 0, 10, {u"ab", u"", u"cd"}},
                      LayoutCase{"EmptyLineBetween", u"ab\r\n\r\ncd", 0, 10, {u"ab", u"", u"cd"}},
                      LayoutCase{"BreakAtTheEndStartsNoLine", u"ab\r\n", 0, 10, {u"ab"}},
                      LayoutCase{"NoWrappingWithoutWordBreak", u"aaa bbb ccc", 0, 5, {u"aaa bbb ccc"}},
                      LayoutCase{"SingleLineShowsBreaksAsNothing", u"ab\r\ncd\ne", DT_SINGLELINE, 10, {u"abcde"}},
                      LayoutCase{"SingleLineDoesNotWrap", u"aaa bbb", DT_SINGLELINE | DT_WORDBREAK, 3, {u"aaa bbb"}}),
    [](const ::testing::TestParamInfo<LayoutCase>& info) { return info.param.name; });

// A line takes words while they fit, and an exact fit counts: in "aaa bbb ccc" at 7, "aaa bbb"
// fills the line and "ccc" goes to the next. Only the blanks at a wrap are dropped: "  aa bb" at 5
// keeps its two leading blanks, since "  aa" takes 4 and the next word would bring it to 7. A word
// wider than the line gets a line of its own and sticks out, which is why width 0 still gives one
// word a line.
INSTANTIATE_TEST_SUITE_P(
    WordBreaks, LayoutTest,
    ::testing::Values(LayoutCase{"Fits", u"aaa bbb", DT_WORDBREAK, 7, {u"aaa bbb"}},
                      LayoutCase{"BreaksBetweenWords", u"aaa bbb ccc", DT_WORDBREAK, 7, {u"aaa bbb", u"ccc"}},
                      LayoutCase{"BlanksAtTheBreakAreDropped", u"aaa    bbb", DT_WORDBREAK, 5, {u"aaa", u"bbb"}},
                      LayoutCase{"LeadingBlanksStay", u"  aa bb", DT_WORDBREAK, 5, {u"  aa", u"bb"}},
                      LayoutCase{"TrailingBlanksOfTheTextStay", u"aa ", DT_WORDBREAK, 10, {u"aa "}},
                      LayoutCase{"LongWordIsNotSplit", u"a bbbbbbbb c", DT_WORDBREAK, 4, {u"a", u"bbbbbbbb", u"c"}},
                      LayoutCase{"LongWordFirst", u"bbbbbbbb c", DT_WORDBREAK, 4, {u"bbbbbbbb", u"c"}},
                      LayoutCase{"ZeroWidthPutsEachWordOnALine", u"a b c", DT_WORDBREAK, 0, {u"a", u"b", u"c"}},
                      LayoutCase{"LineBreaksInsideWrappedText", u"aa bb\r\ncc dd", DT_WORDBREAK, 5,
                                 {u"aa bb", u"cc dd"}},
                      LayoutCase{"WrapsEachParagraph", u"aa bb\ncc dd ee", DT_WORDBREAK, 3,
                                 {u"aa", u"bb", u"cc", u"dd", u"ee"}},
                      LayoutCase{"ExactFit", u"abcde fg", DT_WORDBREAK, 5, {u"abcde", u"fg"}}),
    [](const ::testing::TestParamInfo<LayoutCase>& info) { return info.param.name; });

TEST(PrefixTest, AmpersandUnderlinesTheNextCharacterAndDoubledShowsOne) {
    struct Case {
        std::u16string text;
        std::u16string shown;
        int underlined;
    };
    // `underlined` is an index into the shown text, after the ampersands are gone: in "Save &As"
    // the A is at 5. In "&&&x" the first two show one ampersand and the third marks the x, now at
    // 1. An ampersand at the end has nothing to mark, so it vanishes and the index is -1.
    for (const Case& c : {Case{u"&File", u"File", 0}, Case{u"Save &As", u"Save As", 5}, Case{u"R&&D", u"R&D", -1},
                          Case{u"end&", u"end", -1}, Case{u"&&&x", u"&x", 1}}) {
        SCOPED_TRACE(std::string(c.text.begin(), c.text.end()));
        auto lines = LayoutText(c.text, 0, 100, OneUnitEach());
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines[0].text, c.shown);
        EXPECT_EQ(lines[0].underlined, c.underlined);
        // Removed ampersands take no room: "&File" is 4 wide, not 5.
        EXPECT_EQ(lines[0].width, int(c.shown.size()));
    }
    auto plain = LayoutText(u"R&&D &x", DT_NOPREFIX, 100, OneUnitEach());
    EXPECT_EQ(plain[0].text, u"R&&D &x");
    EXPECT_EQ(plain[0].underlined, -1);
}

// Shown as "aaa bcc", the text has its marked c at 5. The second line starts at 4, after the
// dropped blank, so the index there is 5 - 4 = 1, and the first line has none.
TEST(PrefixTest, UnderlineFollowsItsCharacterOntoAWrappedLine) {
    auto lines = LayoutText(u"aaa b&cc", DT_WORDBREAK, 3, OneUnitEach());
    ASSERT_EQ(Texts(lines), (std::vector<std::u16string>{u"aaa", u"bcc"}));
    EXPECT_EQ(lines[0].underlined, -1);
    EXPECT_EQ(lines[1].underlined, 1);
}

// Each line's width is its whole text's, trailing blanks included, whether
// the text fits at once or wraps; with tabs expanded too.
TEST(WrapTest, EachLineHasItsOwnWidth) {
    // The defaulted comparison lets whole vectors of lines be compared with ==.
    struct Line {
        std::u16string text;
        int width;
        bool operator==(const Line&) const = default;
    };
    // Trailing blanks count in the width but don't cause a wrap: "ab cd  " stays one line of 7 at
    // a maximum of 6. With stops every 4, the tab in "a\tb cc" runs from 1 to 4 and b ends at 5; "
    // cc" would reach 8, past 6, so it wraps.
    const struct {
        std::u16string text;
        int maxWidth;
        int tabStop;
        std::vector<Line> expected;
    } cases[] = {
        {u"aa bb", 5, 0, {{u"aa bb", 5}}},
        {u"aa bb", 9, 0, {{u"aa bb", 5}}},
        {u"ab cd  ", 6, 0, {{u"ab cd  ", 7}}},
        {u"aaa bbb ccc  ", 7, 0, {{u"aaa bbb", 7}, {u"ccc  ", 5}}},
        {u"aaa bbb", 0, 0, {{u"aaa", 3}, {u"bbb", 3}}},
        {u"  ", 1, 0, {{u"  ", 2}}},
        {u"a\tb cc", 6, 4, {{u"a\tb", 5}, {u"cc", 2}}},
        {u"a\tb ", 9, 4, {{u"a\tb ", 6}}},
    };
    for (const auto& entry : cases) {
        std::vector<Line> lines;
        // Tabs are expanded only in the cases that give a stop.
        const UINT format = DT_WORDBREAK | (entry.tabStop > 0 ? DT_EXPANDTABS : 0);
        for (const LayoutLine& line : LayoutText(entry.text, format, entry.maxWidth, OneUnitEach(entry.tabStop)))
            lines.push_back({line.text, line.width});
        EXPECT_TRUE(lines == entry.expected) << std::string(entry.text.begin(), entry.text.end());
    }
}

TEST(TabTest, ExpandedTabsJumpToTheNextStop) {
    TextMeasure measure = OneUnitEach(4);
    // The a ends at 1, the tab jumps to 4 and b ends at 5. In the next check the tab starts right
    // on the stop at 4 and still moves on, to 8, so b ends at 9.
    EXPECT_EQ(LineWidth(u"a\tb", measure), 5);
    EXPECT_EQ(LineWidth(u"abcd\tb", measure), 9);
    EXPECT_EQ(LineWidth(u"\t\t", measure), 8);
    EXPECT_EQ(LineWidth(u"a\tb", OneUnitEach()), 3) << "unexpanded, a tab is a character";
}

TEST(EllipsisTest, LongLinesEndInDotsThatFit) {
    // Eight units don't fit in 6. The dots take 3 of them, which leaves room for "abc"; text that
    // fits as it is gets no dots.
    auto lines = LayoutText(u"abcdefgh", DT_END_ELLIPSIS, 6, OneUnitEach());
    EXPECT_EQ(lines[0].text, u"abc...");
    EXPECT_EQ(lines[0].width, 6);
    EXPECT_EQ(LayoutText(u"abc", DT_END_ELLIPSIS, 6, OneUnitEach())[0].text, u"abc");
}

}  // namespace
}  // namespace ppc::gdi
