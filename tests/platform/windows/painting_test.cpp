// Painting is clipped to what was invalidated, children cover their parent,
// and the screen shows the windows as they are stacked.
#include <gtest/gtest.h>

#include "device_fixture.h"
#include "windows/device_state.h"
#include "windows/window.h"

namespace ppc::testing {
namespace {

constexpr COLORREF Red = RGB(255, 0, 0);
constexpr COLORREF Blue = RGB(0, 0, 255);

COLORREF paintColour = Red;

LRESULT CALLBACK FillingProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_PAINT) {
        PAINTSTRUCT paint;
        HDC context = BeginPaint(window, &paint);
        RECT client;
        GetClientRect(window, &client);
        HBRUSH brush = CreateSolidBrush(paintColour);
        FillRect(context, &client, brush);
        DeleteObject(brush);
        EndPaint(window, &paint);
        return 0;
    }
    return DefWindowProc(window, message, wParam, lParam);
}

class Painting : public RecordingDeviceTest {
protected:
    void SetUp() override {
        RecordingDeviceTest::SetUp();
        WNDCLASS windowClass{};
        windowClass.lpfnWndProc = FillingProc;
        windowClass.lpszClassName = u"Filling";
        RegisterClass(&windowClass);
        paintColour = Red;
    }
    HWND Make(DWORD style, HWND parent, RECT area) {
        return CreateWindowEx(0, u"Filling", u"", style, area.left, area.top, area.right - area.left,
                              area.bottom - area.top, parent, nullptr, nullptr, nullptr);
    }
};

TEST_F(Painting, OnlyTheInvalidAreaChanges) {
    HWND main = Make(WS_VISIBLE, nullptr, RECT{0, 26, 240, 320});
    Pump();
    paintColour = Blue;
    RECT area{10, 20, 30, 25};
    InvalidateRect(main, &area, FALSE);
    UpdateWindow(main);
    const gdi::Surface& screen = windows::ComposeScreen();
    struct Probe {
        int x, y;
        COLORREF expected;
    } probes[] = {
        {10, 46, Blue}, {29, 50, Blue}, {9, 46, Red}, {30, 46, Red}, {10, 45, Red}, {10, 51, Red},
    };
    for (const Probe& probe : probes)
        EXPECT_EQ(screen.At(probe.x, probe.y), probe.expected) << "at " << probe.x << ", " << probe.y;
}

TEST_F(Painting, AChildCoversItsParentAndTheNavigationBarStaysOnTop) {
    HWND main = Make(WS_VISIBLE, nullptr, RECT{0, 0, 240, 320});
    paintColour = Red;
    Pump();
    paintColour = Blue;
    Make(WS_CHILD | WS_VISIBLE, main, RECT{2, 28, 238, 266});
    Pump();
    const gdi::Surface& screen = windows::ComposeScreen();
    EXPECT_EQ(screen.At(1, 100), Red);
    EXPECT_EQ(screen.At(2, 100), Blue);
    EXPECT_EQ(screen.At(237, 265), Blue);
    EXPECT_EQ(screen.At(238, 265), Red);
    EXPECT_NE(screen.At(100, 10), Red) << "rows 0 to 25 belong to the navigation bar";
}

TEST_F(Painting, TapsGoToTheDeepestVisibleChild) {
    HWND main = Make(WS_VISIBLE, nullptr, RECT{0, 26, 240, 320});
    HWND panel = Make(WS_CHILD | WS_VISIBLE, main, RECT{2, 28, 238, 266});
    HWND box = Make(WS_CHILD | WS_VISIBLE, panel, RECT{55, 8, 189, 23});
    HWND hidden = Make(WS_CHILD, panel, RECT{0, 0, 236, 238});
    struct Case {
        POINT screen;
        HWND expected;
    } cases[] = {
        {{60, 26 + 28 + 10}, box}, {{54, 26 + 28 + 10}, panel}, {{1, 100}, main}, {{100, 10}, nullptr},
    };
    for (const Case& tap : cases) EXPECT_EQ(WindowFromPoint(tap.screen), tap.expected) << tap.screen.x << "," << tap.screen.y;
    (void)hidden;
}

}  // namespace
}  // namespace ppc::testing
