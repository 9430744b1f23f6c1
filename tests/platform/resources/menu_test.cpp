/*
 * Reads menu resources in three ways and checks the result: LoadMenu and MenuItems on the menu
 * compiled into the test module, ParseMenu on raw bytes that are cut short or built by hand, and
 * ParseMenuBar on a compiled record and on malformed ones. Hand-made templates are put together as
 * little-endian words, and a refusal shows as an empty optional. The malformed menu bars run as
 * one parameterised test over a table of byte strings.
 */
#include <gtest/gtest.h>

#include "ce/resources.h"
#include "resources/module.h"
#include "test_ids.h"
#include "test_modules.h"

namespace ppc::resources {
namespace {

TEST(LoadMenu, GivesTheItemTreeByNameInAnyCase) {
    HMENU menu = LoadMenu(testing::TestModule(), u"main");
    ASSERT_NE(menu, nullptr);
    // A second load under another casing must give the very same handle, not a second copy of the
    // menu.
    EXPECT_EQ(LoadMenu(testing::TestModule(), u"MAIN"), menu);
    const std::vector<MenuItem>* items = MenuItems(menu);
    ASSERT_NE(items, nullptr);
    ASSERT_EQ(items->size(), 3u);

    const MenuItem& file = (*items)[0];
    EXPECT_EQ(file.text, u"&File");
    EXPECT_EQ(file.flags, MenuPopup);
    ASSERT_EQ(file.popup.size(), 3u);
    EXPECT_EQ(file.popup[0].text, u"Open");
    EXPECT_EQ(file.popup[0].id, 100u);
    EXPECT_EQ(file.popup[0].flags, 0u);
    EXPECT_EQ(file.popup[1].flags, MenuSeparator);
    EXPECT_EQ(file.popup[2].id, 101u);
    EXPECT_EQ(file.popup[2].flags, MenuGrayed);

    const MenuItem& help = (*items)[1];
    ASSERT_EQ(help.popup.size(), 1u);
    ASSERT_EQ(help.popup[0].popup.size(), 1u);
    EXPECT_EQ(help.popup[0].text, u"More");
    EXPECT_EQ(help.popup[0].popup[0].id, 200u);
    EXPECT_EQ(help.popup[0].popup[0].flags, MenuChecked);

    EXPECT_EQ((*items)[2].id, 300u);
    EXPECT_EQ((*items)[2].text, u"Top");
    EXPECT_TRUE((*items)[2].popup.empty());

    // The address of a local variable is not a handle that LoadMenu gave out, so the lookup must
    // answer null instead of reading it as a menu.
    EXPECT_EQ(MenuItems(reinterpret_cast<HMENU>(&menu)), nullptr);
}

// Every cut of the test menu is refused, reading nothing past the cut.
TEST(ParseMenu, RefusesEveryTruncation) {
    std::optional<std::span<const uint8_t>> menu = Find(testing::TestModule(), RT_MENU, u"Main");
    ASSERT_TRUE(menu);
    // The whole menu has to parse first, or the refusals below would prove nothing.
    ASSERT_TRUE(ParseMenu(*menu));
    for (size_t length = 0; length < menu->size(); ++length) {
        std::vector<uint8_t> cut(menu->begin(), menu->begin() + length);
        EXPECT_FALSE(ParseMenu(cut)) << "at length " << length;
    }
}

TEST(ParseMenu, RefusesDeepNestingAndExtendedMenus) {
    // The template header: version 0 and no extra header bytes.
    std::vector<uint8_t> deep = {0, 0, 0, 0};
    for (int level = 0; level < 100; ++level) {
        // A popup carries flags and a text but no id. MenuEnd makes it the last item of its level,
        // so each of the 100 popups holds just the next one and the depth is all that is unusual.
        testing::PutWord(deep, MenuPopup | MenuEnd);
        testing::PutText(deep, u"x");
    }
    testing::PutWord(deep, MenuEnd);
    testing::PutWord(deep, 1);
    testing::PutText(deep, u"leaf");
    EXPECT_FALSE(ParseMenu(deep));

    // Version word 1 marks the extended template, which has another item layout.
    std::vector<uint8_t> extended = {1, 0, 4, 0, 0, 0, 0, 0};
    EXPECT_FALSE(ParseMenu(extended));
}

std::vector<uint8_t> Words(std::initializer_list<uint16_t> words) {
    std::vector<uint8_t> bytes;
    for (uint16_t word : words) testing::PutWord(bytes, word);
    return bytes;
}

TEST(ParseMenuBar, ReadsSevenWordsPerButton) {
    std::optional<std::span<const uint8_t>> data = Find(testing::TestModule(), RT_RCDATA, MAKEINTRESOURCE(IDR_MENUBAR));
    ASSERT_TRUE(data);
    std::optional<MenuBarTemplate> bar = ParseMenuBar(*data);
    ASSERT_TRUE(bar);
    EXPECT_EQ(bar->menuId, 20);
    ASSERT_EQ(bar->buttons.size(), 2u);
    // The image word is signed: 0xFFFE reads as -2.
    EXPECT_EQ(bar->buttons[0].image, -2);
    EXPECT_EQ(bar->buttons[0].command, 40001);
    EXPECT_EQ(bar->buttons[0].state, 0x04);
    EXPECT_EQ(bar->buttons[0].style, 0x18);
    EXPECT_EQ(bar->buttons[0].labelString, 104);
    EXPECT_EQ(bar->buttons[0].popupIndex, 0);
    EXPECT_EQ(bar->buttons[1].image, 3);
    EXPECT_EQ(bar->buttons[1].command, 40002);
    EXPECT_EQ(bar->buttons[1].state, 0x0C);
    EXPECT_EQ(bar->buttons[1].labelString, 105);
    EXPECT_EQ(bar->buttons[1].popupIndex, 1);
}

struct BadMenuBarCase {
    const char* name;
    std::vector<uint8_t> bytes;
};

class BadMenuBar : public ::testing::TestWithParam<BadMenuBarCase> {};

TEST_P(BadMenuBar, IsRefused) {
    EXPECT_FALSE(ParseMenuBar(GetParam().bytes));
}

// The size must be exactly 2 + 7 x count words. One button makes 9, so 10 and 8 words are refused,
// and so are 9 words that claim two buttons.
INSTANTIATE_TEST_SUITE_P(
    ParseMenuBar, BadMenuBar,
    ::testing::Values(BadMenuBarCase{"Empty", {}},
                      BadMenuBarCase{"OneWord", Words({102})},
                      BadMenuBarCase{"EightWordButton", Words({102, 1, 0xFFFE, 40001, 4, 0x18, 104, 0, 0, 0})},
                      BadMenuBarCase{"ShortButton", Words({102, 1, 0xFFFE, 40001, 4, 0x18, 104, 0})},
                      BadMenuBarCase{"CountTooLarge", Words({102, 2, 0xFFFE, 40001, 4, 0x18, 104, 0, 0})},
                      BadMenuBarCase{"OddByte", [] {
                                         std::vector<uint8_t> bytes = Words({102, 0});
                                         bytes.push_back(0);
                                         return bytes;
                                     }()},
                      BadMenuBarCase{"StateBeyondAByte", Words({102, 1, 0xFFFE, 40001, 0x104, 0x18, 104, 0, 0})}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace ppc::resources
