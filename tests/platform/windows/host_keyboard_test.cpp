// Typing on the host's keyboard in the device's window: what SDL reports for
// a key press (its key events and, while an edit control has the focus, its
// text) against the WM_KEYDOWN and WM_CHAR messages the focused window gets.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <optional>

#include "device_fixture.h"
#include "display/sdl_display.h"
#include "windows/device_state.h"

namespace ppc::testing {
namespace {

struct Typed {
    UINT message;
    WPARAM wParam;
    bool operator==(const Typed&) const = default;
};

std::vector<Typed> typed;
WNDPROC editProcedure = nullptr;

LRESULT CALLBACK RecordingEditProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_KEYDOWN || message == WM_CHAR) typed.push_back(Typed{message, wParam});
    return CallWindowProc(editProcedure, window, message, wParam, lParam);
}

std::string Describe(const std::vector<Typed>& messages) {
    std::string text;
    for (const Typed& message : messages) {
        char number[16];
        std::snprintf(number, sizeof number, "0x%X", unsigned(message.wParam));
        text += (message.message == WM_KEYDOWN ? " WM_KEYDOWN " : " WM_CHAR ") + std::string(number);
    }
    return text.empty() ? " (nothing)" : text;
}

// One key press as the host reports it: SDL's key name (nullptr: no key
// event, text from an input method alone), the keys held, and the text SDL
// sends for it while text input is on.
struct HostPress {
    const char* sdlKey;
    bool control = false, shift = false;
    const char* text = nullptr;
};

// SDL's "dummy" video driver: its windows show nothing and take only pushed events.
class HostKeyboard : public RecordingDeviceTest {
protected:
    void SetUp() override {
        RecordingDeviceTest::SetUp();
        if (const char* driver = std::getenv("SDL_VIDEODRIVER")) savedDriver_ = driver;
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        std::string error;
        auto display = display::SdlDisplay::Open(&error);
        if (!display) GTEST_SKIP() << "SDL cannot open a window here: " << error;
        host_ = display.get();
        windows::Device().display = std::move(display);
        typed.clear();
    }
    void TearDown() override {
        RecordingDeviceTest::TearDown();
        windows::Device().display = display::CreateHeadlessDisplay();
        if (savedDriver_) setenv("SDL_VIDEODRIVER", savedDriver_->c_str(), 1);
        else unsetenv("SDL_VIDEODRIVER");
    }

    void Press(const HostPress& press) {
        if (press.sdlKey) host_->PushKeyForTesting(true, press.sdlKey, press.control, press.shift);
        if (press.text) host_->PushTextForTesting(press.text);
        if (press.sdlKey) host_->PushKeyForTesting(false, press.sdlKey, press.control, press.shift);
    }

    static std::u16string Text(HWND window) {
        WCHAR buffer[64] = {};
        GetWindowText(window, buffer, 64);
        return buffer;
    }

    display::SdlDisplay* host_ = nullptr;
    std::optional<std::string> savedDriver_;
};

struct TypingCase {
    const char* name;
    std::vector<HostPress> presses;
    std::vector<Typed> expected;
    std::u16string text;  // what the edit control then holds
};

