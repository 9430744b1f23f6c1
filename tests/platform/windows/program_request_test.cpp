// Requests between programs: the typed message and what arrives at the other end.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "device_fixture.h"
#include "windows.h"
#include "windows/device_state.h"
#include "windows/instances.h"
#include "windows/program_request.h"

namespace ppc::testing {
namespace {

using windows::DecodeRequest;
using windows::EncodeRequest;
using windows::ProgramRequest;

TEST(ProgramRequestTest, TravelsWholeAndOnlyAsAKnownKindOfPlainNumbers) {
    // The handle needs more than 32 bits, the wParam has all bits set and the lParam is negative,
    // so a field that is cut short or loses its sign fails the comparison.
    const HWND window = reinterpret_cast<HWND>(uintptr_t(0x1234500000010));
    const ProgramRequest sent{ProgramRequest::Kind::PostMessage, window, WM_APP + 7, WPARAM(0xFFFFFFFFFFFFFFFF), LPARAM(-5)};
    std::vector<uint8_t> bytes = EncodeRequest(sent);
    std::optional<ProgramRequest> received = DecodeRequest(bytes);
    ASSERT_TRUE(received);
    EXPECT_EQ(received->kind, sent.kind);
    EXPECT_EQ(received->window, sent.window);
    EXPECT_EQ(received->message, sent.message);
    EXPECT_EQ(received->parameterW, sent.parameterW);
    EXPECT_EQ(received->parameterL, sent.parameterL);

    // Each row must be refused as a whole. One byte too few and one too many are both tried, since
    // decoding accepts only the exact length.
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
    };
    std::vector<uint8_t> shortened(bytes.begin(), bytes.end() - 1);
    std::vector<uint8_t> longer = bytes;
    longer.push_back(0);
    std::vector<uint8_t> unknownKind = bytes;
    // The first byte holds the kind, and 9 is not one that decoding knows. The rest of the request
    // stays valid.
    unknownKind[0] = 9;
    // Encoding does not refuse WM_SETTEXT, so this row checks that the receiving side does so by
    // itself. A pointer would mean nothing in another process.
    std::vector<uint8_t> pointerMessage = EncodeRequest({ProgramRequest::Kind::PostMessage, window, WM_SETTEXT, 0, 0});
    const Case refused[] = {{"empty", {}}, {"one byte short", shortened}, {"one byte long", longer},
                            {"an unknown kind", unknownKind}, {"a message whose parameters are pointers", pointerMessage},
                            {"an old text request", std::vector<uint8_t>{'f', 'o', 'r', 'e', 'g', 'r', 'o', 'u', 'n', 'd'}}};
    for (const Case& test : refused) EXPECT_FALSE(DecodeRequest(test.bytes)) << test.what;
}

class ProgramRequestDeviceTest : public RecordingDeviceTest {};

// A second program on the same device, forked: it shows its own screen,
// listens for other programs, makes a window titled `title`, lets `prepare`
// change it, and hands `handle` each message for that window until its loop
// ends (exit code 255 then, unless `handle` ended it first).
template <typename Prepare, typename Handle>
pid_t StartOtherProgram(const char16_t* title, Prepare prepare, Handle handle) {
    const pid_t child = fork();
    if (child != 0) return child;
    windows::ResetDeviceForTests();
    windows::StartInstanceListener();
    HWND window = CreateWindowEx(0, RecordingClass, title, WS_VISIBLE, 0, 26, 240, 268, nullptr, nullptr, nullptr,
                                 const_cast<char*>("other"));
    prepare(window);
    MSG message;
    while (GetMessage(&message, nullptr, 0, 0) > 0)
        if (message.hwnd == window) handle(window, message);
    _exit(255);
}

// Whether another program's window titled `title` comes to be listed (or,
// with `shown` false, no longer is) within five seconds.
bool AwaitForeignWindow(const char16_t* title, bool shown = true) {
    for (int attempt = 0; attempt < 500; ++attempt) {
        if ((FindWindow(RecordingClass, title) != nullptr) == shown) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

int ExitCodeOf(pid_t child) {
    int status = 0;
    if (waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
}

// A second program on the same device waits for a posted message and ends
// with its wParam as exit code.
TEST_F(ProgramRequestDeviceTest, PostMessageReachesAnotherProgramsWindow) {
    const pid_t child = StartOtherProgram(u"Listening", [](HWND) {}, [](HWND, const MSG& message) {
        if (message.message == WM_APP + 3) _exit(int(message.wParam));
    });
    ASSERT_GE(child, 0);
    ASSERT_TRUE(AwaitForeignWindow(u"Listening")) << "the other program's window is listed";
    const HWND foreign = FindWindow(RecordingClass, u"Listening");
    EXPECT_FALSE(PostMessage(foreign, WM_SETTEXT, 0, 0)) << "a pointer does not cross";
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
    EXPECT_TRUE(PostMessage(foreign, WM_APP + 3, 42, 0));
    EXPECT_EQ(ExitCodeOf(child), 42);
}

// Many requests one after another all arrive, more than the socket between
// two programs holds at once: the program that sleeps takes them as they come.
TEST_F(ProgramRequestDeviceTest, ABurstOfPostedMessagesAllArrive) {
    int counted = 0;  // the other program's own copy
    const pid_t child = StartOtherProgram(u"Counting", [](HWND) {}, [&counted](HWND, const MSG& message) {
        if (message.message == WM_APP + 5) ++counted;
        if (message.message == WM_APP + 6) _exit(counted);
    });
    ASSERT_GE(child, 0);
    ASSERT_TRUE(AwaitForeignWindow(u"Counting"));
    const HWND foreign = FindWindow(RecordingClass, u"Counting");
    std::this_thread::sleep_for(std::chrono::milliseconds(50));  // the other program is asleep in its loop
    for (int sent = 0; sent < 100; ++sent) EXPECT_TRUE(PostMessage(foreign, WM_APP + 5, 0, 0)) << sent;
    EXPECT_TRUE(PostMessage(foreign, WM_APP + 6, 0, 0));
    EXPECT_EQ(ExitCodeOf(child), 100);
}

// Another program sees a program's windows as they are once it has handled
// the message that changed them: a new title, and no window at all once it
// has closed its last one while it runs on.
TEST_F(ProgramRequestDeviceTest, AnotherProgramSeesTheWindowsAsTheLastMessageLeftThem) {
    const pid_t child = StartOtherProgram(
        u"First", [](HWND window) { SetWindowText(window, u"Renamed"); },
        [](HWND window, const MSG& message) {
            if (message.message == WM_APP + 4) DestroyWindow(window);
        });
    ASSERT_GE(child, 0);
    EXPECT_TRUE(AwaitForeignWindow(u"Renamed")) << "the window under its new title";
    EXPECT_EQ(FindWindow(RecordingClass, u"First"), nullptr) << "not under its first one";
    const HWND foreign = FindWindow(RecordingClass, u"Renamed");
    EXPECT_TRUE(foreign && PostMessage(foreign, WM_APP + 4, 0, 0));
    EXPECT_TRUE(AwaitForeignWindow(u"Renamed", false)) << "gone once closed";
    ::kill(child, SIGKILL);
    ExitCodeOf(child);
}

}  // namespace
}  // namespace ppc::testing
