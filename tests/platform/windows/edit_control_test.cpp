// The single-line EDIT control: typing, the editing keys, the width limit of
// a control that does not scroll, and the notifications to its parent.
#include <gtest/gtest.h>

#include "device_fixture.h"
#include "windows/device_state.h"

namespace ppc::testing {
namespace {

// Drives an EDIT control by sending it key and character messages directly, then checks its text
// and what its parent hears. The parent's procedure is a plain function with no access to the
// fixture, so it stores notification codes in this shared vector. SendMessage returns only after
// the control has handled the message, so the tests read results without pumping a queue.
std::vector<WORD> notifications;

LRESULT CALLBACK ParentProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_COMMAND) notifications.push_back(HIWORD(wParam));
    return DefWindowProc(window, message, wParam, lParam);
}

class EditControl : public RecordingDeviceTest {
protected:
    void SetUp() override {
        RecordingDeviceTest::SetUp();
        // The vector outlives each fixture object, so codes from an earlier test would otherwise
        // remain.
        notifications.clear();
        WNDCLASS windowClass{};
        windowClass.lpfnWndProc = ParentProc;
        windowClass.lpszClassName = u"EditParent";
        RegisterClass(&windowClass);
        parent = CreateWindowEx(0, u"EditParent", u"", WS_VISIBLE, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT,
                                CW_USEDEFAULT, nullptr, nullptr, nullptr, nullptr);
    }
    // For a child window the menu argument carries the control's id, here 7. The parent must
    // already exist.
    HWND MakeEdit(DWORD style, int width = 134) {
        return CreateWindowEx(0, u"EDIT", u"", WS_CHILD | WS_VISIBLE | WS_TABSTOP | style, 55, 8, width, 15, parent,
                              reinterpret_cast<HMENU>(7), nullptr, nullptr);
    }
    void Press(HWND edit, const std::vector<WPARAM>& keys) {
        for (WPARAM key : keys) {
            SendMessage(edit, WM_KEYDOWN, key, 0);
            // Sent messages bypass TranslateMessage, which would normally turn a backspace press
            // into this character, so it is supplied by hand.
            if (key == VK_BACK) SendMessage(edit, WM_CHAR, 0x08, 0);
        }
    }
    void Type(HWND edit, std::u16string_view text) {
        for (char16_t character : text) SendMessage(edit, WM_CHAR, character, 0);
    }
    std::u16string Text(HWND edit) {
        WCHAR buffer[256] = {};
        GetWindowText(edit, buffer, 256);
        return buffer;
    }
    HWND parent = nullptr;
};

struct KeyCase {
    const char* name;
    std::u16string typed;
    std::vector<WPARAM> keys;
    std::u16string more;
    std::u16string expected;
};

TEST_F(EditControl, EditingKeys) {
    const KeyCase cases[] = {
        {"typing", u"abc", {}, u"", u"abc"},
        {"backspace at the end", u"abc", {VK_BACK}, u"", u"ab"},
        {"home then type", u"bc", {VK_HOME}, u"a", u"abc"},
        {"left twice then type", u"ac", {VK_LEFT}, u"b", u"abc"},
        {"delete at the caret", u"abc", {VK_HOME, VK_DELETE}, u"", u"bc"},
        {"delete at the end does nothing", u"abc", {VK_END, VK_DELETE}, u"", u"abc"},
        {"backspace at the start does nothing", u"abc", {VK_HOME, VK_BACK}, u"", u"abc"},
        {"right stops at the end", u"ab", {VK_HOME, VK_RIGHT, VK_RIGHT, VK_RIGHT}, u"c", u"abc"},
        {"enter and escape type nothing", u"a\r\x1b\t", {}, u"", u"a"},
    };
    for (const KeyCase& test : cases) {
        // A fresh control per case keeps text and caret from carrying over. In "home then type",
        // "bc" is typed, Home puts the caret before it, and "a" gives "abc".
        HWND edit = MakeEdit(0);
        Type(edit, test.typed);
        Press(edit, test.keys);
        Type(edit, test.more);
        EXPECT_EQ(Text(edit), test.expected) << test.name;
        DestroyWindow(edit);
    }
}

TEST_F(EditControl, WithoutScrollingACharacterThatDoesNotFitIsRefused) {
    HWND edit = MakeEdit(0);
    Type(edit, std::u16string(60, u'W'));
    std::u16string kept = Text(edit);
    EXPECT_GT(kept.size(), 5u);
    EXPECT_LT(kept.size(), 60u);
    HDC context = CreateCompatibleDC(nullptr);
    SelectObject(context, GetStockObject(SYSTEM_FONT));
    SIZE extent{};
    GetTextExtentPoint32(context, kept.c_str(), int(kept.size()), &extent);
    SIZE more{};
    std::u16string oneMore = kept + u"W";
    GetTextExtentPoint32(context, oneMore.c_str(), int(oneMore.size()), &more);
    DeleteDC(context);
    // Both bounds together pin the stopping point to 132 pixels. If a W were 11 wide, 12 of them
    // would fit exactly and a 13th, making 143, would not.
    EXPECT_LE(extent.cx, 134 - 2);
    EXPECT_GT(more.cx, 134 - 2) << "it stopped only where the next character would not fit";
    // A narrow character may still go in after a wide one was refused.
    Type(edit, u"i");
    EXPECT_GE(Text(edit).size(), kept.size());
}

TEST_F(EditControl, WithScrollingTheTextMayGrowPastTheWidth) {
    HWND edit = MakeEdit(ES_AUTOHSCROLL);
    Type(edit, std::u16string(60, u'W'));
    EXPECT_EQ(Text(edit).size(), 60u);
    SendMessage(edit, EM_LIMITTEXT, 10, 0);
    // Emptying the text first lets the new limit count from zero: of 20 characters typed, 10 stay.
    SetWindowText(edit, u"");
    Type(edit, std::u16string(20, u'x'));
    EXPECT_EQ(Text(edit).size(), 10u);
}

TEST_F(EditControl, FocusAndChangesAreReportedToTheParent) {
    HWND edit = MakeEdit(0);
    // Drops whatever creating the control reported, as the comparison below is exact in content
    // and order.
    notifications.clear();
    SetFocus(edit);
    Type(edit, u"a");
    SetFocus(parent);
    std::vector<WORD> expected{EN_SETFOCUS, EN_CHANGE, EN_KILLFOCUS};
    EXPECT_EQ(notifications, expected);
}

TEST_F(EditControl, GetTextCopiesAtMostTheBufferAndTerminates) {
    HWND edit = MakeEdit(0);
    SetWindowText(edit, u"hello");
    EXPECT_EQ(GetWindowTextLength(edit), 5);
    WCHAR small[4] = {u'x', u'x', u'x', u'x'};
    // The size counts the terminator, so 4 leaves room for three characters. The x filling means
    // the final zero must come from the call.
    EXPECT_EQ(GetWindowText(edit, small, 4), 3);
    EXPECT_EQ(std::u16string(small), u"hel");
}

}  // namespace
}  // namespace ppc::testing
