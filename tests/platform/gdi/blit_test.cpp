// Copying pixels: BitBlt clipping at both surfaces' edges, stretching, and
// TransparentImage from a context and from a bitmap.
#include <gtest/gtest.h>

#include "ce/kernel.h"
#include "pictures.h"

namespace ppc::gdi::testing {
namespace {

// The letters of the expected pictures. White is also what a new canvas holds, so a dot marks a
// pixel that was left alone.
const std::map<char, COLORREF> Legend{{'.', White}, {'#', Black}, {'r', Red}, {'g', Green}, {'b', Blue}};

// A 3 x 2 source: red green blue over black red green.
class BlitTest : public ::testing::Test {
protected:
    // The lower row is the upper one moved right by a column with black put in front, so a copy
    // taken from a wrong row or column gives a different picture.
    BlitTest() : source_(3, 2) {
        const COLORREF top[] = {Red, Green, Blue};
        const COLORREF bottom[] = {Black, Red, Green};
        for (int x = 0; x < 3; ++x) {
            SetPixel(source_.context(), x, 0, top[x]);
            SetPixel(source_.context(), x, 1, bottom[x]);
        }
    }
    MemoryCanvas source_;
};

struct BlitCase {
    const char* name;
    // The first pair is the corner in the destination, the last pair the corner in the source;
    // either may lie outside its surface.
    int x, y, width, height, sourceX, sourceY;
    std::vector<std::string> expected;
};

class BitBltClipTest : public BlitTest, public ::testing::WithParamInterface<BlitCase> {};

TEST_P(BitBltClipTest, CopiesOnlyWhatBothSurfacesHold) {
    const BlitCase& blit = GetParam();
    MemoryCanvas destination(5, 4);
    // Clipping is not a failure: the call must succeed even when part of the rectangle is cut off.
    ASSERT_TRUE(BitBlt(destination.context(), blit.x, blit.y, blit.width, blit.height, source_.context(), blit.sourceX,
                       blit.sourceY, SRCCOPY));
    EXPECT_TRUE(SameImage(destination.surface(), Picture(blit.expected, Legend)));
}

// PastSourceRight asks for source columns 1 to 4, but only 1 and 2 exist, so two columns arrive.
// BeforeSourceTop starts at source row -1, so destination row 0 stays white and source rows 0 and
// 1 land on rows 1 and 2. PastDestinationTopLeft loses the first row and column, so source pixel
// (1, 1) lands on (0, 0).
INSTANTIATE_TEST_SUITE_P(
    Edges, BitBltClipTest,
    ::testing::Values(BlitCase{"Inside", 1, 1, 3, 2, 0, 0, {".....", ".rgb.", ".#rg.", "....."}},
                      BlitCase{"PastDestinationRight", 3, 0, 3, 2, 0, 0, {"...rg", "...#r", ".....", "....."}},
                      BlitCase{"PastDestinationTopLeft", -1, -1, 3, 2, 0, 0, {"rg...", ".....", ".....", "....."}},
                      // Pixels the source does not have leave the destination as it was.
                      BlitCase{"PastSourceRight", 0, 0, 4, 2, 1, 0, {"gb...", "rg...", ".....", "....."}},
                      BlitCase{"BeforeSourceTop", 0, 0, 3, 3, 0, -1, {".....", "rgb..", "#rg..", "....."}}),
    [](const ::testing::TestParamInfo<BlitCase>& info) { return info.param.name; });

TEST_F(BlitTest, BlacknessAndWhitenessNeedNoSource) {
    MemoryCanvas destination(3, 2);
    ASSERT_TRUE(BitBlt(destination.context(), 0, 0, 2, 1, nullptr, 0, 0, BLACKNESS));
    // Whitens a pixel that was just blackened, because on a canvas that starts white the operation
    // would otherwise leave no trace.
    ASSERT_TRUE(BitBlt(destination.context(), 0, 0, 1, 1, nullptr, 0, 0, WHITENESS));
    EXPECT_TRUE(SameImage(destination.surface(), Picture({".#.", "..."}, Legend)));
}

TEST_F(BlitTest, OtherRasterOperationsAreNotImplemented) {
    MemoryCanvas destination(3, 2);
    const DWORD sourceAnd = 0x008800C6;
    // Cleared first, so the code read below must come from this call.
    SetLastError(0);
    EXPECT_FALSE(BitBlt(destination.context(), 0, 0, 3, 2, source_.context(), 0, 0, sourceAnd));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_CALL_NOT_IMPLEMENTED));
    // A refused operation must not have touched the destination.
    EXPECT_TRUE(SameImage(destination.surface(), Picture({"...", "..."}, Legend)));
}

