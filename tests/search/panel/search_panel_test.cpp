// The search panel's window in-process: its parts, what each tap repaints,
// the query box's focus and the input panel, typing, and the options reload.
#include "../../../search/panel/search_panel.h"

#include <memory>
#include <string>

#include "scripts/script.h"
#include "panel_device.h"
#include "shell/shell.h"
#include "windows/device_state.h"

namespace ppc::testing {
namespace {

// What the panel and the main window paint, in order.
std::vector<std::string> paints;
// The procedures the two windows had before SetUp put the recorders in their place. They are
// file-wide because a window procedure gets no pointer to the test, and each recorder hands its
// messages on to them.
WNDPROC panelProcedure = nullptr;
WNDPROC mainProcedure = nullptr;

// Left, top, right, bottom, with the right and bottom edges exclusive, so a 19 x 19 picture at
// (30, 28) reads "30 28 49 47".
std::string Describe(const RECT& area) {
    return std::to_string(area.left) + " " + std::to_string(area.top) + " " + std::to_string(area.right) + " " +
           std::to_string(area.bottom);
}

LRESULT CALLBACK RecordingPanelProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_PAINT) {
        RECT area{};
        // Read before the message is handed on, because painting validates the window and would
        // leave an empty rectangle. FALSE leaves the background unerased, so recording does not
        // change what is painted.
        GetUpdateRect(window, &area, FALSE);
        paints.push_back("panel " + Describe(area));
    }
    return CallWindowProc(panelProcedure, window, message, wParam, lParam);
}

LRESULT CALLBACK RecordingMainProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_PAINT) paints.push_back("main");
    return CallWindowProc(mainProcedure, window, message, wParam, lParam);
}

class SearchPanelTest : public PanelDevice {
protected:
    void SetUp() override {
        PanelDevice::SetUp();
        panel = std::make_unique<SearchPanel>();
        panelWindow = CreateSearchPanel(panel.get(), instance, mainWindow);
        ASSERT_NE(panelWindow, nullptr);
        // The first paints are finished before the recorders go in, so the tests see only repaints
        // they cause themselves.
        UpdateWindow(mainWindow);
        UpdateWindow(panelWindow);
        Pump();
        panelProcedure = (WNDPROC)SetWindowLongPtr(panelWindow, GWL_WNDPROC, (LONG_PTR)RecordingPanelProc);
        mainProcedure = (WNDPROC)SetWindowLongPtr(mainWindow, GWL_WNDPROC, (LONG_PTR)RecordingMainProc);
        paints.clear();
    }
    // The window keeps a plain pointer to the panel in its user data, so the panel is released
    // only after the base's teardown has run.
    void TearDown() override {
        PanelDevice::TearDown();
        panel.reset();
    }
    // Sent, not posted: the tap has been handled when this returns. Tests read the flags and
    // paints straight after it without pumping, so the panel has to repaint within the tap itself.
    void TapPanel(int x, int y) { SendMessage(panelWindow, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y)); }
    // Each character goes to the window that has the focus at that moment, so a test must set the
    // focus first. Pumping after each one delivers it before the next is posted.
    void Type(const std::u16string& text) {
        for (char16_t character : text) {
            PostMessage(GetFocus(), WM_CHAR, character, 1);
            Pump();
        }
    }
    std::u16string Query() {
        WCHAR text[300] = {};
        GetWindowText(panel->queryEdit, text, 300);
        return text;
    }
    std::unique_ptr<SearchPanel> panel;
    HWND panelWindow = nullptr;
};

