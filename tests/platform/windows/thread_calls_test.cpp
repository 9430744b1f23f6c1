// Calls from a second thread while the main thread sits in a modal loop: what
// each call answers and which thread carried it out.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <string>

#include "device_fixture.h"
#include "windows.h"
#include "windows/window.h"

namespace ppc::testing {
namespace {

// Lies in the range that programs may define for themselves, and its parameters are plain numbers.
constexpr UINT DoubleIt = WM_APP + 1;

// Which thread each procedure call ran on, per window and message.
std::map<std::pair<std::string, UINT>, DWORD> handledOn;
// Neither map has a lock. The procedure uses them on the thread that owns the windows, and the
// test reads handledOn after the second thread has ended.
std::map<HWND, std::string> names;

LRESULT CALLBACK ThreadRecordingProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_CREATE)
        names[window] = static_cast<const char*>(reinterpret_cast<CREATESTRUCT*>(lParam)->lpCreateParams);
    // A later call for the same window and message replaces the earlier entry, so the map tells
    // where the last one ran.
    if (message == DoubleIt || message == WM_ACTIVATE) handledOn[{names[window], message}] = GetCurrentThreadId();
    if (message == DoubleIt) return LRESULT(wParam * 2);
    return DefWindowProc(window, message, wParam, lParam);
}

// What the second thread saw; filled in there, read after it ended.
struct Seen {
    HWND owner = nullptr;
    HWND other = nullptr;
    HWND foreground = nullptr;
    // Starts as a value that is not null, like focus below, so a null result proves that the call
    // answered. destroyed starts as TRUE for the same reason, since FALSE is expected.
    HWND active = reinterpret_cast<HWND>(1);
    HWND focus = reinterpret_cast<HWND>(1);
    std::u16string className;
    std::u16string text;
    HWND parent = nullptr;
    BOOL isWindow = FALSE;
    LRESULT sent = 0;
    BOOL broughtToTop = FALSE;
    BOOL destroyed = TRUE;
    DWORD destroyError = 0;
    BOOL posted = FALSE;
    DWORD threadId = 0;
};

DWORD SecondThread(LPVOID parameter) {
    Seen& seen = *static_cast<Seen*>(parameter);
    seen.threadId = GetCurrentThreadId();
    // The message box is up when the main thread waits in its loop.
    HWND box = nullptr;
    while (!(box = GetForegroundWindow()) || box == seen.owner) Sleep(1);
    // The wait above passes over null and over the owner, which is the active window until the box
    // opens. What remains is the message box.
    seen.foreground = box;
    seen.active = GetActiveWindow();
    seen.focus = GetFocus();
    WCHAR buffer[64] = {};
    GetClassName(box, buffer, 64);
    seen.className = buffer;
    GetWindowText(box, buffer, 64);
    seen.text = buffer;
    seen.parent = GetParent(box);
    seen.isWindow = IsWindow(box);
    // Blocks until the main thread has run the owner's procedure, which it can do because the
    // box's loop is serving it. The answer is 21 * 2 = 42.
    seen.sent = SendMessage(seen.owner, DoubleIt, 21, 0);
    seen.broughtToTop = BringWindowToTop(seen.other);
    // A window can be destroyed only by the thread that created it, so this has to fail. The error
    // is read at once, before another call replaces it.
    seen.destroyed = DestroyWindow(seen.owner);
    seen.destroyError = GetLastError();
    // The box's loop wakes for a posted message and ends.
    seen.posted = PostMessage(box, WM_COMMAND, IDOK, 0);
    return 0;
}

// Gives an empty list when no trace is named or the file cannot be opened.
std::vector<std::string> TraceLines() {
    std::vector<std::string> lines;
    if (const char* path = std::getenv("PPC_TRACE")) {
        std::ifstream file(path);
        for (std::string line; std::getline(file, line);) lines.push_back(line);
    }
    return lines;
}

class ThreadCallsTest : public RecordingDeviceTest {};

