// Vesperon's compiled resources (search/resources/vesperon.rc) hold what
// the program and the shell expect of them.
#include <gtest/gtest.h>

#include <algorithm>

#include "ce/resources.h"
#include "ce/user.h"
#include "gdi/surface.h"
#include "resource.h"
#include "resources/icon_image.h"
#include "resources/module.h"
#include "test_modules.h"

namespace ppc::resources {
namespace {

using testing::VesperonModule;

// A missing resource comes back as an empty span, so it fails in the caller's parser or comparison
// instead of through an empty optional.
std::span<const uint8_t> Resource(LPCWSTR type, int id) {
    std::optional<std::span<const uint8_t>> data = Find(VesperonModule(), type, MAKEINTRESOURCE(id));
    return data ? *data : std::span<const uint8_t>();
}

// Joins bytes as little-endian words: 0xFE, 0xFF gives 0xFFFE. An odd last byte is dropped, and
// writing the bound as i + 1 < size keeps an empty span from underflowing.
std::vector<uint16_t> WordsOf(std::span<const uint8_t> bytes) {
    std::vector<uint16_t> words;
    for (size_t i = 0; i + 1 < bytes.size(); i += 2) words.push_back(uint16_t(bytes[i] | (bytes[i + 1] << 8)));
    return words;
}

TEST(VesperonResources, Strings) {
    WCHAR buffer[40];
    // The result is the length without the terminator. It is asserted first, because the buffer is
    // not initialised and must not be compared after a failed load.
    ASSERT_EQ(LoadString(VesperonModule(), IDS_APP_TITLE, buffer, 40), 17);
    EXPECT_EQ(std::u16string(buffer), u"Vesperon Solution");
    ASSERT_EQ(LoadString(VesperonModule(), IDS_APP_CLASS, buffer, 40), 8);
    EXPECT_EQ(std::u16string(buffer), u"VESPERON");
    ASSERT_EQ(LoadString(VesperonModule(), IDS_TOOLS, buffer, 40), 5);
    EXPECT_EQ(std::u16string(buffer), u"Tools");
}

// What differs from item to item in the about box; the id is the same for all of them and is
// checked apart.
struct AboutItem {
    DWORD style;
    WORD classId;
    short x, y, cx, cy;
};

TEST(VesperonResources, AboutBox) {
    std::optional<DialogTemplate> about = ParseDialogTemplate(Resource(RT_DIALOG, IDD_ABOUTBOX));
    ASSERT_TRUE(about);
    EXPECT_FALSE(about->extended);
    EXPECT_EQ(about->style, 0x80C00040u);
    EXPECT_EQ(about->exStyle, 0x80000000u);
    EXPECT_EQ(about->cx, 150);
    EXPECT_EQ(about->cy, 163);
    EXPECT_EQ(about->title, u"About Vesperon");
    EXPECT_EQ(about->pointSize, 8);
    EXPECT_EQ(about->face, u"Verdana");

    // The style shared by the six text items; the icon in the first row has no WS_GROUP.
    constexpr DWORD kText = WS_CHILD | WS_VISIBLE | WS_GROUP;
    // The rows follow the template's order, since the items are compared by index.
    std::vector<AboutItem> expected = {
        {WS_CHILD | WS_VISIBLE | SS_ICON, 0x82, 11, 11, 21, 20}, {kText | SS_NOPREFIX, 0x82, 52, 12, 75, 8},
        {kText | SS_NOPREFIX, 0x82, 69, 23, 38, 8},              {kText, 0x82, 18, 73, 124, 8},
        {kText, 0x82, 46, 85, 71, 8},                            {kText, 0x82, 23, 130, 114, 8},
        {kText, 0x82, 24, 141, 114, 8},
    };
    // Stops here on a wrong count, because the loop indexes both lists.
    ASSERT_EQ(about->items.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(::testing::Message() << "item " << i);
        const DialogItem& item = about->items[i];
        EXPECT_EQ(item.style, expected[i].style);
        EXPECT_EQ(item.id, 0xFFFFu);
        EXPECT_TRUE(item.windowClass.isId);
        EXPECT_EQ(item.windowClass.id, expected[i].classId);
        EXPECT_EQ(item.x, expected[i].x);
        EXPECT_EQ(item.y, expected[i].y);
        EXPECT_EQ(item.cx, expected[i].cx);
        EXPECT_EQ(item.cy, expected[i].cy);
    }
    // The icon item's title is a number that names the icon resource, where the other items
    // checked here have a text.
    EXPECT_TRUE(about->items[0].title.isId);
    EXPECT_EQ(about->items[0].title.id, IDI_VESPERON);
    EXPECT_EQ(about->items[1].title.text, u"Vesperon Solution");
    EXPECT_EQ(about->items[2].title.text, u"Version 1.0");
}

TEST(VesperonResources, AcceleratorWords) {
    std::vector<uint16_t> words = WordsOf(Resource(RT_ACCELERATOR, IDR_ACCELERATORS));
    // Two accelerators of four words each: flags, key, command and padding. The second entry's
    // flags are 0x0B with 0x80 added, which marks the end of the table.
    EXPECT_EQ(words, (std::vector<uint16_t>{0x0B, 0x41, 40003, 0, 0x8B, 0x51, 1, 0}));
}

TEST(VesperonResources, MenuAndMenuBar) {
    std::vector<uint16_t> words = WordsOf(Resource(RT_RCDATA, IDR_MAINMENU));
    // The raw record is 2 + 7 words: the menu's id, the button count, and one button. Comparing it
    // before parsing tells a wrongly compiled resource from a fault in ParseMenuBar.
    EXPECT_EQ(words, (std::vector<uint16_t>{102, 1, 0xFFFE, 40001, 0x04, 0x18, 104, 0, 0}));
    std::optional<MenuBarTemplate> bar = ParseMenuBar(Resource(RT_RCDATA, IDR_MAINMENU));
    ASSERT_TRUE(bar);
    // The record names the menu it belongs to, and that menu has the same number as the record,
    // under another type. It is loaded below.
    EXPECT_EQ(bar->menuId, IDR_MAINMENU);
    ASSERT_EQ(bar->buttons.size(), 1u);
    EXPECT_EQ(bar->buttons[0].labelString, IDS_TOOLS);

    HMENU menu = LoadMenu(VesperonModule(), MAKEINTRESOURCE(IDR_MAINMENU));
    ASSERT_NE(MenuItems(menu), nullptr);
    const std::vector<MenuItem>& items = *MenuItems(menu);
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].text, u"Tools");
    EXPECT_EQ(items[0].flags, MenuPopup);
    ASSERT_EQ(items[0].popup.size(), 1u);
    EXPECT_EQ(items[0].popup[0].text, u"About");
    EXPECT_EQ(items[0].popup[0].id, UINT(IDM_HELP_ABOUT));
}

