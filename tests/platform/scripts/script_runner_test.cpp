// The device script drives a program as a user would, and the trace says
// what happened.
#include <gtest/gtest.h>

#include <time.h>

#include <fstream>
#include <sstream>

#include "device_test.h"
#include "screenshots.h"
#include "windows.h"
#include "windows/device_state.h"

namespace ppc::testing {
namespace {

// Kept at file level because a window procedure is a plain function with no access to the test
// object. SetUp empties it, so entries do not carry over between tests.
std::vector<std::string> seen;
int keyCount = 0;

// Turns the messages of interest into short texts in the order they arrive, which the tests
// compare with a whole expected list.
LRESULT CALLBACK ScriptedProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_LBUTTONDOWN:
            // The low word of lParam is x and the high word is y, both relative to the client
            // area.
            seen.push_back("down " + std::to_string(LOWORD(lParam)) + " " + std::to_string(HIWORD(lParam)));
            return 0;
        case WM_CHAR:
            seen.push_back(std::string("char ") + char(wParam));
            return 0;
        case WM_KEYDOWN:
            // GetKeyState returns a negative value while the key is down, so the entry appears
            // only if Ctrl is held when Q arrives.
            if (wParam == 'Q' && GetKeyState(VK_CONTROL) < 0) seen.push_back("ctrl+q");
            ++keyCount;
            return 0;
        case WM_TIMER:
            seen.push_back("timer " + std::to_string(wParam));
            // A timer repeats until it is killed, so stopping it here leaves one entry per timer.
            KillTimer(window, wParam);
            return 0;
        case WM_DESTROY:
            // An exit code other than 0 lets a test see that the program ended through this path.
            PostQuitMessage(3);
            return 0;
        default:
            return DefWindowProc(window, message, wParam, lParam);
    }
}

scripts::ScriptCommand Parse(const std::string& text) {
    scripts::Script script = scripts::ParseScript(text);
    EXPECT_FALSE(script.error) << script.error->message;
    EXPECT_EQ(script.commands.size(), 1u);
    // With no commands, at() throws instead of reading past the end, since the checks above do not
    // stop the function.
    return script.commands.at(0);
}

class Script : public DeviceTest {
protected:
    // Loads the script into a reset device, opens a window and runs an ordinary message loop until
    // WM_QUIT. The result is the code given to PostQuitMessage.
    int RunProgram(const std::string& text) {
        scripts::Script script = scripts::ParseScript(text);
        EXPECT_FALSE(script.error);
        // The reset comes before the window is created, so the window belongs to the fresh device
        // that holds the script.
        windows::ResetDeviceForTests(script.commands);
        WNDCLASS windowClass{};
        windowClass.lpfnWndProc = ScriptedProc;
        windowClass.lpszClassName = u"Scripted";
        RegisterClass(&windowClass);
        CreateWindowEx(0, u"Scripted", u"Scripted", WS_VISIBLE, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT,
                       CW_USEDEFAULT, nullptr, nullptr, nullptr, nullptr);
        MSG message;
        while (GetMessage(&message, nullptr, 0, 0)) {
            // This step makes characters out of key presses; the control character that follows
            // Ctrl+Q comes from it.
            TranslateMessage(&message);
            DispatchMessage(&message);
        }
        return int(message.wParam);
    }
    void SetUp() override {
        DeviceTest::SetUp();
        seen.clear();
        keyCount = 0;
    }
};

TEST_F(Script, CommandsArriveAsInputAndTheEndClosesTheProgram) {
    // The comment and the blank line in the script must produce no input of their own.
    int code = RunProgram("tap 10 40\n# a comment\n\nkey ctrl+q\ntype ab\n");
    // The window starts at row 26, so the tap is at client row 14.
    // Ctrl+Q also types its control character (0x11), as the platform translates it.
    std::vector<std::string> expected{"down 10 14", "ctrl+q", "char \x11", "char a", "char b"};
    EXPECT_EQ(seen, expected);
    EXPECT_EQ(code, 3) << "the script's end sends WM_CLOSE, which destroys the window";
}

