// The helper's hidden window in-process, with the operations recorded: the
// command runs once, in the window's first activation, however often the
// window is activated meanwhile, and the window's end ends the program.
#include <gtest/gtest.h>

#include "../../../helper/dispatch/helper_window.h"
#include "device_test.h"
#include "recording_operations.h"

namespace ppc::testing {
namespace {

struct SeenDuringOperation {
    HWND helper = nullptr;
    RECT rectangle{};
    bool visible = false;
    HWND foreground = nullptr;
};
SeenDuringOperation seen;

class HelperWindow : public DeviceTest {
protected:
    void SetUp() override {
        DeviceTest::SetUp();
        RecordedCalls().clear();
        seen = {};
    }
    void TearDown() override {
        SetDuringOperation(nullptr);
        DeviceTest::TearDown();
    }
    // The quit message's code, or -1 when none is waiting.
    static int QuitCode() {
        MSG message;
        while (PeekMessage(&message, nullptr, 0, 0, PM_REMOVE))
            if (message.message == WM_QUIT) return int(message.wParam);
        return -1;
    }
};

// What a modal dialog of the operation brings: the window activated again.
void ActivateAgainAndLook() {
    HWND helper = FindWindow(HELPER_CLASS_NAME, HELPER_WINDOW_TITLE);
    seen.helper = helper;
    GetWindowRect(helper, &seen.rectangle);
    seen.visible = IsWindowVisible(helper) != FALSE;
    seen.foreground = GetForegroundWindow();
    SendMessage(helper, WM_ACTIVATE, WA_ACTIVE, 0);
    SendMessage(helper, WM_ACTIVATE, WA_INACTIVE, 0);
    SendMessage(helper, WM_ACTIVATE, WA_CLICKACTIVE, 0);
}

TEST_F(HelperWindow, TheCommandRunsOnceInTheFirstActivationAndTheWindowsEndEndsTheProgram) {
    CopyHelperCommand(u"PO O T 55|");
    SetDuringOperation(ActivateAgainAndLook);
    EXPECT_TRUE(CreateHelperWindow(nullptr));
    ASSERT_EQ(RecordedCalls().size(), 1u) << "once, however often activated";
    EXPECT_EQ(RecordedCalls()[0].operation, "OutlookOpenTask");
    EXPECT_EQ(RecordedCalls()[0].arguments[1], "55");
    EXPECT_TRUE(RecordedCalls()[0].comStarted);
    // While the command ran: 1 x 1 at (-10, -10), off the screen, and in front.
    ASSERT_NE(seen.helper, nullptr);
    EXPECT_EQ(seen.rectangle.left, -10);
    EXPECT_EQ(seen.rectangle.top, -10);
    EXPECT_EQ(seen.rectangle.right, -9);
    EXPECT_EQ(seen.rectangle.bottom, -9);
    EXPECT_TRUE(seen.visible);
    EXPECT_EQ(seen.foreground, seen.helper);
    // Afterwards the window is gone and the quit message says 0.
    EXPECT_EQ(FindWindow(HELPER_CLASS_NAME, HELPER_WINDOW_TITLE), nullptr);
    EXPECT_EQ(QuitCode(), 0);
}

TEST_F(HelperWindow, ACommandThatDoesNothingStillEndsTheProgram) {
    for (const char16_t* command : {u"", u"PO O T5|", u"PO O T 55", u"PX X X 1|2"}) {
        CopyHelperCommand(command);
        EXPECT_TRUE(CreateHelperWindow(nullptr));
        EXPECT_TRUE(RecordedCalls().empty());
        EXPECT_EQ(FindWindow(HELPER_CLASS_NAME, HELPER_WINDOW_TITLE), nullptr);
        EXPECT_EQ(QuitCode(), 0);
    }
}

TEST_F(HelperWindow, TheClassIsAsTheHelperRegistersIt) {
    RegisterHelperClass(nullptr);
    WNDCLASS windowClass{};
    ASSERT_TRUE(GetClassInfo(nullptr, HELPER_CLASS_NAME, &windowClass));
    EXPECT_EQ(windowClass.style, UINT(CS_HREDRAW | CS_VREDRAW));
    EXPECT_EQ(windowClass.lpfnWndProc, HelperWindowProc);
    EXPECT_EQ(windowClass.cbClsExtra, 0);
    EXPECT_EQ(windowClass.cbWndExtra, 0);
    EXPECT_EQ(windowClass.hIcon, nullptr);
    EXPECT_EQ(windowClass.hbrBackground, GetStockObject(WHITE_BRUSH));
}

TEST_F(HelperWindow, TheCommandLineIsCutAt255Characters) {
    struct Case {
        std::u16string line;
        std::u16string kept;
    } cases[] = {
        {u"PO O T 55|", u"PO O T 55|"},
        {std::u16string(255, u'a'), std::u16string(255, u'a')},
        {std::u16string(256, u'b'), std::u16string(255, u'b')},
        {std::u16string(1000, u'c'), std::u16string(255, u'c')},
        {u"", u""},
    };
    for (const Case& test : cases) {
        CopyHelperCommand(test.line.c_str());
        EXPECT_EQ(std::u16string(HelperCommand), test.kept);
    }
}

}  // namespace
}  // namespace ppc::testing
