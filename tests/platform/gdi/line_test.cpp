// Lines and rectangle outlines: which pixels a pen colours, end points
// included or not.
#include <gtest/gtest.h>

#include "ce/kernel.h"
#include "pictures.h"

namespace ppc::gdi::testing {
namespace {

// Draws lines and rectangles on small canvases and compares the whole surface with a picture typed
// as rows of letters, which this legend turns into colours. Comparing the whole surface also
// catches pixels coloured where none should be. The line cases share one parameterised test, while
// pens, the current position and rectangles have tests of their own. Where a test selects a pen or
// brush it made, it puts the original back before deleting its own.
const std::map<char, COLORREF> Legend{{'.', White}, {'#', Black}, {'r', Red}, {'g', Green}};

// The points are joined in order. expected has one string for each row from the top, and must be 7
// x 7 to match the test's canvas.
struct LineCase {
    const char* name;
    std::vector<POINT> points;
    std::vector<std::string> expected;
};

class PolylineTest : public ::testing::TestWithParam<LineCase> {};

// Leaving out the end point lets joined segments meet without colouring the shared pixel twice.
TEST_P(PolylineTest, ColoursEachSegmentWithoutItsEndPoint) {
    const LineCase& line = GetParam();
    MemoryCanvas canvas(7, 7);
    ASSERT_TRUE(Polyline(canvas.context(), line.points.data(), int(line.points.size())));
    EXPECT_TRUE(SameImage(canvas.surface(), Picture(line.expected, Legend)));
}

// Horizontal runs from x = 1 to 5 and colours 1 to 4; drawn leftwards it colours 5 to 2, so the
// direction matters. Shallow climbs one row in three columns and rounds to the nearest: x = 0 and
// 1 fall on row 1, 2 to 4 on row 2, and 5 on row 3. ClosedSquare has no gap because its last point
// is the pixel its first segment began with. ZeroLength starts at its own end point and so colours
// nothing. OffTheSurface is cut to the columns that exist.
INSTANTIATE_TEST_SUITE_P(
    Lines, PolylineTest,
    ::testing::Values(
        LineCase{"Horizontal", {{1, 2}, {5, 2}},
                 {".......", ".......", ".####..", ".......", ".......", ".......", "......."}},
        LineCase{"HorizontalLeftwards", {{5, 2}, {1, 2}},
                 {".......", ".......", "..####.", ".......", ".......", ".......", "......."}},
        LineCase{"Vertical", {{3, 1}, {3, 5}},
                 {".......", "...#...", "...#...", "...#...", "...#...", ".......", "......."}},
        LineCase{"Diagonal", {{1, 1}, {5, 5}},
                 {".......", ".#.....", "..#....", "...#...", "....#..", ".......", "......."}},
        LineCase{"DiagonalUpwards", {{1, 5}, {5, 1}},
                 {".......", ".......", "....#..", "...#...", "..#....", ".#.....", "......."}},
        LineCase{"Shallow", {{0, 1}, {6, 3}},
                 {".......", "##.....", "..###..", ".....#.", ".......", ".......", "......."}},
        // Three sides of a square: each corner is drawn once, by the segment
        // that starts there, and the last point is left out.
        LineCase{"MultiPoint", {{1, 1}, {5, 1}, {5, 5}, {1, 5}},
                 {".......", ".#####.", ".....#.", ".....#.", ".....#.", "..####.", "......."}},
        LineCase{"ClosedSquare", {{1, 1}, {5, 1}, {5, 5}, {1, 5}, {1, 1}},
                 {".......", ".#####.", ".#...#.", ".#...#.", ".#...#.", ".#####.", "......."}},
        LineCase{"ZeroLength", {{3, 3}, {3, 3}},
                 {".......", ".......", ".......", ".......", ".......", ".......", "......."}},
        LineCase{"OffTheSurface", {{-3, 3}, {10, 3}},
                 {".......", ".......", ".......", "#######", ".......", ".......", "......."}}),
    [](const ::testing::TestParamInfo<LineCase>& info) { return info.param.name; });

TEST(LineToTest, DrawsFromTheCurrentPositionAndMovesIt) {
    MemoryCanvas canvas(7, 7);
    // Starts at -1 so that the zeros checked below must have been written by the call.
    POINT previous{-1, -1};
    ASSERT_TRUE(MoveToEx(canvas.context(), 1, 1, &previous));
    EXPECT_EQ(previous.x, 0);
    EXPECT_EQ(previous.y, 0);
    ASSERT_TRUE(LineTo(canvas.context(), 5, 1));
    // Starts at (5, 1), the pixel the first line left out, so the corner is filled. Its own end,
    // (5, 4), stays white.
    ASSERT_TRUE(LineTo(canvas.context(), 5, 4));
    EXPECT_TRUE(SameImage(canvas.surface(), Picture({".......", ".#####.", ".....#.", ".....#.", ".......", ".......",
                                                     "......."},
                                                    Legend)));
    // The position is the end point given to LineTo, even though that pixel was not coloured.
    ASSERT_TRUE(MoveToEx(canvas.context(), 0, 0, &previous));
    EXPECT_EQ(previous.x, 5);
    EXPECT_EQ(previous.y, 4);
}

TEST(PenTest, NullPenDrawsNothingAndColouredPenItsColour) {
    MemoryCanvas canvas(5, 3);
    // The end point lies one past the right edge, so leaving it out still colours all five
    // columns.
    POINT line[] = {{0, 1}, {5, 1}};
    HGDIOBJ original = SelectObject(canvas.context(), GetStockObject(NULL_PEN));
    ASSERT_TRUE(Polyline(canvas.context(), line, 2));
    EXPECT_TRUE(SameImage(canvas.surface(), Picture({".....", ".....", "....."}, Legend)));

    HPEN red = CreatePen(PS_SOLID, 1, Red);
    SelectObject(canvas.context(), red);
    ASSERT_TRUE(Polyline(canvas.context(), line, 2));
    EXPECT_TRUE(SameImage(canvas.surface(), Picture({".....", "rrrrr", "....."}, Legend)));
    // The pen must leave the context first, or the deletion checked below would be refused.
    SelectObject(canvas.context(), original);
    EXPECT_TRUE(DeleteObject(red));
}

// A pen of width 3 puts a 3 x 3 square around each point of the line. The points are x = 2 and 3,
// since 4 is the end, so the ink covers columns 1 to 4 and rows 1 to 3.
TEST(PenTest, WidePenStampsSquares) {
    MemoryCanvas canvas(7, 5);
    HPEN wide = CreatePen(PS_SOLID, 3, Black);
    HGDIOBJ original = SelectObject(canvas.context(), wide);
    POINT line[] = {{2, 2}, {4, 2}};
    ASSERT_TRUE(Polyline(canvas.context(), line, 2));
    EXPECT_TRUE(SameImage(canvas.surface(), Picture({".......", ".####..", ".####..", ".####..", "......."}, Legend)));
    SelectObject(canvas.context(), original);
    DeleteObject(wide);
}

// One point makes no segment, and that counts as an error, not as an empty line. A null array
// fails too, even with a sufficient count.
TEST(PolylineTest, TooFewPointsFail) {
    MemoryCanvas canvas(3, 3);
    POINT one[] = {{1, 1}};
    SetLastError(0);
    EXPECT_FALSE(Polyline(canvas.context(), one, 1));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
    EXPECT_FALSE(Polyline(canvas.context(), nullptr, 2));
}

TEST(RectangleTest, OutlinesWithThePenAndFillsWithTheBrush) {
    MemoryCanvas canvas(7, 6);
    HBRUSH green = CreateSolidBrush(Green);
    HGDIOBJ original = SelectObject(canvas.context(), green);
    // Right and bottom are exclusive: the outline runs through columns 1 to 5 and rows 1 to 4,
    // which leaves columns 2 to 4 of rows 2 and 3 for the brush.
    ASSERT_TRUE(Rectangle(canvas.context(), 1, 1, 6, 5));
    EXPECT_TRUE(SameImage(canvas.surface(),
                          Picture({".......", ".#####.", ".#ggg#.", ".#ggg#.", ".#####.", "......."}, Legend)));
    SelectObject(canvas.context(), original);
    DeleteObject(green);
}

// The same rectangle as above, but the fill covers columns 1 to 4 and rows 1 to 3. It reaches the
// left and top edges, where the outline would have been, and stops one pixel short on the right
// and at the bottom.
TEST(RectangleTest, WithoutAPenTheFillIsOnePixelSmaller) {
    MemoryCanvas canvas(7, 6);
    HBRUSH green = CreateSolidBrush(Green);
    HGDIOBJ originalBrush = SelectObject(canvas.context(), green);
    HGDIOBJ originalPen = SelectObject(canvas.context(), GetStockObject(NULL_PEN));
    ASSERT_TRUE(Rectangle(canvas.context(), 1, 1, 6, 5));
    EXPECT_TRUE(SameImage(canvas.surface(),
                          Picture({".......", ".gggg..", ".gggg..", ".gggg..", ".......", "......."}, Legend)));
    SelectObject(canvas.context(), originalBrush);
    SelectObject(canvas.context(), originalPen);
    DeleteObject(green);
}

// The canvas is green, so an inside filled with the default white brush would show.
TEST(RectangleTest, HollowBrushLeavesTheInside) {
    MemoryCanvas canvas(5, 5, Green);
    SelectObject(canvas.context(), GetStockObject(NULL_BRUSH));
    ASSERT_TRUE(Rectangle(canvas.context(), 0, 0, 5, 5));
    EXPECT_TRUE(SameImage(canvas.surface(), Picture({"#####", "#ggg#", "#ggg#", "#ggg#", "#####"}, Legend)));
    // Selects the brush a new context starts with. Both are stock objects, so there is nothing to
    // delete.
    SelectObject(canvas.context(), GetStockObject(WHITE_BRUSH));
}

}  // namespace
}  // namespace ppc::gdi::testing
