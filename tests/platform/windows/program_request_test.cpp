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

    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
    };
    std::vector<uint8_t> shortened(bytes.begin(), bytes.end() - 1);
    std::vector<uint8_t> longer = bytes;
    longer.push_back(0);
    std::vector<uint8_t> unknownKind = bytes;
    unknownKind[0] = 9;
    std::vector<uint8_t> pointerMessage = EncodeRequest({ProgramRequest::Kind::PostMessage, window, WM_SETTEXT, 0, 0});
    const Case refused[] = {{"empty", {}}, {"one byte short", shortened}, {"one byte long", longer},
                            {"an unknown kind", unknownKind}, {"a message whose parameters are pointers", pointerMessage},
                            {"an old text request", std::vector<uint8_t>{'f', 'o', 'r', 'e', 'g', 'r', 'o', 'u', 'n', 'd'}}};
    for (const Case& test : refused) EXPECT_FALSE(DecodeRequest(test.bytes)) << test.what;
}

class ProgramRequestDeviceTest : public RecordingDeviceTest {};

// A second program on the same device waits for a posted message and ends
// with its wParam as exit code.
TEST_F(ProgramRequestDeviceTest, PostMessageReachesAnotherProgramsWindow) {
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The child shows its own screen and listens for other programs.
        windows::ResetDeviceForTests();
        windows::StartInstanceListener();
        HWND window = CreateWindowEx(0, RecordingClass, u"Listening", WS_VISIBLE, 0, 26, 240, 268, nullptr, nullptr,
                                     nullptr, const_cast<char*>("listening"));
        MSG message;
        while (GetMessage(&message, nullptr, 0, 0) > 0)
            if (message.hwnd == window && message.message == WM_APP + 3) _exit(int(message.wParam));
        _exit(99);
    }
    HWND foreign = nullptr;
    for (int attempt = 0; attempt < 500 && !foreign; ++attempt) {
        foreign = FindWindow(RecordingClass, u"Listening");
        if (!foreign) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_NE(foreign, nullptr) << "the other program's window is listed";
    EXPECT_FALSE(PostMessage(foreign, WM_SETTEXT, 0, 0)) << "a pointer does not cross";
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
    EXPECT_TRUE(PostMessage(foreign, WM_APP + 3, 42, 0));
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 42);
}

// Many requests one after another all arrive, more than the socket between
// two programs holds at once: the program that sleeps takes them as they come.
TEST_F(ProgramRequestDeviceTest, ABurstOfPostedMessagesAllArrive) {
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        windows::ResetDeviceForTests();
        windows::StartInstanceListener();
        HWND window = CreateWindowEx(0, RecordingClass, u"Counting", WS_VISIBLE, 0, 26, 240, 268, nullptr, nullptr,
                                     nullptr, const_cast<char*>("counting"));
        int counted = 0;
        MSG message;
        while (GetMessage(&message, nullptr, 0, 0) > 0) {
            if (message.hwnd != window) continue;
            if (message.message == WM_APP + 5) ++counted;
            if (message.message == WM_APP + 6) _exit(counted);
        }
        _exit(255);
    }
    HWND foreign = nullptr;
    for (int attempt = 0; attempt < 500 && !foreign; ++attempt) {
        foreign = FindWindow(RecordingClass, u"Counting");
        if (!foreign) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_NE(foreign, nullptr);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));  // the other program is asleep in its loop
    for (int sent = 0; sent < 100; ++sent) EXPECT_TRUE(PostMessage(foreign, WM_APP + 5, 0, 0)) << sent;
    EXPECT_TRUE(PostMessage(foreign, WM_APP + 6, 0, 0));
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 100);
}

// Another program sees a program's windows as they are once it has handled
// the message that changed them: a new title, and no window at all once it
// has closed its last one while it runs on.
TEST_F(ProgramRequestDeviceTest, AnotherProgramSeesTheWindowsAsTheLastMessageLeftThem) {
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        windows::ResetDeviceForTests();
        windows::StartInstanceListener();
        HWND window = CreateWindowEx(0, RecordingClass, u"First", WS_VISIBLE, 0, 26, 240, 268, nullptr, nullptr,
                                     nullptr, const_cast<char*>("first"));
        SetWindowText(window, u"Renamed");
        MSG message;
        while (GetMessage(&message, nullptr, 0, 0) > 0)
            if (message.hwnd == window && message.message == WM_APP + 4) DestroyWindow(window);
        _exit(0);
    }
    auto awaited = [](const char16_t* title, bool shown) {
        for (int attempt = 0; attempt < 500; ++attempt) {
            if ((FindWindow(RecordingClass, title) != nullptr) == shown) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    };
    EXPECT_TRUE(awaited(u"Renamed", true)) << "the window under its new title";
    EXPECT_EQ(FindWindow(RecordingClass, u"First"), nullptr) << "not under its first one";
    const HWND foreign = FindWindow(RecordingClass, u"Renamed");
    EXPECT_TRUE(foreign && PostMessage(foreign, WM_APP + 4, 0, 0));
    EXPECT_TRUE(awaited(u"Renamed", false)) << "gone once closed";
    ::kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
}

}  // namespace
}  // namespace ppc::testing
