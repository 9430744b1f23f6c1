// DrawText with a real font: measuring agrees with drawing, vertical
// placement, alignment, clipping, prefixes and word wrapping.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "gdi/font_finder.h"
#include "kernel/unicode_text.h"
#include "pictures.h"

namespace ppc::gdi::testing {
namespace {

// A 120 x 60 white canvas drawing in Tahoma -11, as the programs' lists do.
class DrawTextTest : public ::testing::Test {
protected:
    // The folders are restored before the font is made, so font files another test put in place
    // have no part in this one. The metrics come last because they describe the font selected at
    // that moment.
    DrawTextTest() : canvas_(120, 60) {
        RestoreDefaultFontFolders();
        LOGFONT description{};
        description.lfHeight = -11;
        // sizeof counts the terminator as well: seven UTF-16 units, 14 bytes.
        std::memcpy(description.lfFaceName, u"Tahoma", sizeof u"Tahoma");
        font_ = CreateFontIndirect(&description);
        previous_ = SelectObject(context(), font_);
        SetBkMode(context(), TRANSPARENT);
        GetTextMetrics(context(), &metrics_);
    }
    // The font is taken out of the context before it is deleted, because GDI does not delete a
    // font that is still selected. The canvas is a member, so its context still exists while this
    // body runs.
    ~DrawTextTest() override {
        SelectObject(context(), previous_);
        DeleteObject(font_);
    }
    HDC context() const { return canvas_.context(); }
    // Measures with the font selected in the fixture's own canvas. This call knows nothing of
    // prefixes, tabs or line breaks, so its result is a plain advance that DrawText's rectangles
    // can be checked against.
    int Width(std::u16string_view text) const {
        SIZE size{};
        GetTextExtentPoint32(context(), text.data(), int(text.size()), &size);
        return size.cx;
    }
    // Draws into a fresh canvas and returns the image with DrawText's result.
    std::pair<Surface, int> Drawn(std::u16string_view text, RECT box, UINT format) {
        // A canvas of its own keeps earlier ink out of the image, so two results can be compared
        // pixel by pixel. The font and the background mode belong to a context and must be set
        // again here.
        MemoryCanvas fresh(120, 60);
        HGDIOBJ previous = SelectObject(fresh.context(), font_);
        SetBkMode(fresh.context(), TRANSPARENT);
        int height = DrawText(fresh.context(), text.data(), int(text.size()), &box, format);
        SelectObject(fresh.context(), previous);
        return {fresh.surface(), height};
    }

