// FillRect and pixels: exclusive edges, clipping to the surface, and window
// contexts with an origin and clip rectangles.
#include <gtest/gtest.h>

#include "ce/kernel.h"
#include "gdi/system_colours.h"
#include "pictures.h"

namespace ppc::gdi::testing {
namespace {

const std::map<char, COLORREF> Legend{{'.', White}, {'#', Black}, {'r', Red}};

struct FillCase {
    const char* name;
    RECT rectangle;
    std::vector<std::string> expected;
};

class FillRectTest : public ::testing::TestWithParam<FillCase> {};

TEST_P(FillRectTest, FillsUpToButNotIncludingRightAndBottom) {
    MemoryCanvas canvas(5, 4);
    const FillCase& fill = GetParam();
    // Empty and inverted rectangles must succeed too. The brush is a stock object, so it is not
    // deleted.
    ASSERT_TRUE(FillRect(canvas.context(), &fill.rectangle, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH))));
    EXPECT_TRUE(SameImage(canvas.surface(), Picture(fill.expected, Legend)));
}

// Inside runs from 1 to 4 and fills columns 1 to 3. The right minus the left edge of Huge does not
// fit in 32 bits, so its edges have to be clipped before a width is taken. Inverted has its right
// edge left of its left one and paints nothing; the edges are not swapped.
INSTANTIATE_TEST_SUITE_P(
    Rectangles, FillRectTest,
    ::testing::Values(FillCase{"Inside", {1, 1, 4, 3}, {".....", ".###.", ".###.", "....."}},
                      FillCase{"OnePixel", {2, 1, 3, 2}, {".....", "..#..", ".....", "....."}},
                      FillCase{"ClippedAtTopLeft", {-3, -2, 2, 2}, {"##...", "##...", ".....", "....."}},
                      FillCase{"ClippedAtBottomRight", {3, 2, 99, 99}, {".....", ".....", "...##", "...##"}},
                      FillCase{"Huge", {INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX}, {"#####", "#####", "#####", "#####"}},
                      FillCase{"Empty", {2, 2, 2, 4}, {".....", ".....", ".....", "....."}},
                      FillCase{"Inverted", {4, 3, 1, 1}, {".....", ".....", ".....", "....."}}),
    [](const ::testing::TestParamInfo<FillCase>& info) { return info.param.name; });

TEST(WindowContextTest, DrawsFromItsOriginInsideTheUnionOfItsClipRectangles) {
    auto surface = std::make_shared<Surface>(8, 6, White);
    // Logical (0, 0) is (2, 1) on the surface; two clip rectangles that overlap.
    HDC context = CreateSurfaceContext(surface, {2, 1}, {{2, 1, 5, 3}, {4, 2, 7, 5}});
    ASSERT_NE(context, nullptr);
    // Reaches beyond the surface on each side even after the origin is added, so only the clip
    // limits what is painted.
    RECT everything{-10, -10, 20, 20};
    ASSERT_TRUE(FillRect(context, &everything, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH))));
    EXPECT_TRUE(SetPixel(context, 0, 0, Red) == Red);
    EXPECT_EQ(SetPixel(context, -1, 0, Red), CLR_INVALID) << "outside the clip";
    // Surface pixel (6, 4), the last one of the second rectangle.
    EXPECT_EQ(GetPixel(context, 4, 3), Black);
    // Surface pixel (2, 4) is inside the box around both rectangles but in neither of them, so
    // clipping to that box would be wrong.
    EXPECT_EQ(GetPixel(context, 0, 3), CLR_INVALID);
    EXPECT_TRUE(SameImage(*surface, Picture({"........",
                                             "..r##...",
                                             "..#####.",
                                             "....###.",
                                             "....###.",
                                             "........"},
                                            Legend)));
    // The context hands back the very same surface, not a copy.
    EXPECT_EQ(ContextSurface(context), surface);
    DestroySurfaceContext(context);
    EXPECT_EQ(GetPixel(context, 0, 0), CLR_INVALID) << "a destroyed context is gone";
}

TEST(WindowContextTest, ClipRectanglesOutsideTheSurfaceShowNothing) {
    auto surface = std::make_shared<Surface>(4, 4, White);
    HDC context = CreateSurfaceContext(surface, {0, 0}, {{10, 10, 20, 20}});
    RECT everything{0, 0, 4, 4};
    // With nothing visible the fill still reports success.
    ASSERT_TRUE(FillRect(context, &everything, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH))));
    EXPECT_TRUE(SameImage(*surface, Surface(4, 4, White)));
    DestroySurfaceContext(context);
}

TEST(FillRectTest, SystemColourNumbersAskTheRegisteredSource) {
    MemoryCanvas canvas(2, 1);
    RECT all{0, 0, 2, 1};
    const int colourWindow = 5;
    // FillRect accepts a colour number plus one in place of a brush, so that colour 0 is not a
    // null handle: 5 travels as 6.
    auto asBrush = [](int index) { return reinterpret_cast<HBRUSH>(uintptr_t(index + 1)); };

    // The source is not tied to a context, so it is cleared first to start from a known state.
    SetSystemColourSource(nullptr);
    SetLastError(0);
    EXPECT_EQ(FillRect(canvas.context(), &all, asBrush(colourWindow)), 0) << "no source of system colours";
    EXPECT_EQ(GetLastError(), DWORD(ERROR_CALL_NOT_IMPLEMENTED));

    SetSystemColourSource([](int index) -> std::optional<COLORREF> {
        if (index == 5) return Red;
        return std::nullopt;
    });
    EXPECT_NE(FillRect(canvas.context(), &all, asBrush(colourWindow)), 0);
    EXPECT_TRUE(SameImage(canvas.surface(), Picture({"rr"}, Legend)));
    // Travels as 31 and is asked for as 30; the source answers nullopt, so the fill fails.
    EXPECT_EQ(FillRect(canvas.context(), &all, asBrush(30)), 0) << "an unknown colour number";
    // Removed again so that later tests do not get this source's red.
    SetSystemColourSource(nullptr);
}

}  // namespace
}  // namespace ppc::gdi::testing