TEST(VesperonResources, IconHasFourImages) {
    std::string problem;
    // The group holds only a directory: each entry gives an image's size, its colour depth and the
    // id of the RT_ICON resource with the pixels.
    std::optional<std::vector<IconGroupEntry>> images =
        ParseIconGroup(Resource(RT_GROUP_ICON, IDI_VESPERON), problem);
    ASSERT_TRUE(images) << problem;
    std::vector<std::pair<int, int>> sizes;
    for (const IconGroupEntry& image : *images) {
        EXPECT_EQ(image.width, image.height);
        sizes.emplace_back(image.width, image.bitCount);
        std::optional<IconPixels> pixels = DecodeIconImage(Resource(RT_ICON, image.id), problem);
        ASSERT_TRUE(pixels) << problem;
        // The directory and the image itself both state a width, and the two must agree.
        EXPECT_EQ(pixels->image.width, image.width);
    }
    // Sorted by width and then depth, so the order of the images in the group does not matter.
    std::sort(sizes.begin(), sizes.end());
    EXPECT_EQ(sizes, (std::vector<std::pair<int, int>>{{16, 4}, {16, 8}, {32, 4}, {32, 8}}));
    HICON icon = LoadIcon(VesperonModule(), MAKEINTRESOURCE(IDI_VESPERON));
    ASSERT_NE(icon, nullptr);
    // Of the two widths in the group, LoadIcon must settle on 32.
    EXPECT_EQ(gdi::IconSize(icon).cx, 32);
}

TEST(VesperonResources, SearchTabBitmap) {
    HBITMAP tab = LoadBitmap(VesperonModule(), MAKEINTRESOURCE(IDB_SEARCH_TAB));
    ASSERT_NE(tab, nullptr);
    std::shared_ptr<gdi::Surface> surface = gdi::BitmapSurface(tab);
    ASSERT_NE(surface, nullptr);
    EXPECT_EQ(surface->width, 45);
    EXPECT_EQ(surface->height, 28);
    // Its corners show the banner; its bottom row is the tab's own.
    EXPECT_EQ(surface->At(0, 0), RGB(212, 222, 244));
    // Column 22 is the middle of 45 and row 27 the last of 28.
    EXPECT_NE(surface->At(22, 27), RGB(212, 222, 244));
}

}  // namespace
}  // namespace ppc::resources
