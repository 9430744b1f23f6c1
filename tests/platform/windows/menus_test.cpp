// The shell's menu bars and pop-up menus: which bar shows for which window,
// the soft keys and the keys of an open menu, and what a window under a
// modal dialog receives when its bar's place is tapped and its keys pressed.
#include <gtest/gtest.h>

#include <aygshell.h>

#include <cstdio>

#include "device_fixture.h"
#include "scripts/key_name.h"
#include "menu_ids.h"
#include "message_recorder.h"
#include "shell/shell.h"
#include "windows/device_state.h"

namespace ppc::testing {
namespace {

using Sequence = std::vector<Received>;
using Event = display::InputEvent;

constexpr COLORREF BarGround = RGB(16, 50, 120);
constexpr RECT InputPanelButton{104, 294, 136, 320};
// The "Menu" button at the bar's left and the places of its pop-up's items,
// stacked above the bar: "First", a separator, "Grayed", "Second".
constexpr POINT MenuButton{20, 307};
constexpr POINT FirstItem{30, 216};

void ExpectSequence(const Sequence& expected, const Sequence& actual) {
    EXPECT_EQ(expected, actual) << "expected:\n" << Describe(expected) << "actual:\n" << Describe(actual);
}

// Queues a step as the device's input: "tap X Y" or a key by its script name.
void Queue(const std::string& step) {
    auto& input = windows::Device().input;
    int x = 0, y = 0;
    if (std::sscanf(step.c_str(), "tap %d %d", &x, &y) == 2) {
        input.push_back(Event{Event::Kind::StylusDown, x, y});
        input.push_back(Event{Event::Kind::StylusUp, x, y});
        return;
    }
    std::string error;
    auto key = scripts::ParseKeyName(step, &error);
    ASSERT_TRUE(key) << error;
    Event down{Event::Kind::KeyDown};
    down.virtualKey = key->virtualKey;
    Event up = down;
    up.kind = Event::Kind::KeyUp;
    input.push_back(down);
    input.push_back(up);
}

// Pixels of the bottom bar, outside the input panel button, that are not
// its ground: the buttons' labels.
int LabelPixels(const gdi::Surface& screen) {
    int count = 0;
    for (int y = InputPanelButton.top; y < InputPanelButton.bottom; ++y)
        for (int x = 0; x < 240; ++x)
            if ((x < InputPanelButton.left || x >= InputPanelButton.right) && screen.At(x, y) != BarGround) ++count;
    return count;
}

class Menus : public RecordingDeviceTest {
protected:
    void SetUp() override {
        RecordingDeviceTest::SetUp();
        main = MakeTopLevel("main");
        SHMENUBARINFO info{};
        info.cbSize = sizeof info;
        info.hwndParent = main;
        info.nToolBarId = IDR_MAIN_BAR;
        info.hInstRes = GetModuleHandle(nullptr);
        ASSERT_TRUE(SHCreateMenuBar(&info));
        bar = info.hwndMB;
        Pump();
        Log().clear();
    }
    void Perform(const std::vector<std::string>& steps) {
        for (const std::string& step : steps) Queue(step);
        Pump();
    }
    HWND main = nullptr, bar = nullptr;
};

// What the window with the menu bar receives for keys pressed on it.
struct KeyCase {
    const char* name;
    std::vector<std::string> steps;
    Sequence received;
};

const KeyCase KeyCases[] = {
    {"LeftSoftKeyOpensTheMenuAndReturnChoosesTheFirstItem", {"f1", "return"},
     {{"main", WM_COMMAND, IDC_FIRST}, {"main", WM_KEYUP, VK_RETURN}}},
    {"DownSkipsTheSeparatorAndTheGrayedItem", {"f1", "down", "return"},
     {{"main", WM_COMMAND, IDC_SECOND}, {"main", WM_KEYUP, VK_RETURN}}},
    {"UpGoesRoundFromTheFirstItemToTheLast", {"f1", "up", "return"},
     {{"main", WM_COMMAND, IDC_SECOND}, {"main", WM_KEYUP, VK_RETURN}}},
    {"DownGoesRoundFromTheLastItemToTheFirst", {"f1", "down", "down", "return"},
     {{"main", WM_COMMAND, IDC_FIRST}, {"main", WM_KEYUP, VK_RETURN}}},
    // The key's release comes after the menu has gone.
    {"EscapeClosesTheMenuAndNothingElse", {"f1", "escape"}, {{"main", WM_KEYUP, VK_ESCAPE}}},
    {"EscapeClosesAMenuOpenedByATap", {"tap 20 307", "escape"}, {{"main", WM_KEYUP, VK_ESCAPE}}},
    {"OtherKeysGoNoFurtherThanTheMenu", {"f1", "a", "escape"}, {{"main", WM_KEYUP, VK_ESCAPE}}},
    {"ReturnInAMenuOpenedByATapChoosesNothing", {"tap 20 307", "return"}, {{"main", WM_KEYUP, VK_RETURN}}},
    {"ASoftKeyClosesAnOpenMenu", {"f1", "f1", "return"},
     {{"main", WM_KEYDOWN, VK_RETURN}, {"main", WM_CHAR, '\r'}, {"main", WM_KEYUP, VK_RETURN}}},
    {"TheRightSoftKeySendsTheSecondButtonsCommand", {"f2"}, {{"main", WM_COMMAND, IDC_DONE}}},
    {"WithoutAMenuEscapeGoesToTheWindow", {"escape"},
     {{"main", WM_KEYDOWN, VK_ESCAPE}, {"main", WM_CHAR, 0x1B}, {"main", WM_KEYUP, VK_ESCAPE}}},
};

void PrintTo(const KeyCase& test, std::ostream* stream) { *stream << test.name; }

class MenuKeys : public Menus, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(MenuKeys, ReachTheMenuBeforeTheWindow) {
    Perform(GetParam().steps);
    ExpectSequence(GetParam().received, Log());
    EXPECT_EQ(shell::MenuTakingKeys(), nullptr) << "the menu has closed";
    EXPECT_EQ(GetFocus(), main);
}

INSTANTIATE_TEST_SUITE_P(Table, MenuKeys, ::testing::ValuesIn(KeyCases),
                         [](const ::testing::TestParamInfo<KeyCase>& info) { return std::string(info.param.name); });

TEST_F(Menus, AKeyOpenedMenuHighlightsItsFirstItem) {
    Perform({"f1"});
    ASSERT_NE(shell::MenuTakingKeys(), nullptr);
    const gdi::Surface& screen = windows::ComposeScreen();
    EXPECT_EQ(screen.At(FirstItem.x - 20, FirstItem.y), GetSysColor(COLOR_HIGHLIGHT));
    Perform({"down"});
    EXPECT_NE(windows::ComposeScreen().At(FirstItem.x - 20, FirstItem.y), GetSysColor(COLOR_HIGHLIGHT))
        << "the highlight moved on";
    Perform({"escape"});
}

TEST_F(Menus, EachWindowShowsItsOwnBarAndAWindowWithoutOneTheEmptyBar) {
    EXPECT_TRUE(IsWindowVisible(bar));
    EXPECT_GT(LabelPixels(windows::ComposeScreen()), 0) << "\"Menu\" and \"Done\"";

    // An open menu belongs to its window: another window's activation closes it.
    Perform({"f1"});
    ASSERT_NE(shell::MenuTakingKeys(), nullptr);
    HWND other = MakeTopLevel("other");
    EXPECT_EQ(shell::MenuTakingKeys(), nullptr);
    Pump();
    EXPECT_FALSE(IsWindowVisible(bar));
    const gdi::Surface& screen = windows::ComposeScreen();
    EXPECT_EQ(screen.At(2, 300), BarGround) << "a bar is there";
    EXPECT_EQ(LabelPixels(screen), 0) << "without buttons";
    EXPECT_NE(screen.At(InputPanelButton.left + 6, 305), BarGround) << "with the input panel button";

    // Neither a tap on the place of "Menu" nor the soft keys reach the window behind.
    Log().clear();
    Perform({"tap 20 307", "tap 30 216", "f1", "f2"});
    EXPECT_EQ(shell::MenuTakingKeys(), nullptr);
    for (const Received& received : Log()) EXPECT_NE(received.message, UINT(WM_COMMAND)) << received.window;

    DestroyWindow(other);
    Pump();
    EXPECT_EQ(GetActiveWindow(), main);
    EXPECT_TRUE(IsWindowVisible(bar));
    EXPECT_GT(LabelPixels(windows::ComposeScreen()), 0);
}

TEST_F(Menus, WithNoWindowActiveNoBarShows) {
    ShowWindow(main, SW_HIDE);
    Pump();
    EXPECT_EQ(GetActiveWindow(), nullptr);
    EXPECT_EQ(windows::ComposeScreen().At(2, 300), RGB(255, 255, 255));
}

// A dialog that ends on OK and Cancel.
BOOL CALLBACK PlainDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    if (message == WM_COMMAND && (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL)) {
        EndDialog(dialog, LOWORD(wParam));
        return TRUE;
    }
    return FALSE;
}

struct EmptyTemplate {
    DLGTEMPLATE header{WS_POPUP | WS_VISIBLE, 0, 0, 0, 0, 100, 60};
    WORD menu = 0, windowClass = 0, title = 0;
};

// What the owner receives while a modal window runs and the user taps where
// its "Menu" button and first item were, and presses both soft keys; then
// Escape ends the modal window, and its release reaches the owner.
struct ModalCase {
    const char* name;
    void (*run)(HWND owner);
    Sequence received;
};

const ModalCase ModalCases[] = {
    {"DialogBox",
     [](HWND owner) {
         EmptyTemplate dialogTemplate;
         EXPECT_EQ(DialogBoxIndirectParam(nullptr, &dialogTemplate.header, owner, PlainDialogProc, 0), IDCANCEL);
     },
     {{"main", WM_KILLFOCUS, 0},
      {"main", WM_ENABLE, FALSE},
      {"main", WM_ACTIVATE, WA_INACTIVE},
      {"main", WM_ENABLE, TRUE},
      {"main", WM_ACTIVATE, WA_ACTIVE},
      {"main", WM_SETFOCUS, 0},
      {"main", WM_KEYUP, VK_ESCAPE}}},
    {"MessageBox", [](HWND owner) { EXPECT_EQ(MessageBox(owner, u"Saved.", u"Test", MB_OK), IDOK); },
     {{"main", WM_ACTIVATE, WA_INACTIVE},
      {"main", WM_KILLFOCUS, 0},
      {"main", WM_ENABLE, FALSE},
      {"main", WM_ENABLE, TRUE},
      {"main", WM_ACTIVATE, WA_ACTIVE},
      {"main", WM_SETFOCUS, 0},
      {"main", WM_KEYUP, VK_ESCAPE}}},
};

void PrintTo(const ModalCase& test, std::ostream* stream) { *stream << test.name; }

class ModalOwner : public Menus, public ::testing::WithParamInterface<ModalCase> {};

TEST_P(ModalOwner, GetsNothingFromItsMenuBarWhileDisabled) {
    for (const char* step : {"tap 20 307", "tap 30 216", "f1", "f2", "escape"}) Queue(step);
    GetParam().run(main);
    Pump();
    ExpectSequence(GetParam().received, Log());
    EXPECT_TRUE(IsWindowEnabled(main));
    EXPECT_TRUE(IsWindowVisible(bar)) << "its bar is back with it";
}

INSTANTIATE_TEST_SUITE_P(Table, ModalOwner, ::testing::ValuesIn(ModalCases),
                         [](const ::testing::TestParamInfo<ModalCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace ppc::testing