TEST_F(SearchPanelTest, MakesThePanelWindowTheQueryBoxAndKeepsThemInThePanel) {
    RECT area;
    GetWindowRect(panelWindow, &area);
    POINT origin{0, 0};
    // Turns the main window's client origin into screen coordinates, since GetWindowRect answers
    // in those; the differences below are then positions in the client area.
    ClientToScreen(mainWindow, &origin);
    EXPECT_EQ(area.left - origin.x, 2);
    EXPECT_EQ(area.top - origin.y, 28);
    EXPECT_EQ(area.right - area.left, 236);
    EXPECT_EQ(area.bottom - area.top, 238);
    WCHAR name[20] = {};
    GetClassName(panelWindow, name, 20);
    EXPECT_EQ(std::u16string(name), u"TabWin");
    EXPECT_EQ(panel->panelWindow, panelWindow);
    EXPECT_EQ(panel->mainWindow, mainWindow);
    EXPECT_EQ(panel->instance, instance);

    ASSERT_NE(panel->queryEdit, nullptr);
    GetClassName(panel->queryEdit, name, 20);
    EXPECT_EQ(std::u16string(name), u"EDIT");
    EXPECT_EQ(GetParent(panel->queryEdit), panelWindow);
    // WS_CHILD (0x40000000), WS_VISIBLE (0x10000000) and WS_TABSTOP (0x00010000). Without
    // ES_AUTOHSCROLL the box refuses text past its width, which the typing test relies on.
    EXPECT_EQ(DWORD(GetWindowLong(panel->queryEdit, GWL_STYLE)), 0x50010000u) << "no border, no scrolling";
    RECT box;
    GetWindowRect(panel->queryEdit, &box);
    EXPECT_EQ(box.left - area.left, 55);
    EXPECT_EQ(box.top - area.top, 8);
    EXPECT_EQ(box.right - box.left, 134);
    EXPECT_EQ(box.bottom - box.top, 15);
    EXPECT_EQ(GetWindowLongPtr(panelWindow, GWL_USERDATA), (LONG_PTR)panel.get());
}

TEST_F(SearchPanelTest, ItsProcedureAnswersZeroEvenForDefaultProcessing) {
    EXPECT_EQ(SendMessage(panelWindow, WM_GETTEXTLENGTH, 0, 0), 0) << "the default would give 8 for \"Vesperon\"";
    EXPECT_EQ(SendMessage(panelWindow, WM_TIMER, 1, 0), 0);
    EXPECT_EQ(SendMessage(panelWindow, OPEN_TASK_MSG, 0, 42), 0);
}

// A tap in panel coordinates, the scope flags it leaves when they start at 0x27, and its one
// repaint as RecordingPanelProc writes it.
struct PanelTap {
    int x, y;
    DWORD flags;
    const char* repainted;  // nothing when empty
};

TEST_F(SearchPanelTest, ScopeTapsRepaintOnlyTheirPicturesShiftedIntoThePanel) {
    // The first three taps each clear one bit: 0x27 becomes 0x26, 0x25 or 0x23. The tap at x 175
    // swaps 0x20 for 0x10, giving 0x17, and repaints both pictures of the pair as one area, 165 to
    // 205. The tap at x 195 picks what is already selected: the flags stay, but the pair is still
    // repainted. The rest hit gaps, separators, other parts or a picture's edge, such as x 72 or y
    // 28, and do nothing.
    const PanelTap taps[] = {
        {40, 37, 0x26, "panel 30 28 49 47"},  {60, 29, 0x25, "panel 51 28 70 47"},
        {80, 46, 0x23, "panel 72 28 91 47"},  {175, 37, 0x17, "panel 165 28 205 47"},
        {195, 37, 0x27, "panel 165 28 205 47"}, {50, 37, 0x27, ""},
        {72, 37, 0x27, ""},                   {120, 37, 0x27, ""},
        {185, 37, 0x27, ""},                  {210, 37, 0x27, ""},
        {234, 37, 0x27, ""},                  {40, 28, 0x27, ""},
        {40, 47, 0x27, ""},                   {40, 48, 0x27, ""},
        {213, 10, 0x27, ""},                  {100, 15, 0x27, ""},
    };
    for (const PanelTap& tap : taps) {
        // Set directly before each tap, so that no case depends on the one before it.
        panel->scope.flags = 0x27;
        paints.clear();
        TapPanel(tap.x, tap.y);
        EXPECT_EQ(panel->scope.flags, tap.flags) << "tap at " << tap.x << ", " << tap.y;
        std::vector<std::string> expected;
        if (*tap.repainted) expected.push_back(tap.repainted);
        EXPECT_EQ(paints, expected) << "tap at " << tap.x << ", " << tap.y;
    }
}

