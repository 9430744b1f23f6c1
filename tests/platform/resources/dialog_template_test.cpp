/*
 * Checks that dialog templates are parsed field by field, in the standard and the extended form.
 * Most tests take a compiled dialog from the test module through DialogResource, whose span
 * carries the size that bounds the parse. Others pass a bare pointer, either into a module or to a
 * template built in memory. Truncated templates and a null pointer must give no result.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "ce/resources.h"
#include "ce/user.h"
#include "resources/module.h"
#include "test_ids.h"
#include "test_modules.h"

namespace ppc::resources {
namespace {

using testing::PutDword;
using testing::PutText;
using testing::PutWord;

// The span points into the module's own data without a copy. A missing dialog gives an empty span,
// which the parser refuses, so a test stops at its first assertion.
std::span<const uint8_t> DialogResource(int id) {
    std::optional<std::span<const uint8_t>> data = Find(testing::TestModule(), RT_DIALOG, MAKEINTRESOURCE(id));
    return data ? *data : std::span<const uint8_t>();
}

// What is compared for one control. Either classId or className counts, depending on whether
// classId is zero.
struct ItemExpectation {
    WORD classId;  // 0: a named class
    std::u16string className;
    DWORD id;
    short x, y;
};

TEST(ParseDialogTemplate, ReadsTheStandardForm) {
    std::optional<DialogTemplate> dialog = ParseDialogTemplate(DialogResource(IDD_STANDARD));
    ASSERT_TRUE(dialog);
    EXPECT_FALSE(dialog->extended);
    EXPECT_EQ(dialog->style, DWORD(WS_POPUP | WS_CAPTION | DS_SETFONT));
    EXPECT_EQ(dialog->exStyle, DWORD(WS_EX_CAPTIONOKBTN));
    EXPECT_EQ(dialog->x, 5);
    EXPECT_EQ(dialog->y, 6);
    EXPECT_EQ(dialog->cx, 150);
    EXPECT_EQ(dialog->cy, 163);
    EXPECT_EQ(dialog->title, u"Standard");
    EXPECT_EQ(dialog->pointSize, 8);
    EXPECT_EQ(dialog->face, u"Verdana");
    // Neither an id nor a text means the dialog has no menu.
    EXPECT_FALSE(dialog->menu.isId);
    EXPECT_TRUE(dialog->menu.text.empty());

    // Classes 0x80 to 0x85 are the predefined ones: button, edit, static, list box, scroll bar and
    // combo box. The standard form stores ids as 16 bits, so a control with id -1 reads as 0xFFFF.
    std::vector<ItemExpectation> expected = {
        {0x80, {}, IDOK, 1, 2},          {0x81, {}, IDC_CUSTOM, 3, 4}, {0x82, {}, 0xFFFF, 5, 6},
        {0x83, {}, 1001, 7, 8},          {0x84, {}, 1002, 9, 10},      {0x85, {}, 1003, 11, 12},
        {0, u"CustomClass", 1004, 13, 14}, {0x82, {}, 0xFFFF, 15, 16},
    };
    // The count is asserted first because the loop and the checks after it index the items
    // directly.
    ASSERT_EQ(dialog->items.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(::testing::Message() << "item " << i);
        const DialogItem& item = dialog->items[i];
        EXPECT_EQ(item.windowClass.isId, expected[i].classId != 0);
        // isId tells which member holds the class, so only that one is compared.
        if (expected[i].classId != 0) EXPECT_EQ(item.windowClass.id, expected[i].classId);
        else EXPECT_EQ(item.windowClass.text, expected[i].className);
        EXPECT_EQ(item.id, expected[i].id);
        EXPECT_EQ(item.x, expected[i].x);
        EXPECT_EQ(item.y, expected[i].y);
        EXPECT_TRUE(item.style & WS_CHILD);
    }
    EXPECT_EQ(dialog->items[0].title.text, u"Push");
    EXPECT_EQ(dialog->items[2].style & SS_NOPREFIX, DWORD(SS_NOPREFIX));
    // An icon control's title is the number of the icon resource, not a text to show.
    EXPECT_TRUE(dialog->items[7].title.isId);
    EXPECT_EQ(dialog->items[7].title.id, IDI_TEST);
    // The low four bits of a static control's style hold its kind, so they are compared as one
    // number and not as separate flags.
    EXPECT_EQ(dialog->items[7].style & 0xF, DWORD(SS_ICON));
}

TEST(ParseDialogTemplate, ReadsTheExtendedFormAndItsFont) {
    std::optional<DialogTemplate> dialog = ParseDialogTemplate(DialogResource(IDD_EXTENDED));
    ASSERT_TRUE(dialog);
    EXPECT_TRUE(dialog->extended);
    // CAPTION adds WS_CAPTION.
    EXPECT_EQ(dialog->style, DWORD(WS_POPUP | WS_CAPTION | DS_SETFONT));
    EXPECT_EQ(dialog->exStyle, DWORD(WS_EX_TOPMOST));
    EXPECT_EQ(dialog->cx, 120);
    EXPECT_EQ(dialog->title, u"Extended");
    EXPECT_EQ(dialog->pointSize, 9);
    // Weight, italic and character set are stored in the extended form only; the standard form has
    // just the size and the face.
    EXPECT_EQ(dialog->weight, 700);
    EXPECT_EQ(dialog->italic, 1);
    EXPECT_EQ(dialog->charset, 2);
    EXPECT_EQ(dialog->face, u"Tahoma");
    ASSERT_EQ(dialog->items.size(), 2u);
    EXPECT_EQ(dialog->items[0].id, DWORD(IDOK));
    // A button's kind also sits in the low four bits of its style.
    EXPECT_EQ(dialog->items[0].style & 0xF, DWORD(BS_DEFPUSHBUTTON));
    EXPECT_EQ(dialog->items[0].windowClass.id, 0x80);
    EXPECT_EQ(dialog->items[1].windowClass.id, 0x82);
    EXPECT_EQ(dialog->items[1].title.text, u"Text");
    // The extended form keeps ids as 32 bits: -1 stays all ones.
    EXPECT_EQ(dialog->items[1].id, 0xFFFFFFFFu);
}

// Every cut of both templates is refused, reading nothing past the cut.
TEST(ParseDialogTemplate, RefusesEveryTruncation) {
    for (int id : {IDD_STANDARD, IDD_EXTENDED}) {
        std::span<const uint8_t> whole = DialogResource(id);
        ASSERT_FALSE(whole.empty());
        for (size_t length = 0; length < whole.size(); ++length) {
            // The copy is exactly as long as the cut, so a read past the end leaves the vector
            // instead of finding the rest of the template.
            std::vector<uint8_t> cut(whole.begin(), whole.begin() + length);
            EXPECT_FALSE(ParseDialogTemplate(cut)) << "dialog " << id << " cut at " << length;
        }
    }
}

TEST(ParseDialogTemplate, PointerInsideAModuleIsBoundedByTheResource) {
    std::span<const uint8_t> whole = DialogResource(IDD_STANDARD);
    // The cast picks the overload that takes no size. As the pointer lies inside a registered
    // module, the resource around it can supply the limit.
    std::optional<DialogTemplate> dialog = ParseDialogTemplate(static_cast<const void*>(whole.data()));
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->items.size(), 8u);
    EXPECT_FALSE(ParseDialogTemplate(static_cast<const void*>(nullptr)));
}

// A template a program builds in memory, as DialogBoxIndirectParam gets it:
// no size is known, so the parse follows the template's own fields.
TEST(ParseDialogTemplate, PointerToACallerBuiltTemplate) {
    // The fields go in the order the standard form stores them: styles, item count, position and
    // size, menu, class, title, then the font that DS_SETFONT announces.
    std::vector<uint8_t> bytes;
    PutDword(bytes, WS_POPUP | DS_SETFONT);
    PutDword(bytes, 0);
    PutWord(bytes, 2);  // items
    for (short value : {0, 0, 100, 50}) PutWord(bytes, uint16_t(value));
    // A word of 0xFFFF says that a number follows instead of a text. The item class below uses the
    // same form.
    PutWord(bytes, 0xFFFF);  // menu 77
    PutWord(bytes, 77);
    PutText(bytes, u"MyDialog");
    PutText(bytes, u"Title");
    PutWord(bytes, 10);
    PutText(bytes, u"Face");
    // Two items, matching the count written above. Each starts on a 4-byte boundary, so zeros are
    // added after the variable-length texts and creation data.
    for (int item = 0; item < 2; ++item) {
        while (bytes.size() % 4 != 0) bytes.push_back(0);
        PutDword(bytes, WS_CHILD | WS_VISIBLE);
        PutDword(bytes, 0);
        // The values shift by the item's index, so the second item has x = 2 and, below, id 501. A
        // parser that lost its place after the first item would not find them.
        for (short value : {1, 2, 3, 4}) PutWord(bytes, uint16_t(value + item));
        PutWord(bytes, uint16_t(500 + item));
        PutWord(bytes, 0xFFFF);
        PutWord(bytes, 0x81);
        PutText(bytes, u"text");
        if (item == 0) {
            // The size counts itself: 2 bytes for this word plus 4 of data make 6.
            PutWord(bytes, 6);  // the size word and 4 bytes of creation data
            PutDword(bytes, 0xDDCCBBAA);
        } else {
            PutWord(bytes, 0);
        }
    }
    // Words of 32 bits give the template the 4-byte alignment that dialog templates need in
    // memory. The length is rounded up: 101 bytes would take 26 words.
    std::vector<uint32_t> aligned((bytes.size() + 3) / 4);
    std::memcpy(aligned.data(), bytes.data(), bytes.size());

    std::optional<DialogTemplate> dialog = ParseDialogTemplate(static_cast<const void*>(aligned.data()));
    ASSERT_TRUE(dialog);
    EXPECT_TRUE(dialog->menu.isId);
    EXPECT_EQ(dialog->menu.id, 77);
    EXPECT_EQ(dialog->windowClass.text, u"MyDialog");
    EXPECT_EQ(dialog->title, u"Title");
    EXPECT_EQ(dialog->face, u"Face");
    ASSERT_EQ(dialog->items.size(), 2u);
    // The value was written low byte first, and the size word is not part of the data.
    EXPECT_EQ(dialog->items[0].creationData, (std::vector<uint8_t>{0xAA, 0xBB, 0xCC, 0xDD}));
    EXPECT_EQ(dialog->items[1].id, 501u);
    EXPECT_EQ(dialog->items[1].x, 2);
    EXPECT_TRUE(dialog->items[1].creationData.empty());
}

}  // namespace
}  // namespace ppc::resources