TEST_F(HostKeyboard, AnEditControlGetsEachTypedCharacterOnce) {
    const TypingCase cases[] = {
        {"a letter", {{"A", false, false, "a"}}, {{WM_KEYDOWN, 'A'}, {WM_CHAR, u'a'}}, u"a"},
        {"a shifted letter", {{"W", false, true, "W"}}, {{WM_KEYDOWN, 'W'}, {WM_CHAR, u'W'}}, u"W"},
        {"a shifted digit", {{"1", false, true, "!"}}, {{WM_KEYDOWN, '1'}, {WM_CHAR, u'!'}}, u"!"},
        {"the space bar", {{"Space", false, false, " "}, {"B", false, false, "b"}},
         {{WM_KEYDOWN, VK_SPACE}, {WM_CHAR, u' '}, {WM_KEYDOWN, 'B'}, {WM_CHAR, u'b'}}, u" b"},
        // A dead key is no key of the device and types nothing; the next key's text is the accented letter.
        {"a dead key, then e", {{"[", false, false, nullptr}, {"E", false, false, "\xC3\xA9"}},
         {{WM_KEYDOWN, 'E'}, {WM_CHAR, u'\u00E9'}}, u"\u00E9"},
        {"a word with a shifted and a non-ASCII letter",
         {{"W", false, true, "W"}, {"E", false, false, "e"}, {"I", false, false, "i"}, {"-", false, false, "\xC3\x9F"}},
         {{WM_KEYDOWN, 'W'}, {WM_CHAR, u'W'}, {WM_KEYDOWN, 'E'}, {WM_CHAR, u'e'}, {WM_KEYDOWN, 'I'}, {WM_CHAR, u'i'},
          {WM_CHAR, u'\u00DF'}},
         u"Wei\u00DF"},
        {"another layout's letter", {{";", false, false, "\xD0\x96"}}, {{WM_CHAR, u'\u0416'}}, u"\u0416"},
        {"an input method's text", {{nullptr, false, false, "\xE6\x97\xA5\xE6\x9C\xAC"}},
         {{WM_CHAR, u'\u65E5'}, {WM_CHAR, u'\u672C'}}, u"\u65E5\u672C"},
        // Keys that SDL reports without text still type through TranslateMessage.
        {"backspace", {{"X", false, false, "x"}, {"Backspace"}},
         {{WM_KEYDOWN, 'X'}, {WM_CHAR, u'x'}, {WM_KEYDOWN, VK_BACK}, {WM_CHAR, 0x08}}, u""},
        {"return", {{"Return"}}, {{WM_KEYDOWN, VK_RETURN}, {WM_CHAR, u'\r'}}, u""},
        {"ctrl+a", {{"A", true, false, nullptr}}, {{WM_KEYDOWN, 'A'}, {WM_CHAR, 0x01}}, u""},
    };
    HWND parent = MakeTopLevel("parent");
    for (const TypingCase& test : cases) {
        HWND edit = CreateWindowEx(0, u"EDIT", u"", WS_CHILD | WS_VISIBLE, 10, 10, 200, 20, parent, nullptr, nullptr,
                                   nullptr);
        editProcedure = reinterpret_cast<WNDPROC>(SetWindowLongPtr(edit, GWL_WNDPROC, LONG_PTR(RecordingEditProc)));
        SetFocus(edit);
        typed.clear();
        for (const HostPress& press : test.presses) Press(press);
        Pump();
        EXPECT_EQ(typed, test.expected) << test.name << ": got" << Describe(typed) << "; expected"
                                        << Describe(test.expected);
        EXPECT_EQ(Text(edit), test.text) << test.name;
        DestroyWindow(edit);
    }
}

TEST_F(HostKeyboard, WithoutAnEditControlKeysTypeThroughTranslateMessage) {
    HWND window = MakeTopLevel("window");
    WNDPROC recorder = reinterpret_cast<WNDPROC>(GetWindowLongPtr(window, GWL_WNDPROC));
    editProcedure = recorder;
    SetWindowLongPtr(window, GWL_WNDPROC, LONG_PTR(RecordingEditProc));
    SetFocus(window);
    // Were text input on, SDL would send this text; it is off, so nothing arrives of it.
    Press({"A", false, false, "a"});
    Press({"W", false, true, "W"});
    Press({"Return"});
    Pump();
    const std::vector<Typed> expected = {{WM_KEYDOWN, 'A'}, {WM_CHAR, u'a'},      {WM_KEYDOWN, 'W'},
                                         {WM_CHAR, u'W'},   {WM_KEYDOWN, VK_RETURN}, {WM_CHAR, u'\r'}};
    EXPECT_EQ(typed, expected) << "got" << Describe(typed);
}

}  // namespace
}  // namespace ppc::testing