    MemoryCanvas canvas_;
    HFONT font_;
    HGDIOBJ previous_;
    TEXTMETRIC metrics_{};
};

// One text with its format, measured and drawn by MeasureTest in a rectangle 80 pixels wide and 48
// high.
struct MeasureCase {
    const char* name;
    std::u16string text;
    UINT format;
    int lines;  // expected number of lines, 0 when the result is an offset
};

class MeasureTest : public DrawTextTest, public ::testing::WithParamInterface<MeasureCase> {};

// DT_CALCRECT reports the height that drawing the same text in the same
// rectangle reports, and that is where the ink of the last line ends.
TEST_P(MeasureTest, CalcRectHeightIsTheDrawnHeight) {
    const MeasureCase& text = GetParam();
    RECT box{4, 2, 84, 50};
    // Measuring rewrites the rectangle it is given, so it works on a copy and box stays as the
    // reference for the drawing and the checks.
    RECT measured = box;
    // The count is -1 here, while Drawn passes the length, so the two ways of telling where the
    // text ends must agree too.
    int calculated = DrawText(context(), text.text.c_str(), -1, &measured, text.format | DT_CALCRECT);
    auto [image, drawn] = Drawn(text.text, box, text.format);
    EXPECT_EQ(calculated, drawn);
    EXPECT_TRUE(SameImage(canvas_.surface(), Surface(120, 60, White))) << "DT_CALCRECT draws nothing";
    // With DT_VCENTER or DT_BOTTOM on a single line the result runs from the rectangle's top to
    // the text's bottom. It is then no multiple of the line height, and these checks are left out.
    if (text.lines > 0) {
        EXPECT_EQ(drawn, text.lines * metrics_.tmHeight);
        EXPECT_EQ(measured.bottom, box.top + drawn);
        EXPECT_EQ(measured.top, box.top);
        if (text.lines > 1) {
            EXPECT_EQ(measured.right, box.right) << "several lines keep the width";
        }
    }
    // Rows are visited from top to bottom, so the last assignment leaves the lowest row with ink.
    // Without any ink it stays -1 and fails the lower bound below.
    int lastInk = -1;
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x)
            if (image.At(x, y) != White) lastInk = y;
    EXPECT_LT(lastInk, box.top + drawn) << DumpImage(image, "drawn");
    EXPECT_GE(lastInk, box.top + drawn - metrics_.tmHeight) << DumpImage(image, "drawn");
}

// The line counts of the wrapped texts hold for Tahoma -11 in MeasureTest's 80 pixels; another
// font or width needs other counts. The cases without DT_SINGLELINE show that vertical placement
// then has no effect on the height.
INSTANTIATE_TEST_SUITE_P(
    Texts, MeasureTest,
    ::testing::Values(
        MeasureCase{"OneLine", u"Hello", 0, 1},
        MeasureCase{"LineBreaks", u"one\r\ntwo\nthree", 0, 3},
        MeasureCase{"WordWrapped", u"the quick brown fox jumps over the lazy dog", DT_WORDBREAK, 3},
        MeasureCase{"WrappedAndBroken", u"the quick brown fox\r\njumps over the lazy dog", DT_WORDBREAK, 4},
        MeasureCase{"VCenterWithoutSingleLineIsIgnored", u"one\ntwo", DT_VCENTER, 2},
        MeasureCase{"BottomWithoutSingleLineIsIgnored", u"one\ntwo", DT_BOTTOM | DT_WORDBREAK, 2},
        MeasureCase{"SingleLineCentred", u"Centre", DT_SINGLELINE | DT_VCENTER, 0},
        MeasureCase{"SingleLineAtTheBottom", u"Bottom", DT_SINGLELINE | DT_BOTTOM, 0}),
    [](const ::testing::TestParamInfo<MeasureCase>& info) { return info.param.name; });

TEST_F(DrawTextTest, CalcRectOfOneLineFitsTheTextsWidth) {
    // The rectangle is wider than the text and only one pixel high, so both the right and the
    // bottom edge must be replaced, while left and top stay.
    RECT box{10, 5, 100, 6};
    int height = DrawText(context(), u"Hello", -1, &box, DT_CALCRECT);
    EXPECT_EQ(height, metrics_.tmHeight);
    EXPECT_EQ(box.left, 10);
    EXPECT_EQ(box.right, 10 + Width(u"Hello"));
    EXPECT_EQ(box.bottom, 5 + metrics_.tmHeight);
}

// Measuring a text that stays one line takes a short way; expanding tabs
// in a text without tabs changes nothing but always takes the whole layout.
// Both measure the same, whatever the text, its count (to its terminator, or
// cut, also between the halves of a surrogate pair), format and width.
TEST_F(DrawTextTest, CalcRectOfATextThatStaysOneLineIsAsTheWholeLayoutMeasuresIt) {
    // The last three texts hold a high half alone, a low half alone, and a pair at the very end.
    // Cutting one unit from "cut " and its pair leaves five units, the last being a high half
    // without its partner.
    const std::u16string texts[] = {u"",         u"Hello",     u"Anna Nowak", u"the quick brown fox jumps", u"a&b",
                                    u"a&&b",     u"one\ntwo",  u"trailing  ", u"\u00E9t\u00E9 \u4E2D",
                                    u"a\U0001D538b", u"lone \xD835", u"\xDD38 low", u"cut \U0001D538"};
    const UINT formats[] = {0,
                            DT_WORDBREAK | DT_CENTER,
                            DT_SINGLELINE,
                            DT_SINGLELINE | DT_VCENTER,
                            DT_SINGLELINE | DT_BOTTOM | DT_END_ELLIPSIS,
                            DT_WORDBREAK | DT_END_ELLIPSIS,
                            DT_NOPREFIX | DT_WORDBREAK,
                            DT_EXTERNALLEADING | DT_RIGHT};
    for (const std::u16string& text : texts) {
        // For "Hello" the counts are -1, 5 and 4. For the empty text they are -1, 0 and -1 again,
        // so an explicit count of zero is measured as well.
        for (const int count : {-1, int(text.size()), int(text.size()) - 1}) {
            if (count < -1) continue;
            for (const UINT format : formats) {
                // A width of -5 puts the right edge at 5, left of the left edge at 10. Zero leaves
                // no room at all, and the others go from narrow to wide.
                for (const int width : {-5, 0, 30, 80, 200}) {
                    // The second rectangle is copied before either call runs, so both measurements
                    // start from the same edges.
                    RECT shortWay{10, 5, 10 + width, 40}, wholeLayout = shortWay;
                    const int measured = DrawText(context(), text.c_str(), count, &shortWay, format | DT_CALCRECT);
                    const int laidOut =
                        DrawText(context(), text.c_str(), count, &wholeLayout, format | DT_CALCRECT | DT_EXPANDTABS);
                    const std::string where = ppc::kernel::ToUtf8(text) + " count " + std::to_string(count) +
                                              " format " + std::to_string(format) + " width " + std::to_string(width);
                    EXPECT_EQ(measured, laidOut) << where;
                    EXPECT_EQ(shortWay.left, wholeLayout.left) << where;
                    EXPECT_EQ(shortWay.top, wholeLayout.top) << where;
                    EXPECT_EQ(shortWay.right, wholeLayout.right) << where;
                    EXPECT_EQ(shortWay.bottom, wholeLayout.bottom) << where;
                }
            }
        }
    }
}

TEST_F(DrawTextTest, VCenterWithoutSingleLineDrawsFromTheTop) {
    RECT box{0, 0, 120, 60};
    auto [top, topHeight] = Drawn(u"Hello", box, DT_TOP);
    // The reference is a drawing at the top, so the test needs no stored picture of the text.
    auto [ignored, ignoredHeight] = Drawn(u"Hello", box, DT_VCENTER);
    EXPECT_TRUE(SameImage(ignored, top));
    EXPECT_EQ(ignoredHeight, topHeight);
}

TEST_F(DrawTextTest, VCenterAndBottomPlaceASingleLine) {
    RECT box{0, 0, 120, 60};
    int line = metrics_.tmHeight;
    // The division rounds down. With a line of 13 pixels the offset is (60 - 13) / 2 = 23 and the
    // result expected below is 23 + 13 = 36.
    int centreOffset = (60 - line) / 2;
    auto [centred, centredResult] = Drawn(u"Hello", box, DT_SINGLELINE | DT_VCENTER);
    // Moving the rectangle's top down by the offset must give the same pixels as asking for the
    // centring.
    auto [shifted, shiftedResult] = Drawn(u"Hello", {0, centreOffset, 120, 60}, DT_SINGLELINE);
    EXPECT_TRUE(SameImage(centred, shifted));
    EXPECT_EQ(centredResult, centreOffset + line) << "the offset from the top to the bottom of the text";

    auto [bottom, bottomResult] = Drawn(u"Hello", box, DT_SINGLELINE | DT_BOTTOM);
    auto [lowered, loweredResult] = Drawn(u"Hello", {0, 60 - line, 120, 60}, DT_SINGLELINE);
    EXPECT_TRUE(SameImage(bottom, lowered));
    EXPECT_EQ(bottomResult, 60);
}

TEST_F(DrawTextTest, CentreAndRightShiftTheLine) {
    int width = Width(u"Hello");
    auto [centred, ignored1] = Drawn(u"Hello", {0, 0, 100, 20}, DT_CENTER);
    // The left edge is moved by half of the free space, rounded down: a text 25 pixels wide starts
    // at 37 in a rectangle of 100.
    auto [left1, ignored2] = Drawn(u"Hello", {(100 - width) / 2, 0, 100, 20}, DT_LEFT);
    EXPECT_TRUE(SameImage(centred, left1));
    auto [right, ignored3] = Drawn(u"Hello", {0, 0, 100, 20}, DT_RIGHT);
    auto [left2, ignored4] = Drawn(u"Hello", {100 - width, 0, 100, 20}, DT_LEFT);
    EXPECT_TRUE(SameImage(right, left2));
}

TEST_F(DrawTextTest, ClippedToTheRectangleUnlessNoClip) {
    RECT box{10, 10, 30, 14};  // narrower and lower than the text
    // The right and bottom edges do not belong to the rectangle, so ink in column 30 or row 14
    // already counts as outside.
    auto inkOutside = [&](const Surface& image) {
        for (int y = 0; y < image.height; ++y)
            for (int x = 0; x < image.width; ++x)
                if (image.At(x, y) != White && (x < box.left || x >= box.right || y < box.top || y >= box.bottom))
                    return true;
        return false;
    };
    EXPECT_FALSE(inkOutside(Drawn(u"Wide text here", box, 0).first));
    // The unclipped drawing proves that this text does reach beyond the rectangle; without it the
    // check above would also pass for a text that fits.
    EXPECT_TRUE(inkOutside(Drawn(u"Wide text here", box, DT_NOCLIP).first));
}

TEST_F(DrawTextTest, PrefixesUnderlineAndDoubledAmpersandShowsOne) {
    RECT box{2, 2, 100, 30};
    auto [prefixed, height1] = Drawn(u"&File", box, 0);
    auto [plain, height2] = Drawn(u"File", box, 0);
    EXPECT_EQ(height1, height2);
    // This is the first row under the baseline, since the ascent counts the rows above it. With
    // top 2 and an ascent of 11 it is row 13, and a difference in row 12 or higher up fails.
    int baseline = box.top + metrics_.tmAscent;
    bool differsBelowBaseline = false;
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 120; ++x)
            if (prefixed.At(x, y) != plain.At(x, y)) {
                ASSERT_GT(y, baseline - 1) << "only an underline is added";
                differsBelowBaseline = true;
            }
    EXPECT_TRUE(differsBelowBaseline) << "the F is underlined";

