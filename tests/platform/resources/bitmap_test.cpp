/*
 * Checks that bitmaps come out as COLORREF pixels with the top row first. One group loads real
 * bitmaps from the test module through LoadBitmap and reads the surface behind the handle. The
 * other builds DIB bytes with MakeDib and gives them straight to DecodeDib, with damaged or
 * unsupported ones expected to be refused with a reason.
 */
#include <gtest/gtest.h>

#include "ce/kernel.h"
#include "ce/resources.h"
#include "gdi/surface.h"
#include "pixel_comparison.h"
#include "resources/dib.h"
#include "test_ids.h"
#include "test_modules.h"

namespace ppc::resources {
namespace {

using testing::PutDword;
using testing::PutWord;
using testing::SamePixels;

// COLORREF order, with red in the low byte and blue in the third: 0x1E140A is red 0x0A, green 0x14
// and blue 0x1E.
constexpr uint32_t kRed = 0x0000FF, kGreen = 0x00FF00, kBlue = 0xFF0000, kWhite = 0xFFFFFF, kBlack = 0;

// Pixels are listed row by row from the top, width times height of them.
struct LoadedBitmapCase {
    const char* name;
    int id;
    int width;
    int height;
    std::vector<uint32_t> pixels;
};

class LoadedBitmap : public ::testing::TestWithParam<LoadedBitmapCase> {};

TEST_P(LoadedBitmap, HasTheFilesPixelsTopRowFirst) {
    const LoadedBitmapCase& c = GetParam();
    HBITMAP bitmap = LoadBitmap(testing::TestModule(), MAKEINTRESOURCE(c.id));
    ASSERT_NE(bitmap, nullptr);
    std::shared_ptr<gdi::Surface> surface = gdi::BitmapSurface(bitmap);
    ASSERT_NE(surface, nullptr);
    // The sizes are asserted first, since the pixel comparison relies on both images having the
    // same shape.
    ASSERT_EQ(surface->width, c.width);
    ASSERT_EQ(surface->height, c.height);
    EXPECT_TRUE(SamePixels(c.name, c.width, c.height, surface->pixels, c.pixels));
}

// The last argument names each test after its case, so case names must be unique and made of
// letters and digits.
INSTANTIATE_TEST_SUITE_P(
    LoadBitmap, LoadedBitmap,
    ::testing::Values(
        LoadedBitmapCase{"BottomUp24", IDB_TINY24, 3, 2, {kRed, kGreen, kBlue, kWhite, kBlack, 0x1E140A}},
        LoadedBitmapCase{"TopDown24", IDB_TOPDOWN24, 2, 2, {kRed, kGreen, kBlue, kWhite}},
        LoadedBitmapCase{"Palette8", IDB_TINY8, 2, 2, {0x0064C8, 0x3C3228, 0x030201, 0x0064C8}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(LoadBitmap, MissingAndSystemBitmapsGiveNothing) {
    EXPECT_EQ(LoadBitmap(testing::TestModule(), MAKEINTRESOURCE(IDB_MISSING)), nullptr);
    // A null module asks for a system bitmap. That fails with its own error code, which is read
    // before another call can change it.
    EXPECT_EQ(LoadBitmap(nullptr, MAKEINTRESOURCE(32754)), nullptr);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_CALL_NOT_IMPLEMENTED));
}

// A DIB as a bitmap resource holds it: header, palette, rows as stored.
std::vector<uint8_t> MakeDib(int width, int height, int bits, const std::vector<uint32_t>& palette,
                             const std::vector<std::vector<uint8_t>>& storedRows, uint32_t compression = 0) {
    std::vector<uint8_t> dib;
    // The size of the header itself: the fields up to the palette add up to 40 bytes.
    PutDword(dib, 40);
    PutDword(dib, uint32_t(width));
    // A negative height marks rows stored from the top down. The cast keeps its bits, so -1 is
    // written as 0xFFFFFFFF.
    PutDword(dib, uint32_t(height));
    PutWord(dib, 1);
    PutWord(dib, uint16_t(bits));
    PutDword(dib, compression);
    // Image size and the two resolutions, left at zero.
    for (int i = 0; i < 3; ++i) PutDword(dib, 0);
    // The number of palette colours. Zero stands for the full palette of the bit depth, not for an
    // empty one.
    PutDword(dib, uint32_t(palette.size()));
    PutDword(dib, 0);
    for (uint32_t colour : palette) {
        dib.push_back(uint8_t(colour >> 16));  // palette entries are blue, green, red
        dib.push_back(uint8_t(colour >> 8));
        dib.push_back(uint8_t(colour));
        dib.push_back(0);
    }
    // Rows go in exactly as given, so the caller pads them to 4 bytes and orders them bottom row
    // first unless the height is negative.
    for (const auto& row : storedRows) dib.insert(dib.end(), row.begin(), row.end());
    return dib;
}

struct DibCase {
    const char* name;
    std::vector<uint8_t> dib;
    int width;
    int height;
    std::vector<uint32_t> pixels;
};

class DecodedDib : public ::testing::TestWithParam<DibCase> {};

TEST_P(DecodedDib, GivesColourrefPixelsTopRowFirst) {
    const DibCase& c = GetParam();
    std::string problem;
    std::optional<DecodedImage> image = DecodeDib(c.dib, problem);
    ASSERT_TRUE(image) << problem;
    ASSERT_EQ(image->width, c.width);
    ASSERT_EQ(image->height, c.height);
    EXPECT_TRUE(SamePixels(c.name, c.width, c.height, image->pixels, c.pixels));
}

// In OneBit the first stored row sets bits 0 and 9 and becomes the bottom row. In FourBit the
// bytes 0x21 0x0F hold indices 2, 1, 0, the high half first. In ThirtyTwoBitIgnoresAlpha the bytes
// 10 20 30 are blue, green and red, giving 0x102030 whatever the fourth byte is.
INSTANTIATE_TEST_SUITE_P(
    DecodeDib, DecodedDib,
    ::testing::Values(
        // 10 pixels of 1 bit run into a second byte; rows pad to 4 bytes.
        DibCase{"OneBit",
                MakeDib(10, 2, 1, {kBlack, kWhite},
                        {{0b10000000, 0b01000000, 0, 0}, {0b00000001, 0b10000000, 0, 0}}),
                10, 2,
                {0, 0, 0, 0, 0, 0, 0, kWhite, kWhite, 0, kWhite, 0, 0, 0, 0, 0, 0, 0, 0, kWhite}},
        // An odd width leaves the low half of the last byte unused.
        DibCase{"FourBit", MakeDib(3, 1, 4, {kRed, kGreen, kBlue}, {{0x21, 0x0F, 0, 0}}), 3, 1, {kBlue, kGreen, kRed}},
        DibCase{"ThirtyTwoBitIgnoresAlpha",
                MakeDib(2, -1, 32, {}, {{0x10, 0x20, 0x30, 0xFF, 0x01, 0x02, 0x03, 0x00}}), 2, 1,
                {0x102030, 0x010203}}),
    [](const auto& info) { return std::string(info.param.name); });

struct BadDibCase {
    const char* name;
    std::vector<uint8_t> dib;
};

class BadDib : public ::testing::TestWithParam<BadDibCase> {};

TEST_P(BadDib, IsRefusedWithAReason) {
    std::string problem;
    EXPECT_FALSE(DecodeDib(GetParam().dib, problem));
    EXPECT_FALSE(problem.empty());
}

// Drops the last count bytes; count must not exceed the size.
std::vector<uint8_t> Without(std::vector<uint8_t> bytes, size_t count) {
    bytes.erase(bytes.end() - std::ptrdiff_t(count), bytes.end());
    return bytes;
}

// BitsCutShort needs two rows of 9 bytes padded to 12, and has 23 of the 24. PaletteCutShort keeps
// 3 of 8 palette bytes, and HeaderCutShort keeps 14 of the header's 40. One bit allows two
// colours, not three. HugeHeight asks for 4 times 0x7FFFFFFF bytes, which does not fit in 32 bits,
// so a size worked out in that width would wrap.
INSTANTIATE_TEST_SUITE_P(
    DecodeDib, BadDib,
    ::testing::Values(
        BadDibCase{"BitsCutShort",
                   Without(MakeDib(3, 2, 24, {}, {std::vector<uint8_t>(12), std::vector<uint8_t>(12)}), 1)},
        BadDibCase{"PaletteCutShort", Without(MakeDib(1, 1, 8, {kRed, kGreen}, {}), 5)},
        BadDibCase{"HeaderCutShort", Without(MakeDib(1, 1, 24, {}, {{0, 0, 0, 0}}), 30)},
        BadDibCase{"PaletteLargerThanTheBitsAllow", MakeDib(1, 1, 1, {kRed, kGreen, kBlue}, {{0, 0, 0, 0}})},
        BadDibCase{"Compressed", MakeDib(1, 1, 8, {kRed}, {{0, 0, 0, 0}}, 1)},
        BadDibCase{"SixteenBits", MakeDib(1, 1, 16, {}, {{0, 0, 0, 0}})},
        BadDibCase{"NoWidth", MakeDib(0, 1, 24, {}, {})},
        BadDibCase{"HugeHeight", MakeDib(1, 0x7FFFFFFF, 24, {}, {{0, 0, 0, 0}})}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace ppc::resources
