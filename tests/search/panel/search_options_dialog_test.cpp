// The search options dialog: its template, the states it shows and stores,
// the missing cancel, and its painted title band.
#include "../../../search/panel/search_options_dialog.h"

#include "../../../search/resources/resource.h"
#include "panel_device.h"
#include "resources/module.h"
#include "windows/device_state.h"

namespace ppc::testing {
namespace {

// Checks the search options dialog against its resource template, the registry values behind its
// six check boxes, and its painted title band. Most tests open a modeless copy that runs the
// program's own dialog procedure, so they can read and set boxes or send commands while it is
// open. Registry values stored before opening must show in the boxes, and only OK may write them
// back. The band is checked by drawing it a second time in memory and comparing that with the
// composed screen.
const char16_t* const CompanyValue = u"SearchContactComapnyName";
const char16_t* const HomePhoneValue = u"SearchContactHomePhoneNum";
// The order differs from the check box ids: home phone is third here but has id 1006, and company
// is fifth but has id 1003. The names are registry keys and must match the program's letter for
// letter, spelling included.
const char16_t* const AllValues[] = {u"SearchContactFirstName", u"SearchContactLastName", HomePhoneValue,
                                     u"SearchContactMobileNum",  CompanyValue,             u"SearchContactEmailAddr"};

class SearchOptionsDialogTest : public PanelDevice {
protected:
    // A modeless copy of the dialog, so that the test can look at it while it is open.
    HWND Open() {
        HRSRC found = FindResource(instance, MAKEINTRESOURCE(IDD_SEARCH_OPTIONS), RT_DIALOG);
        auto dialogTemplate = (LPCDLGTEMPLATE)LockResource(LoadResource(instance, found));
        // No modal loop runs, so the call returns with the dialog open. A test must then end it,
        // either through OK or with DestroyWindow.
        HWND dialog = CreateDialogIndirectParam(instance, dialogTemplate, mainWindow, SearchOptionsDialogProc, 0);
        EXPECT_NE(dialog, nullptr);
        return dialog;
    }
    // The states come back in id order, so index 2 is 1003, the company box, and index 5 is 1006,
    // the home phone.
    static std::vector<UINT> Checks(HWND dialog) {
        std::vector<UINT> checks;
        for (int id = 1001; id <= 1006; ++id) checks.push_back(IsDlgButtonChecked(dialog, id));
        return checks;
    }
};

TEST_F(SearchOptionsDialogTest, TemplateHoldsTheSevenItemsAsTheyHaveAlwaysBeen) {
    auto bytes = resources::Find(instance, RT_DIALOG, MAKEINTRESOURCE(IDD_SEARCH_OPTIONS));
    ASSERT_TRUE(bytes);
    auto parsed = resources::ParseDialogTemplate(*bytes);
    ASSERT_TRUE(parsed);
    EXPECT_EQ(parsed->style, 0x80C800C0u);
    EXPECT_EQ(parsed->exStyle, 0u);
    EXPECT_EQ(parsed->x, 0);
    EXPECT_EQ(parsed->y, 0);
    EXPECT_EQ(parsed->cx, 178);
    EXPECT_EQ(parsed->cy, 157);
    EXPECT_EQ(parsed->title, u"Dialog");
    EXPECT_EQ(parsed->face, u"Verdana");
    EXPECT_EQ(parsed->pointSize, 8);
    struct Item {
        DWORD id, style;
        short x, y, cx, cy;
        // The predefined class number of the control; the comparison below takes 0x80 as Button
        // and anything else as Static.
        WORD windowClass;
        std::u16string text;
    };
    // Listed in template order, not from top to bottom: the label comes second although it sits
    // above the first check box, at y 16 against 27.
    const Item expected[] = {
        {1001, 0x50010003, 13, 27, 108, 11, 0x80, u"Search first name"},
        {0xFFFF, 0x50020000, 6, 16, 73, 8, 0x82, u"Contacts :"},
        {1002, 0x50010003, 13, 38, 108, 10, 0x80, u"Search last name"},
        {1003, 0x50010003, 13, 49, 108, 10, 0x80, u"Search comapny name"},
        {1004, 0x50010003, 13, 60, 108, 10, 0x80, u"Search email address"},
        {1005, 0x50010003, 13, 71, 108, 10, 0x80, u"Search mobile phone number"},
        {1006, 0x50010003, 13, 83, 108, 10, 0x80, u"Search home phone number"},
    };
    // This has to stop the test on a mismatch, because the loop indexes seven items without
    // checking again.
    ASSERT_EQ(parsed->items.size(), 7u);
    for (size_t index = 0; index < 7; ++index) {
        const resources::DialogItem& item = parsed->items[index];
        const Item& want = expected[index];
        SCOPED_TRACE("item " + std::to_string(index + 1));
        // Only the low 16 bits are compared, so the label's id matches 0xFFFF whether the parser
        // gives it as 16 or 32 bits.
        EXPECT_EQ(WORD(item.id), want.id);
        EXPECT_EQ(item.style, want.style);
        EXPECT_EQ(item.exStyle, 0u);
        EXPECT_EQ(item.x, want.x);
        EXPECT_EQ(item.y, want.y);
        EXPECT_EQ(item.cx, want.cx);
        EXPECT_EQ(item.cy, want.cy);
        // A template may name a control's class by number or by text. Either form is accepted, and
        // the text is compared without regard to case.
        bool classById = item.windowClass.isId && item.windowClass.id == want.windowClass;
        bool classByName = !item.windowClass.isId &&
                           _wcsicmp(item.windowClass.text.c_str(), want.windowClass == 0x80 ? u"Button" : u"Static") == 0;
        EXPECT_TRUE(classById || classByName);
        EXPECT_EQ(item.title.text, want.text);
    }
}

TEST_F(SearchOptionsDialogTest, ShowsTheStoredStatesByCheckBoxId) {
    // The value is stored before opening because the dialog takes its states from the registry
    // when it is created.
    StoreNumber(CompanyValue, 0);
    HWND dialog = Open();
    // 1003 is the company, not the fifth member's place.
    EXPECT_EQ(Checks(dialog), (std::vector<UINT>{1, 1, 0, 1, 1, 1}));
    DestroyWindow(dialog);

    StoreNumber(CompanyValue, 1);
    StoreNumber(HomePhoneValue, 0);
    dialog = Open();
    EXPECT_EQ(Checks(dialog), (std::vector<UINT>{1, 1, 1, 1, 1, 0}));
    DestroyWindow(dialog);
}

TEST_F(SearchOptionsDialogTest, OkStoresAllSixFromTheCheckBoxes) {
    HWND dialog = Open();
    CheckDlgButton(dialog, 1003, BST_UNCHECKED);
    CheckDlgButton(dialog, 1004, BST_UNCHECKED);
    // Values changed behind the dialog's back are all overwritten.
    for (const char16_t* name : AllValues) StoreNumber(name, 7);
    // SendMessage returns only after the command has been handled, so the window and the registry
    // can be checked straight away.
    SendMessage(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    EXPECT_FALSE(IsWindow(dialog)) << "OK ends the dialog";
    const DWORD expected[] = {1, 1, 1, 1, 0, 0};  // member order: company and e-mail last
    for (size_t index = 0; index < 6; ++index) {
        std::optional<StoredValue> value = Stored(AllValues[index]);
        ASSERT_TRUE(value);
        EXPECT_EQ(value->type, DWORD(REG_DWORD));
        // A REG_DWORD is held as four bytes, lowest first, so 1 reads back as 1, 0, 0, 0.
        EXPECT_EQ(value->data, (std::vector<BYTE>{BYTE(expected[index]), 0, 0, 0})) << "value " << index;
    }
}

TEST_F(SearchOptionsDialogTest, HasNoCancel) {
    HWND dialog = Open();
    CheckDlgButton(dialog, 1001, BST_UNCHECKED);
    // The procedure is called directly to see its own answer: FALSE means that it did not handle
    // the command.
    for (UINT command : {UINT(IDCANCEL), UINT(1001), UINT(2000)})
        EXPECT_FALSE(SearchOptionsDialogProc(dialog, WM_COMMAND, MAKEWPARAM(command, BN_CLICKED), 0));
    SendMessage(dialog, WM_CLOSE, 0, 0);
    SendMessage(dialog, WM_KEYDOWN, VK_ESCAPE, 0);
    EXPECT_TRUE(IsWindow(dialog));
    std::optional<StoredValue> firstName = Stored(AllValues[0]);
    ASSERT_TRUE(firstName);
    // The box was unchecked above, so a stored 1 proves that the change stayed in the dialog.
    EXPECT_EQ(firstName->data, (std::vector<BYTE>{1, 0, 0, 0})) << "nothing is stored without OK";
    DestroyWindow(dialog);
}

TEST(SearchOptionsTitleFont, HeightFollowsTheVerticalResolution) {
    // Negative heights ask for a character height rather than a cell height. The three results fit
    // 11 dots at 96, scaled and rounded to nearest: 11 * 128 / 96 is 14.67, giving 15, and at 192
    // it is 22.
    EXPECT_EQ(OptionsTitleFontHeight(96), -11);
    EXPECT_EQ(OptionsTitleFontHeight(128), -15);
    EXPECT_EQ(OptionsTitleFontHeight(192), -22);
}

// The band as the dialog must paint it: drawn here into a memory context of
// the same width with the title font at the device's 96 dots an inch.
std::vector<COLORREF> ExpectedBand(HWND dialog, int width) {
    HDC window = GetDC(dialog);
    // The font height of -11 used below is right only at this resolution, so a different device
    // setting is reported here and not just as a pixel mismatch.
    EXPECT_EQ(GetDeviceCaps(window, LOGPIXELSY), 96);
    HDC context = CreateCompatibleDC(window);
    // Made from the window's context, since a new memory context holds a monochrome bitmap and a
    // compatible one would be monochrome too.
    HBITMAP bitmap = CreateCompatibleBitmap(window, width, 24);
    ReleaseDC(dialog, window);
    HGDIOBJ previousBitmap = SelectObject(context, bitmap);
    // The bottom edge is exclusive: the band fills rows 0 to 22 and the black line below takes row
    // 23.
    RECT band{0, 0, width, 23};
    HBRUSH brush = CreateSolidBrush(RGB(209, 218, 239));
    FillRect(context, &band, brush);
    DeleteObject(brush);
    RECT line{0, 23, width, 24};
    brush = CreateSolidBrush(RGB(0, 0, 0));
    FillRect(context, &line, brush);
    DeleteObject(brush);
    LOGFONT description{};
    description.lfHeight = -11;
    description.lfWeight = 600;
    // Seven characters are the six letters and the terminating zero.
    std::copy_n(u"Tahoma", 7, description.lfFaceName);
    HFONT font = CreateFontIndirect(&description);
    HGDIOBJ previousFont = SelectObject(context, font);
    // Without this the text would be drawn on boxes of the background colour instead of on the
    // band.
    SetBkMode(context, TRANSPARENT);
    SetTextColor(context, RGB(0, 0, 156));
    RECT title{4, 5, width, 23};
    DrawText(context, u"Vesperon Search Options", -1, &title, DT_SINGLELINE);
    std::vector<COLORREF> pixels = Pixels(context, 0, 0, width, 24);
    // The font and bitmap are selected out before they are deleted, because GDI objects must not
    // be deleted while a context holds them.
    SelectObject(context, previousFont);
    DeleteObject(font);
    SelectObject(context, previousBitmap);
    DeleteObject(bitmap);
    DeleteDC(context);
    return pixels;
}

TEST_F(SearchOptionsDialogTest, PaintsItsTitleBandOverTheDefaultErase) {
    HWND dialog = Open();
    ShowWindow(dialog, SW_SHOW);
    InvalidateRect(dialog, nullptr, TRUE);
    UpdateWindow(dialog);
    Pump();
    RECT client;
    GetClientRect(dialog, &client);
    POINT origin{0, 0};
    // The composed screen is read in screen coordinates, so the client area's origin is added to
    // each pixel position.
    ClientToScreen(dialog, &origin);
    const gdi::Surface& screen = windows::ComposeScreen();
    std::vector<COLORREF> shown;
    for (int y = 0; y < 24; ++y)
        for (int x = 0; x < client.right; ++x) shown.push_back(screen.At(origin.x + x, origin.y + y));
    std::vector<COLORREF> expected = ExpectedBand(dialog, client.right);
    // Comparing the two images alone would also pass if the title were missing from both, so a
    // minimum number of title pixels is required first.
    int title = 0;
    for (COLORREF pixel : shown) title += pixel == RGB(0, 0, 156);
    EXPECT_GT(title, 40) << "the title is drawn in its colour";
    EXPECT_EQ(shown, expected);
    EXPECT_FALSE(SearchOptionsDialogProc(dialog, WM_PAINT, 0, 0)) << "painting leaves the default its turn";
    DestroyWindow(dialog);
}

}  // namespace
}  // namespace ppc::testing