    EXPECT_TRUE(SameImage(Drawn(u"R&&D", box, 0).first, Drawn(u"R&D", box, DT_NOPREFIX).first));
    // With prefixes switched off the ampersand is ordinary text, and adding DT_INTERNAL must not
    // change a pixel.
    EXPECT_TRUE(SameImage(Drawn(u"&File", box, DT_NOPREFIX).first, Drawn(u"&File", box, DT_NOPREFIX | DT_INTERNAL).first));
}

// A text and the width to wrap it at. The width is given as a text to be measured, so the cases do
// not depend on the pixel widths of the font.
struct WrapCase {
    const char* name;
    std::u16string text;
    std::u16string fitting;  // the rectangle is exactly this wide...
    int widen;               // ...plus this
    int lines;
};

class WrapTest : public DrawTextTest, public ::testing::WithParamInterface<WrapCase> {};

TEST_P(WrapTest, BreaksBetweenWordsAtTheRectanglesWidth) {
    const WrapCase& wrap = GetParam();
    // The height of the rectangle may be zero because DT_CALCRECT works it out. For OnePixelShort
    // the width is that of "alpha beta" less one, so "beta" no longer fits beside "alpha" and
    // three lines result.
    RECT box{0, 0, Width(wrap.fitting) + wrap.widen, 0};
    int height = DrawText(context(), wrap.text.c_str(), -1, &box, DT_WORDBREAK | DT_CALCRECT);
    EXPECT_EQ(height, wrap.lines * metrics_.tmHeight);
}