// The loop is written out here rather than using RunProgram, because the timers need the window's
// handle.
TEST_F(Script, WaitLetsTheProgramRunAndItsTimersFire) {
    scripts::Script script = scripts::ParseScript("wait 500\n");
    windows::ResetDeviceForTests(script.commands);
    WNDCLASS windowClass{};
    windowClass.lpfnWndProc = ScriptedProc;
    windowClass.lpszClassName = u"Scripted";
    RegisterClass(&windowClass);
    HWND window = CreateWindowEx(0, u"Scripted", u"Scripted", WS_VISIBLE, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT,
                                 CW_USEDEFAULT, nullptr, nullptr, nullptr, nullptr);
    // This timer is due at 70 ms and is killed at its first tick, so it is seen once although the
    // wait has room for seven.
    SetTimer(window, 2220, 70, nullptr);
    SetTimer(window, 2221, 1000, nullptr);
    MSG message;
    while (GetMessage(&message, nullptr, 0, 0)) DispatchMessage(&message);
    std::vector<std::string> expected{"timer 2220"};
    EXPECT_EQ(seen, expected) << "the 1000 ms timer is not due within the 500 ms wait";
}

std::vector<DWORD> ticks;

// Each tick keeps the host busy for longer than the timer's interval.
LRESULT CALLBACK SlowTickProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_TIMER: {
            ticks.push_back(GetTickCount());
            // The tenth tick falls at 10 * 70 = 700 ms, the very end of the wait.
            if (ticks.size() == 10) KillTimer(window, wParam);
            // This is 100 ms in nanoseconds, longer than the 70 ms interval.
            timespec busy{0, 100 * 1000 * 1000};
            nanosleep(&busy, nullptr);
            return 0;
        }
        case WM_DESTROY:
            PostQuitMessage(0);
            return 0;
        default:
            return DefWindowProc(window, message, wParam, lParam);
    }
}

// The ten ticks sleep for at least a second of real time within a 700 ms wait. The exact multiples
// of 70 can only come out if the device's clock does not count the time the host spends in the
// procedure.
TEST_F(Script, AWaitFiresTheSameTicksHoweverLongEachTakes) {
    scripts::Script script = scripts::ParseScript("wait 700\n");
    windows::ResetDeviceForTests(script.commands);
    ticks.clear();
    WNDCLASS windowClass{};
    windowClass.lpfnWndProc = SlowTickProc;
    windowClass.lpszClassName = u"SlowTicks";
    RegisterClass(&windowClass);
    HWND window = CreateWindowEx(0, u"SlowTicks", u"SlowTicks", WS_VISIBLE, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT,
                                 CW_USEDEFAULT, nullptr, nullptr, nullptr, nullptr);
    const DWORD start = GetTickCount();
    SetTimer(window, 1, 70, nullptr);
    MSG message;
    while (GetMessage(&message, nullptr, 0, 0)) DispatchMessage(&message);
    std::vector<DWORD> elapsed;
    // Unsigned subtraction gives the right distance even if the tick count wraps past zero in
    // between.
    for (DWORD tick : ticks) elapsed.push_back(tick - start);
    EXPECT_EQ(elapsed, (std::vector<DWORD>{70, 140, 210, 280, 350, 420, 490, 560, 630, 700}));
}

TEST_F(Script, SnapWritesTheScreen) {
    std::string path = (root / "shot.png").string();
    RunProgram("snap " + path + "\n");
    const gdi::Surface image = ReadScreenshot(path);
    // Reading the picture may itself record a failure, and then its size is not worth checking.
    ASSERT_FALSE(HasFailure());
    EXPECT_EQ(image.width, 240);
    EXPECT_EQ(image.height, 320);
}

// The typed text must keep its inner and trailing spaces, and a small letter in a key name must
// give the virtual key of the capital, 0x41 for "a".
TEST(ScriptParsing, CommandsKeepTheirArguments) {
    EXPECT_EQ(Parse("tap 3 4").x, 3);
    EXPECT_EQ(Parse("key ctrl+a").virtualKey, 0x41);
    EXPECT_TRUE(Parse("key ctrl+a").control);
    EXPECT_EQ(Parse("type a b ").text, u"a b ");
    EXPECT_EQ(Parse("wait 70").milliseconds, 70);
}

}  // namespace
}  // namespace ppc::testing