TEST_F(BlitTest, InvalidSourceFails) {
    MemoryCanvas destination(3, 2);
    SetLastError(0);
    // Unlike BLACKNESS and WHITENESS, SRCCOPY reads a source, so a null one is an error.
    EXPECT_FALSE(BitBlt(destination.context(), 0, 0, 3, 2, nullptr, 0, 0, SRCCOPY));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_HANDLE));
}

TEST_F(BlitTest, OverlappingCopyWithinOneSurfaceReadsTheOriginal) {
    // Columns 0 and 1 move to columns 1 and 2 of the same surface. Row 0, red green blue, must
    // become red red green; copying in place from left to right would read the red just written
    // and give three reds.
    ASSERT_TRUE(BitBlt(source_.context(), 1, 0, 2, 2, source_.context(), 0, 0, SRCCOPY));
    EXPECT_TRUE(SameImage(source_.surface(), Picture({"rrg", "##r"}, Legend)));
}

TEST_F(BlitTest, StretchBltTakesTheNearestPixel) {
    MemoryCanvas destination(6, 4);
    ASSERT_TRUE(StretchBlt(destination.context(), 0, 0, 6, 4, source_.context(), 0, 0, 3, 2, SRCCOPY));
    EXPECT_TRUE(SameImage(destination.surface(), Picture({"rrggbb", "rrggbb", "##rrgg", "##rrgg"}, Legend)));

    MemoryCanvas half(2, 1);
    // Each target pixel takes the first source pixel of its share: column 1 of 2 maps to 1 * 6 / 2
    // = 3, which is green. The middle of that share, column 4, would be blue.
    ASSERT_TRUE(StretchBlt(half.context(), 0, 0, 2, 1, destination.context(), 0, 0, 6, 4, SRCCOPY));
    EXPECT_TRUE(SameImage(half.surface(), Picture({"rg"}, Legend)));
}

TEST_F(BlitTest, TransparentImageLeavesOutTheColourFromAContextOrABitmap) {
    for (bool fromBitmap : {false, true}) {
        SCOPED_TRACE(fromBitmap ? "from a bitmap" : "from a context");
        MemoryCanvas destination(4, 3);
        // Both branches are cast to HANDLE to give the conditional one type.
        HANDLE source = fromBitmap ? HANDLE(source_.bitmap()) : HANDLE(source_.context());
        // Green is the colour left out, so the middle pixel of the upper row and the last of the
        // lower one stay white.
        ASSERT_NE(TransparentImage(destination.context(), 1, 1, 3, 2, source, 0, 0, 3, 2, Green), 0);
        EXPECT_TRUE(SameImage(destination.surface(), Picture({"....", ".r.b", ".#r."}, Legend)));
    }
}

TEST_F(BlitTest, TransparentImageStretches) {
    MemoryCanvas destination(6, 2);
    // Only the source's top row is used, doubled both ways. Its red pixel covers two columns, and
    // those stay white in both rows.
    ASSERT_NE(TransparentImage(destination.context(), 0, 0, 6, 2, source_.bitmap(), 0, 0, 3, 1, Red), 0);
    EXPECT_TRUE(SameImage(destination.surface(), Picture({"..ggbb", "..ggbb"}, Legend)));
}

TEST_F(BlitTest, TransparentImageRejectsOtherHandles) {
    MemoryCanvas destination(2, 2);
    SetLastError(0);
    // A valid handle, but neither a context nor a bitmap.
    EXPECT_EQ(TransparentImage(destination.context(), 0, 0, 2, 2, GetStockObject(BLACK_BRUSH), 0, 0, 2, 2, Green), 0);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_HANDLE));
    HBITMAP deleted = CreateCompatibleBitmap(destination.context(), 2, 2);
    DeleteObject(deleted);
    // Cleared again, or the code left by the brush case could satisfy the last check.
    SetLastError(0);
    EXPECT_EQ(TransparentImage(destination.context(), 0, 0, 2, 2, deleted, 0, 0, 2, 2, Green), 0);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_HANDLE));
}

TEST_F(BlitTest, WindowContextDestinationIsClippedAndOffset) {
    auto surface = std::make_shared<Surface>(5, 3, White);
    // The origin moves drawing, but the clip rectangle is already in surface coordinates. The copy
    // covers columns 1 to 3 and the clip ends before column 3, so the source's last column is
    // lost.
    HDC window = CreateSurfaceContext(surface, {1, 1}, {{0, 0, 3, 3}});
    ASSERT_TRUE(BitBlt(window, 0, 0, 3, 2, source_.context(), 0, 0, SRCCOPY));
    EXPECT_TRUE(SameImage(*surface, Picture({".....", ".rg..", ".#r.."}, Legend)));
    DestroySurfaceContext(window);
}

}  // namespace
}  // namespace ppc::gdi::testing
