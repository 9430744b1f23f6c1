/*
 * Checks the path from an icon group to pixels: parsing the group directory, picking the image
 * that fits, and decoding its colours and mask. Real icons come from the test module by id, while
 * the parser and picker tests build their own input. The last test assembles whole .res files with
 * PutEntry and GroupOf and registers them as modules, to see which group counts as the program's
 * icon.
 */
#include <gtest/gtest.h>

#include "ce/kernel.h"
#include "ce/resources.h"
#include "gdi/surface.h"
#include "resources/icon_image.h"
#include "resources/module.h"
#include "test_ids.h"
#include "test_modules.h"

namespace ppc::resources {
namespace {

// data/test.ico: 32 x 32 in 16 colours (maroon), 32 x 32 in 256 colours
// (azure, 0xFF8000, with a yellow pixel at (5, 0) and column 3
// transparent), 16 x 16 in 256 colours (green).
constexpr uint32_t kLargeRichColour = 0xFF8000;
// Yellow as a COLORREF: red and green full, blue zero.
constexpr uint32_t kMarkColour = 0x00FFFF;

TEST(LoadIcon, PicksThe32By32ImageWithMostColoursAndHonoursItsMask) {
    std::optional<IconPixels> icon = LoadIconPixels(testing::TestModule(), MAKEINTRESOURCE(IDI_TEST), 32);
    ASSERT_TRUE(icon);
    ASSERT_EQ(icon->image.width, 32);
    ASSERT_EQ(icon->image.height, 32);
    for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 32; ++x) {
            // Pixels and mask share one index, row by row from the top: (5, 0) is 5 and (0, 1) is
            // 32.
            size_t i = size_t(y) * 32 + size_t(x);
            SCOPED_TRACE(::testing::Message() << "at (" << x << ", " << y << ")");
            ASSERT_EQ(bool(icon->transparent[i]), x == 3);
            // The mask hides this column, so the colour stored under it is not checked.
            if (x == 3) continue;
            ASSERT_EQ(icon->image.pixels[i], x == 5 && y == 0 ? kMarkColour : kLargeRichColour);
        }
    }
}

TEST(LoadIcon, SmallSizePicksTheSmallImage) {
    std::optional<IconPixels> icon = LoadIconPixels(testing::TestModule(), MAKEINTRESOURCE(IDI_TEST), 16);
    ASSERT_TRUE(icon);
    EXPECT_EQ(icon->image.width, 16);
    EXPECT_EQ(icon->image.pixels[0], 0x00FF00u);
}

TEST(LoadIcon, GivesASharedIconObjectOfTheIconSize) {
    HICON icon = LoadIcon(testing::TestModule(), MAKEINTRESOURCE(IDI_TEST));
    ASSERT_NE(icon, nullptr);
    SIZE size = gdi::IconSize(icon);
    EXPECT_EQ(size.cx, 32);
    EXPECT_EQ(size.cy, 32);
    // A second load gives the same handle, as the icon is shared.
    EXPECT_EQ(LoadIcon(testing::TestModule(), MAKEINTRESOURCE(IDI_TEST)), icon);
    EXPECT_EQ(LoadIcon(testing::TestModule(), MAKEINTRESOURCE(IDI_TEST + 1)), nullptr);
    // A null module asks for a system icon, which fails with its own error code.
    EXPECT_EQ(LoadIcon(nullptr, MAKEINTRESOURCE(32512)), nullptr);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_CALL_NOT_IMPLEMENTED));
}

// Sets only the fields the choice is tested on; the rest keep their defaults.
IconGroupEntry Image(int size, int bits) {
    IconGroupEntry entry;
    entry.width = entry.height = size;
    entry.bitCount = bits;
    return entry;
}