TEST_F(ThreadCallsTest, ASecondThreadWorksOnTheWindowsOfAThreadInAModalLoop) {
    ASSERT_NE(std::getenv("PPC_TRACE"), nullptr) << "the test runs with a trace";
    WNDCLASS windowClass{};
    windowClass.lpfnWndProc = ThreadRecordingProcedure;
    windowClass.lpszClassName = u"ThreadRecording";
    RegisterClass(&windowClass);
    auto make = [](const char* name, const char16_t* title) {
        return CreateWindowEx(0, u"ThreadRecording", title, WS_VISIBLE, 0, 26, 240, 268, nullptr, nullptr, nullptr,
                              const_cast<char*>(name));
    };
    Seen seen;
    seen.other = make("other", u"Other");
    // Made after "other", so it is the active window when the second thread starts looking for the
    // box.
    seen.owner = make("owner", u"Owner");
    Pump();
    // Creating the windows already logged WM_ACTIVATE on this thread. Without the clearing, the
    // row about BringWindowToTop could hold even if that call did nothing.
    handledOn.clear();
    const DWORD mainThread = GetCurrentThreadId();

    DWORD secondId = 0;
    // The thread writes into a local variable of this test, which stays valid because the test
    // waits for the thread before it returns.
    HANDLE thread = CreateThread(nullptr, 0, SecondThread, &seen, 0, &secondId);
    ASSERT_NE(thread, nullptr);
    EXPECT_NE(secondId, mainThread);
    // Runs the modal loop that serves the second thread's calls, and returns when that thread
    // posts IDOK.
    int answer = MessageBox(seen.owner, u"Waiting", u"Modal", MB_OK);
    // Only after this wait may seen be read, as the other thread fills it without a lock.
    EXPECT_EQ(WaitForSingleObject(thread, INFINITE), DWORD(WAIT_OBJECT_0));
    DWORD exitCode = 1;
    EXPECT_TRUE(GetExitCodeThread(thread, &exitCode));
    EXPECT_EQ(exitCode, 0u);
    EXPECT_TRUE(CloseHandle(thread));
    EXPECT_EQ(seen.threadId, secondId);

    struct Row {
        const char* call;
        bool holds;
    };
    // A message that was never handled makes handledOn[...] yield 0, which is no thread's id, so
    // such a row fails rather than passing by accident.
    const Row rows[] = {
        {"GetForegroundWindow gives the message box, the device's active window", seen.foreground && seen.foreground != seen.owner},
        {"GetActiveWindow answers for the calling thread: none", seen.active == nullptr},
        {"GetFocus answers for the calling thread: none", seen.focus == nullptr},
        {"GetClassName reads the box's class", seen.className == u"Dialog"},
        {"GetWindowText reads the box's caption", seen.text == u"Modal"},
        {"GetParent gives the box's owner", seen.parent == seen.owner},
        {"IsWindow", seen.isWindow == TRUE},
        {"SendMessage returns the owner's answer", seen.sent == 42},
        {"SendMessage ran on the owner's thread", handledOn[{"owner", DoubleIt}] == mainThread},
        {"BringWindowToTop succeeds", seen.broughtToTop == TRUE},
        {"BringWindowToTop was carried out by the owner's thread", handledOn[{"other", WM_ACTIVATE}] == mainThread},
        {"DestroyWindow of another thread's window fails", seen.destroyed == FALSE},
        {"... with ERROR_ACCESS_DENIED", seen.destroyError == ERROR_ACCESS_DENIED},
        {"the owner is still there", IsWindow(seen.owner) == TRUE},
        {"PostMessage succeeds", seen.posted == TRUE},
        {"the posted message woke the modal loop, which ended with its id", answer == IDOK},
    };
    for (const Row& row : rows) EXPECT_TRUE(row.holds) << row.call;

    std::vector<std::string> trace = TraceLines();
    EXPECT_NE(std::find(trace.begin(), trace.end(), "destroywindow \"ThreadRecording\" \"Owner\" refused"), trace.end());
}

TEST_F(ThreadCallsTest, TopLevelWindowsIsACopyThatSurvivesDestroyingWhileWalking) {
    for (const char* name : {"one", "two", "three"}) MakeTopLevel(name);
    // Holds its own three handles while each DestroyWindow below shortens the device's list.
    // Walking that list itself would leave the loop with an invalid iterator.
    std::vector<HWND> topLevel = windows::TopLevelWindows();
    ASSERT_EQ(topLevel.size(), 3u);
    for (HWND window : topLevel) EXPECT_TRUE(DestroyWindow(window));
    EXPECT_TRUE(windows::TopLevelWindows().empty());
}

TEST_F(ThreadCallsTest, WaitingForAThreadWithATimeLimitAndBadHandles) {
    HANDLE thread = CreateThread(nullptr, 0, [](LPVOID) -> DWORD {
        Sleep(1);
        return 7;
    }, nullptr, 0, nullptr);
    ASSERT_NE(thread, nullptr);
    EXPECT_EQ(WaitForSingleObject(thread, INFINITE), DWORD(WAIT_OBJECT_0));
    DWORD code = 0;
    EXPECT_TRUE(GetExitCodeThread(thread, &code));
    EXPECT_EQ(code, 7u);
    EXPECT_TRUE(CloseHandle(thread));
    // The first close ended the handle's life, so the second has to fail with ERROR_INVALID_HANDLE
    // instead of reaching a released object.
    EXPECT_FALSE(CloseHandle(thread));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_HANDLE));
    // With a limit of 0 the call does not block. A closed handle must give WAIT_FAILED, which
    // differs from the WAIT_TIMEOUT of a thread that is still running.
    EXPECT_EQ(WaitForSingleObject(thread, 0), DWORD(WAIT_FAILED));
    // Without a start routine no thread is made, and the result is a null handle.
    EXPECT_EQ(CreateThread(nullptr, 0, nullptr, nullptr, 0, nullptr), nullptr);
}

}  // namespace
}  // namespace ppc::testing