TEST_F(SearchPanelTest, TheQueryBoxRaisesTheInputPanelAndATapOutsideLowersItFirst) {
    SetFocus(panel->queryEdit);
    EXPECT_TRUE(shell::InputPanelUp());
    // Drops whatever raising the input panel painted, so the first record below belongs to the
    // tap.
    paints.clear();
    TapPanel(40, 37);
    EXPECT_FALSE(shell::InputPanelUp());
    EXPECT_EQ(GetFocus(), panelWindow);
    ASSERT_FALSE(paints.empty());
    EXPECT_EQ(paints.front(), "main") << "the main window is repainted before the tap's own action";
    EXPECT_EQ(paints.back(), "panel 30 28 49 47");
    EXPECT_EQ(panel->scope.flags, DWORD(0x26));
}

TEST_F(SearchPanelTest, TypedTextArrivesAndStopsAtTheBoxWidth) {
    SetFocus(panel->queryEdit);
    Type(u"hello");
    EXPECT_EQ(Query(), u"hello");
    SetWindowText(panel->queryEdit, u"");
    std::u16string typed(60, u'W');
    Type(typed);
    std::u16string kept = Query();
    ASSERT_FALSE(kept.empty());
    // Sixty wide letters cannot fit in 134 pixels, so some must have been refused.
    EXPECT_LT(kept.size(), typed.size()) << "no automatic horizontal scrolling";
    HDC context = CreateCompatibleDC(nullptr);
    HGDIOBJ previous = SelectObject(context, GetStockObject(SYSTEM_FONT));
    SIZE keptSize{}, oneMore{};
    GetTextExtentPoint32(context, kept.c_str(), int(kept.size()), &keptSize);
    std::u16string longer = kept + u'W';
    GetTextExtentPoint32(context, longer.c_str(), int(longer.size()), &oneMore);
    SelectObject(context, previous);
    DeleteDC(context);
    // The kept text fits the box, and one more W would pass 130 pixels, which leaves four pixels
    // of slack. With a W 10 pixels wide, 13 letters pass (130 and 140), but 12 fail, since one
    // more gives only 130.
    EXPECT_LE(keptSize.cx, 134);
    EXPECT_GT(oneMore.cx, 134 - 4) << "it stops only when the next letter would not fit";
}

TEST_F(SearchPanelTest, OptionsAreReadAgainWhenTheDialogEndsWithoutOk) {
    EXPECT_TRUE(panel->options.company);
    StoreNumber(u"SearchContactComapnyName", 0);
    // A quit ends the dialog's own loop at once, without its OK.
    PostQuitMessage(0);
    // The tap returns only when the dialog has ended, so the quit has to be in the queue
    // beforehand.
    TapPanel(220, 40);
    EXPECT_FALSE(panel->options.company);
    EXPECT_TRUE(panel->options.homePhone);
    EXPECT_EQ(panel->scope.flags, DWORD(0x27)) << "the options button never reaches the scope row";
}

TEST_F(SearchPanelTest, OptionsAreReadAgainAfterOk) {
    StoreNumber(u"SearchContactHomePhoneNum", 0);
    // Still true after the store: the panel works from its own copy until the dialog ends.
    EXPECT_TRUE(panel->options.homePhone);
    scripts::ScriptState& script = windows::Device().script;
    // The script must be ready before the tap, because the dialog runs inside it and nothing after
    // the tap could press OK.
    script.commands = scripts::ParseScript("button ok\n").commands;
    script.next = 0;
    script.running = true;
    TapPanel(233, 48);
    EXPECT_FALSE(panel->options.homePhone);
    std::optional<StoredValue> stored = Stored(u"SearchContactHomePhoneNum");
    ASSERT_TRUE(stored);
    // The number 0 as a four-byte DWORD: OK has not written the panel's older true back over it.
    EXPECT_EQ(stored->data, (std::vector<BYTE>{0, 0, 0, 0}));
}

TEST_F(SearchPanelTest, APanelWhoseWindowWasNeverMadeReleasesNothing) {
    // Its destructor runs at the end of the test with no window or drawing context ever made, and
    // must cope with that.
    SearchPanel unbuilt;
    EXPECT_EQ(unbuilt.panelWindow, nullptr);
    EXPECT_EQ(unbuilt.searchButton.context, nullptr);
    EXPECT_EQ(GetScopeStrip(&unbuilt.scope), nullptr);
}

}  // namespace
}  // namespace ppc::testing