TEST(PickIconImage, PrefersTheSizeThenTheColours) {
    std::vector<IconGroupEntry> images = {Image(16, 8), Image(32, 4), Image(48, 32), Image(32, 8), Image(32, 1)};
    // Three images are 32 wide, with 4, 8 and 1 bits. The one with 8 bits wins, wherever it stands
    // in the list.
    EXPECT_EQ(PickIconImage(images, 32), &images[3]);
    EXPECT_EQ(PickIconImage(images, 16), &images[0]);
    // No image is 44 wide. 48 is 4 away and 32 is 12 away, so the nearer one is taken.
    EXPECT_EQ(PickIconImage(images, 44), &images[2]);
    EXPECT_EQ(PickIconImage({}, 32), nullptr);
}

TEST(ParseIconGroup, RefusesADirectoryShorterThanItsCount) {
    // The three words are the reserved zero, type 1 for icons, and a count of 2. Two entries of 14
    // bytes after the 6-byte header need 34 bytes, and only 33 are there.
    std::vector<uint8_t> bytes;
    testing::PutWord(bytes, 0);
    testing::PutWord(bytes, 1);
    testing::PutWord(bytes, 2);
    bytes.resize(6 + 14 + 13);
    std::string problem;
    EXPECT_FALSE(ParseIconGroup(bytes, problem));
    EXPECT_FALSE(problem.empty());
}

TEST(DecodeIconImage, RefusesPngAndAMissingMask) {
    std::string problem;
    // The PNG signature and a few bytes more. The reason must name the format, not just report bad
    // data.
    std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A, 0, 0, 0, 0};
    EXPECT_FALSE(DecodeIconImage(png, problem));
    EXPECT_NE(problem.find("PNG"), std::string::npos);

    // The 16 x 16 image of the test icon without the last byte of its mask.
    std::optional<std::span<const uint8_t>> group =
        Find(testing::TestModule(), RT_GROUP_ICON, MAKEINTRESOURCE(IDI_TEST));
    ASSERT_TRUE(group);
    std::optional<std::vector<IconGroupEntry>> images = ParseIconGroup(*group, problem);
    ASSERT_TRUE(images);
    std::optional<std::span<const uint8_t>> small =
        Find(testing::TestModule(), RT_ICON, MAKEINTRESOURCE(images->back().id));
    ASSERT_TRUE(small);
    // The mask is stored after the colours, so dropping the last byte damages nothing else.
    std::vector<uint8_t> cut(small->begin(), small->end() - 1);
    EXPECT_FALSE(DecodeIconImage(cut, problem));
    // The complete image decodes, which shows that the missing byte caused the refusal.
    std::vector<uint8_t> whole(small->begin(), small->end());
    EXPECT_TRUE(DecodeIconImage(whole, problem));
}

// A .res file entry; `name` is an id or, when `text` is given, a text.
void PutEntry(std::vector<uint8_t>& file, WORD type, WORD id, std::u16string_view text, std::span<const uint8_t> data) {
    // The header is built apart from the file because its length has to be written in front of it.
    std::vector<uint8_t> header;
    testing::PutWord(header, 0xFFFF);
    testing::PutWord(header, type);
    if (text.empty()) {
        testing::PutWord(header, 0xFFFF);
        testing::PutWord(header, id);
    } else {
        testing::PutText(header, text);
    }
    while ((8 + header.size()) % 4) header.push_back(0);
    // Four more header fields of 4 bytes each, all zero here.
    for (int field = 0; field < 4; ++field) testing::PutDword(header, 0);
    testing::PutDword(file, uint32_t(data.size()));
    // The header size includes the two size fields, hence the 8. With numeric type and id it is 8
    // + 8 + 16 = 32.
    testing::PutDword(file, uint32_t(8 + header.size()));
    // The data size written above leaves out the zeros that bring the next entry to a 4-byte
    // boundary.
    file.insert(file.end(), header.begin(), header.end());
    file.insert(file.end(), data.begin(), data.end());
    while (file.size() % 4) file.push_back(0);
}