// A word wider than the rectangle keeps a line to itself. Blanks where a line breaks neither widen
// it nor make another one. The line break case has 100 pixels to spare, so only the break can
// cause its second line.
INSTANTIATE_TEST_SUITE_P(
    Widths, WrapTest,
    ::testing::Values(WrapCase{"ExactlyTwoWords", u"alpha beta gamma", u"alpha beta", 0, 2},
                      WrapCase{"OnePixelShort", u"alpha beta gamma", u"alpha beta", -1, 3},
                      WrapCase{"AllOnOneLine", u"alpha beta gamma", u"alpha beta gamma", 0, 1},
                      WrapCase{"LongWordNotSplit", u"a extraordinarily b", u"a b", 0, 3},
                      WrapCase{"BlanksAtBreakIgnored", u"alpha      beta", u"alpha", 0, 2},
                      WrapCase{"LineBreakAlsoBreaks", u"alpha\r\nbeta", u"alpha beta", 100, 2}),
    [](const ::testing::TestParamInfo<WrapCase>& info) { return info.param.name; });

TEST_F(DrawTextTest, ExpandedTabsStopEveryEightAverageCharacters) {
    RECT box{0, 0, 200, 0};
    DrawText(context(), u"a\tb", -1, &box, DT_EXPANDTABS | DT_CALCRECT | DT_SINGLELINE);
    // The tab after "a" moves the pen to the first stop, where "b" begins. With an average width
    // of 5 that stop is at 40, whatever the advance of "a", as long as it stays short of the stop.
    EXPECT_EQ(box.right, 8 * metrics_.tmAveCharWidth + Width(u"b"));
}

TEST_F(DrawTextTest, CountLimitsTheText) {
    RECT box{0, 0, 200, 0};
    // A count of 5 ends right after "Hello", so neither the blank nor the second word may add to
    // the width.
    DrawText(context(), u"Hello world", 5, &box, DT_CALCRECT);
    EXPECT_EQ(box.right, Width(u"Hello"));
}

TEST_F(DrawTextTest, MissingArgumentsFail) {
    RECT box{0, 0, 10, 10};
    // DrawText's result is otherwise a height, so 0 stands for failure. The text and the rectangle
    // are left out one at a time, so each is tested alone.
    EXPECT_EQ(DrawText(context(), nullptr, -1, &box, 0), 0);
    EXPECT_EQ(DrawText(context(), u"x", -1, nullptr, 0), 0);
}

}  // namespace
}  // namespace ppc::gdi::testing
