// Painting is clipped to what was invalidated, children cover their parent,
// and the screen shows the windows as they are stacked.
#include <gtest/gtest.h>

#include <vector>

#include "device_fixture.h"
#include "windows/device_state.h"
#include "windows/window.h"

namespace ppc::testing {
namespace {

constexpr COLORREF Red = RGB(255, 0, 0);
constexpr COLORREF Blue = RGB(0, 0, 255);

COLORREF paintColour = Red;
// What the last WM_PAINT's BeginPaint gave as the area to paint, and how many there were.
RECT lastPaintArea{};
int paintCount = 0;

LRESULT CALLBACK FillingProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_PAINT) {
        PAINTSTRUCT paint;
        HDC context = BeginPaint(window, &paint);
        lastPaintArea = paint.rcPaint;
        ++paintCount;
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
    // The base set-up runs first, before the class is registered. The colour is reset because an
    // earlier test may have left it blue.
    void SetUp() override {
        RecordingDeviceTest::SetUp();
        WNDCLASS windowClass{};
        windowClass.lpfnWndProc = FillingProc;
        windowClass.lpszClassName = u"Filling";
        RegisterClass(&windowClass);
        paintColour = Red;
    }
    // Takes edges, with right and bottom exclusive, and turns them into the width and height that
    // CreateWindowEx expects: {2, 28, 238, 266} gives 236 by 238. For a child the edges are
    // relative to its parent.
    HWND Make(DWORD style, HWND parent, RECT area) {
        return CreateWindowEx(0, u"Filling", u"", style, area.left, area.top, area.right - area.left,
                              area.bottom - area.top, parent, nullptr, nullptr, nullptr);
    }
};

TEST_F(Painting, OnlyTheInvalidAreaChanges) {
    HWND main = Make(WS_VISIBLE, nullptr, RECT{0, 26, 240, 320});
    Pump();
    paintColour = Blue;
    // In client coordinates. With the window at row 26 this covers screen columns 10 to 29 and
    // rows 46 to 50. The probes take two opposite corners of that area and one pixel just outside
    // each of its four sides.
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

// The area BeginPaint gives is the invalid area within the client, as its
// bounds; only the invalid pixels change, and once painted the window is
// valid again, so the next paint gets only what was invalidated since.
TEST_F(Painting, APaintGetsTheInvalidAreaWithinTheClientOnce) {
    struct Case {
        const char* name;
        std::vector<RECT> invalidated;
        RECT expectedArea;
        std::vector<POINT> painted, untouched;  // client coordinates
    } cases[] = {
        {"one rectangle", {{10, 20, 30, 25}}, {10, 20, 30, 25}, {{10, 20}, {29, 24}}, {{9, 20}, {30, 20}, {10, 25}}},
        {"cut at the client's edge", {{200, 280, 300, 400}}, {200, 280, 240, 294}, {{239, 293}, {200, 280}}, {{199, 280}}},
        {"two apart", {{0, 0, 5, 5}, {20, 20, 25, 25}}, {0, 0, 25, 25}, {{4, 4}, {20, 24}}, {{10, 10}, {5, 0}, {0, 5}}},
        {"overlapping", {{0, 0, 10, 10}, {5, 5, 15, 15}}, {0, 0, 15, 15}, {{0, 0}, {9, 9}, {14, 14}}, {{12, 2}, {2, 12}}},
        {"the same twice", {{40, 40, 50, 50}, {40, 40, 50, 50}}, {40, 40, 50, 50}, {{40, 40}, {49, 49}}, {{50, 50}, {39, 45}}},
    };
    HWND main = Make(WS_VISIBLE, nullptr, RECT{0, 26, 240, 320});
    Pump();
    windows::Window* object = windows::FindWindowObject(main);
    ASSERT_NE(object, nullptr);
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        paintColour = Red;
        InvalidateRect(main, nullptr, FALSE);
        UpdateWindow(main);
        paintColour = Blue;
        paintCount = 0;
        for (const RECT& area : test.invalidated) InvalidateRect(main, &area, FALSE);
        UpdateWindow(main);
        ASSERT_EQ(paintCount, 1);
        const RECT& area = lastPaintArea;
        EXPECT_EQ((std::vector<LONG>{area.left, area.top, area.right, area.bottom}),
                  (std::vector<LONG>{test.expectedArea.left, test.expectedArea.top, test.expectedArea.right,
                                     test.expectedArea.bottom}));
        for (POINT point : test.painted) EXPECT_EQ(object->surface->At(point.x, point.y), Blue) << point.x << "," << point.y;
        for (POINT point : test.untouched) EXPECT_EQ(object->surface->At(point.x, point.y), Red) << point.x << "," << point.y;
        // Painted, the window is valid: nothing more to paint until the next invalid area.
        UpdateWindow(main);
        EXPECT_EQ(paintCount, 1);
        RECT later{100, 100, 104, 102};
        InvalidateRect(main, &later, FALSE);
        UpdateWindow(main);
        EXPECT_EQ((std::vector<LONG>{area.left, area.top, area.right, area.bottom}), (std::vector<LONG>{100, 100, 104, 102}));
    }
    // Made smaller after it was invalidated, the window paints only what is left of its client.
    InvalidateRect(main, nullptr, FALSE);
    SetWindowPos(main, nullptr, 0, 0, 100, 50, SWP_NOMOVE | SWP_NOZORDER | SWP_NOREDRAW);
    paintCount = 0;
    UpdateWindow(main);
    ASSERT_EQ(paintCount, 1);
    EXPECT_EQ((std::vector<LONG>{lastPaintArea.left, lastPaintArea.top, lastPaintArea.right, lastPaintArea.bottom}),
              (std::vector<LONG>{0, 0, 100, 50}));
}

// A window's lookup never gives a window that is gone, nor one window for another,
// however often the same handle was looked up just before.
TEST_F(Painting, AWindowLookedUpIsTheWindowOfItsHandleWhileItLives) {
    HWND first = Make(0, nullptr, RECT{0, 26, 240, 320});
    windows::Window* firstObject = windows::FindWindowObject(first);
    ASSERT_NE(firstObject, nullptr);
    EXPECT_EQ(windows::FindWindowObject(first), firstObject);
    HWND second = Make(0, nullptr, RECT{0, 26, 240, 320});
    windows::Window* secondObject = windows::FindWindowObject(second);
    ASSERT_NE(secondObject, nullptr);
    EXPECT_NE(secondObject, firstObject);
    EXPECT_EQ(windows::FindWindowObject(first), firstObject);
    EXPECT_EQ(windows::FindWindowObject(first)->handle, first);
    DestroyWindow(first);
    EXPECT_EQ(windows::FindWindowObject(first), nullptr) << "destroyed just after it was looked up";
    EXPECT_FALSE(IsWindow(first));
    EXPECT_EQ(windows::FindWindowObject(second), secondObject);
    DestroyWindow(second);
    EXPECT_EQ(windows::FindWindowObject(second), nullptr);
    EXPECT_EQ(windows::FindWindowObject(nullptr), nullptr);
}

// ReleaseDC releases each context a window handed out once, in any order,
// and no other: a memory context, one released already, or none.
TEST_F(Painting, ReleaseDCReleasesOnlyTheContextsWindowsHandedOut) {
    HWND main = Make(WS_VISIBLE, nullptr, RECT{0, 26, 240, 320});
    HDC first = GetDC(main), second = GetDC(main), third = GetDC(main);
    ASSERT_NE(first, nullptr);
    HDC memory = CreateCompatibleDC(first);
    struct Step {
        const char* name;
        HDC context;
        int expected;
    } steps[] = {
        {"the second, made after the first", second, 1}, {"the second again", second, 0},
        {"a memory context", memory, 0},                  {"none", nullptr, 0},
        {"the first", first, 1},                          {"the third", third, 1},
        {"the first again", first, 0},
    };
    for (const Step& step : steps) EXPECT_EQ(ReleaseDC(main, step.context), step.expected) << step.name;
    EXPECT_TRUE(DeleteDC(memory)) << "the memory context is still there";
    PAINTSTRUCT paint;
    HDC painting = BeginPaint(main, &paint);
    ASSERT_NE(painting, nullptr);
    EXPECT_TRUE(EndPaint(main, &paint));
    EXPECT_EQ(ReleaseDC(main, painting), 0) << "EndPaint released it";
}

TEST_F(Painting, AChildCoversItsParentAndTheNavigationBarStaysOnTop) {
    // This window starts at row 0, underneath the navigation bar, so the last check can show that
    // the bar is drawn over it.
    HWND main = Make(WS_VISIBLE, nullptr, RECT{0, 0, 240, 320});
    paintColour = Red;
    Pump();
    // The parent has been painted red by now, so blue pixels can only come from the child. The
    // child covers columns 2 to 237 and rows 28 to 265, and the probes sit on both sides of its
    // edges.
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
    // Covers the whole panel, box included, but lacks WS_VISIBLE. A search that ignored visibility
    // could return it in place of the box or the panel.
    HWND hidden = Make(WS_CHILD, panel, RECT{0, 0, 236, 238});
    // Row 26 + 28 + 10 is row 10 of the panel, within the box's rows 8 to 22. Column 60 is panel
    // column 58, inside the box, while column 54 is panel column 52, left of the box's edge at 55.
    // Column 1 misses the panel, and row 10 lies above every window made here.
    struct Case {
        POINT screen;
        HWND expected;
    } cases[] = {
        {{60, 26 + 28 + 10}, box}, {{54, 26 + 28 + 10}, panel}, {{1, 100}, main}, {{100, 10}, nullptr},
    };
    for (const Case& tap : cases) EXPECT_EQ(WindowFromPoint(tap.screen), tap.expected) << tap.screen.x << "," << tap.screen.y;
    (void)hidden;
}

// A resized window keeps what was drawn where it still fits and is white
// elsewhere, through any run of sizes: narrower, wider, shorter, taller, and
// back again, where rows that were cut off must not come back.
TEST_F(Painting, AResizedWindowKeepsWhatFitsAndIsWhiteElsewhere) {
    constexpr COLORREF White = RGB(255, 255, 255);
    struct Case {
        const char* name;
        std::vector<SIZE> sizes;  // the first is the window's size when drawn on
        bool contextHeld;         // a context of the window is open across the resizes
    } cases[] = {
        {"narrower and shorter", {{20, 10}, {12, 6}}, false},
        {"narrower and taller", {{20, 10}, {12, 14}}, false},
        {"wider and shorter", {{20, 10}, {24, 8}}, false},
        {"wider and taller", {{20, 10}, {30, 12}}, false},
        {"shorter, then as before", {{20, 10}, {20, 4}, {20, 10}}, false},
        {"narrower, then as before", {{20, 10}, {7, 10}, {20, 10}}, false},
        {"smaller, wider, taller", {{20, 10}, {5, 5}, {25, 6}, {9, 18}}, false},
        {"smaller while drawn on", {{20, 10}, {12, 6}, {20, 10}}, true},
    };
    // Gives each pixel of the 20 by 10 start size its own colour, so shifted rows or columns show
    // up. The fixed blue part of 100 keeps the pattern distinct from both White and Blue.
    auto pattern = [](int x, int y) { return RGB(x * 8, y * 8, 100); };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        // Neither the parent nor the child is visible and nothing is pumped, so no WM_PAINT can
        // overwrite the pattern written into the surface.
        HWND window = Make(WS_CHILD, Make(0, nullptr, RECT{0, 26, 240, 320}), RECT{0, 0, test.sizes[0].cx, test.sizes[0].cy});
        windows::Window* object = windows::FindWindowObject(window);
        ASSERT_NE(object, nullptr);
        // What each pixel should show: the pattern where it was kept, white elsewhere.
        std::vector<std::vector<COLORREF>> expected(size_t(test.sizes[0].cy), std::vector<COLORREF>(size_t(test.sizes[0].cx)));
        for (int y = 0; y < test.sizes[0].cy; ++y)
            for (int x = 0; x < test.sizes[0].cx; ++x) {
                object->surface->Set(x, y, pattern(x, y));
                expected[size_t(y)][size_t(x)] = pattern(x, y);
            }
        HDC held = test.contextHeld ? GetDC(window) : nullptr;
        for (size_t step = 1; step < test.sizes.size(); ++step) {
            const SIZE size = test.sizes[step];
            // SWP_NOMOVE makes the two zero coordinates irrelevant, and SWP_NOREDRAW keeps the
            // resize from repainting what is being checked.
            SetWindowPos(window, nullptr, 0, 0, size.cx, size.cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOREDRAW);
            // Each step starts from white and copies only what the previous step still had. For
            // heights 10, 4, 10 the rows 4 to 9 are lost in the second size and stay white in the
            // third.
            std::vector<std::vector<COLORREF>> next(size_t(size.cy), std::vector<COLORREF>(size_t(size.cx), White));
            for (int y = 0; y < size.cy && y < int(expected.size()); ++y)
                for (int x = 0; x < size.cx && x < int(expected[size_t(y)].size()); ++x) next[size_t(y)][size_t(x)] = expected[size_t(y)][size_t(x)];
            expected = std::move(next);
            if (held) {
                // Drawing on the open context stays inside the pixels it draws on.
                RECT all{0, 0, 40, 40};
                // The 40 by 40 fill is larger than any size in the table, so it would run past the
                // surface if the context did not clip it.
                HBRUSH brush = CreateSolidBrush(Blue);
                FillRect(held, &all, brush);
                DeleteObject(brush);
            }
        }
        if (held) ReleaseDC(window, held);
        object = windows::FindWindowObject(window);
        const SIZE last = test.sizes.back();
        // The dimensions are asserted before the pixel loop, so that its indexes fit both the
        // surface and the expected table. The pixel count must match exactly, with no rows left
        // over from a larger size.
        ASSERT_EQ(object->surface->width, last.cx);
        ASSERT_EQ(object->surface->height, last.cy);
        ASSERT_EQ(object->surface->pixels.size(), size_t(last.cx) * size_t(last.cy));
        // Counts all wrong pixels but reports only the first five, so a broken resize does not
        // flood the output.
        int wrong = 0;
        for (int y = 0; y < last.cy; ++y)
            for (int x = 0; x < last.cx; ++x)
                // What the open context drew may or may not reach the window's pixels.
                if (object->surface->At(x, y) != expected[size_t(y)][size_t(x)] &&
                    !(test.contextHeld && object->surface->At(x, y) == Blue) && ++wrong <= 5)
                    ADD_FAILURE() << "pixel " << x << ", " << y << " is " << std::hex << object->surface->At(x, y)
                                  << " instead of " << expected[size_t(y)][size_t(x)];
        EXPECT_EQ(wrong, 0);
    }
}

}  // namespace
}  // namespace ppc::testing