// The test icon's group directory with only the image of that colour depth.
std::vector<uint8_t> GroupOf(int bitCount) {
    std::string problem;
    std::optional<std::span<const uint8_t>> group =
        Find(testing::TestModule(), RT_GROUP_ICON, MAKEINTRESOURCE(IDI_TEST));
    std::optional<std::vector<IconGroupEntry>> images = group ? ParseIconGroup(*group, problem) : std::nullopt;
    if (!images) return {};
    // The 6-byte directory header is copied and its count, in bytes 4 and 5, set to 1.
    std::vector<uint8_t> bytes(group->begin(), group->begin() + 6);
    bytes[4] = 1;
    bytes[5] = 0;
    for (size_t index = 0; index < images->size(); ++index) {
        // The width is checked too, because the 16 x 16 image also has 256 colours and would make
        // a second entry.
        if ((*images)[index].bitCount != bitCount || (*images)[index].width != 32) continue;
        // Entries are 14 bytes each: index 1 covers bytes 20 to 33.
        bytes.insert(bytes.end(), group->begin() + 6 + 14 * index, group->begin() + 6 + 14 * (index + 1));
    }
    return bytes;
}

// A program shows its first icon group as the resource directory orders
// them: named groups before numbered ones, numbers rising.
TEST(ProgramIconPixels, IsTheFirstIconGroupOfTheDirectory) {
    std::vector<uint8_t> images;
    // That entry has no data and a header size of 32. Its type and its name are both the number 0,
    // each written as 0xFFFF and then zero.
    images.resize(32, 0);  // the leading empty entry
    images[4] = 32;
    images[8] = images[9] = images[12] = images[13] = 0xFF;
    std::string problem;
    std::optional<std::span<const uint8_t>> group =
        Find(testing::TestModule(), RT_GROUP_ICON, MAKEINTRESOURCE(IDI_TEST));
    ASSERT_TRUE(group);
    std::optional<std::vector<IconGroupEntry>> entries = ParseIconGroup(*group, problem);
    ASSERT_TRUE(entries) << problem;
    for (const IconGroupEntry& image : *entries) {
        std::optional<std::span<const uint8_t>> data = Find(testing::TestModule(), RT_ICON, MAKEINTRESOURCE(image.id));
        ASSERT_TRUE(data);
        // Every image goes in under its old id as type 3, an icon, so either group finds its image
        // by number.
        PutEntry(images, 3, image.id, {}, *data);
    }
    const std::vector<uint8_t> maroon = GroupOf(4), azure = GroupOf(8);

    // Kept for the life of the process, as registered modules' bytes must be.
    static std::vector<uint8_t> numbered = images, named = images;
    // The groups, type 14, are added with id 9 before id 4, so file order and number order
    // disagree. Getting azure below shows that the lower number wins. All entries are in place
    // before the modules are registered, since a growing vector may move its bytes.
    PutEntry(numbered, 14, 9, {}, maroon);
    PutEntry(numbered, 14, 4, {}, azure);
    named = numbered;
    // The named group stands last in the file and still has to come first.
    PutEntry(named, 14, 0, u"APP", maroon);

    std::optional<IconPixels> icon = ProgramIconPixels(RegisterModule(numbered, u"icon-order-numbered"), 32);
    ASSERT_TRUE(icon);
    // The pixel at (0, 0) is outside both the yellow mark and the transparent column, so it has
    // the image's main colour.
    EXPECT_EQ(icon->image.pixels[0], kLargeRichColour);
    icon = ProgramIconPixels(RegisterModule(named, u"icon-order-named"), 32);
    ASSERT_TRUE(icon);
    // Maroon: red at 0x80, from the group named APP.
    EXPECT_EQ(icon->image.pixels[0], 0x000080u);
    // This module has icon images but no group, so the program has no icon to show.
    EXPECT_FALSE(ProgramIconPixels(RegisterModule(images, u"icon-order-none"), 32));
}

}  // namespace
}  // namespace ppc::resources
