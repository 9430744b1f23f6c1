// Rectangles, system metrics and colours, key state.
#include <algorithm>

#include "kernel/diagnostics.h"
#include "kernel/trace.h"
#include "windows/device_state.h"
#include "windows/thread_queue.h"

using namespace ppc::windows;

// The edges are stored as given, so an inverted rectangle stays inverted and counts as empty in
// IsRectEmpty.
BOOL SetRect(LPRECT rectangle, int left, int top, int right, int bottom) {
    if (!rectangle) return FALSE;
    *rectangle = RECT{left, top, right, bottom};
    return TRUE;
}
BOOL SetRectEmpty(LPRECT rectangle) { return SetRect(rectangle, 0, 0, 0, 0); }
BOOL CopyRect(LPRECT destination, const RECT* source) {
    if (!destination || !source) return FALSE;
    *destination = *source;
    return TRUE;
}
// A null pointer counts as empty, so callers may pass one without a check of their own.
BOOL IsRectEmpty(const RECT* rectangle) {
    return !rectangle || rectangle->right <= rectangle->left || rectangle->bottom <= rectangle->top;
}
// The right and bottom edges are outside: {0,0,10,10} holds (9,9) but not (10,9), so a point on
// the edge between two neighbours belongs to one of them.
BOOL PtInRect(const RECT* rectangle, POINT point) {
    return rectangle && point.x >= rectangle->left && point.x < rectangle->right && point.y >= rectangle->top &&
           point.y < rectangle->bottom;
}
BOOL OffsetRect(LPRECT rectangle, int dx, int dy) {
    if (!rectangle) return FALSE;
    rectangle->left += dx;
    rectangle->right += dx;
    rectangle->top += dy;
    rectangle->bottom += dy;
    return TRUE;
}
// Both sides move, so the width grows by twice `dx`. Negative values shrink and can invert:
// {0,0,10,10} with -6 gives {6,6,4,4}, which is empty.
BOOL InflateRect(LPRECT rectangle, int dx, int dy) {
    if (!rectangle) return FALSE;
    rectangle->left -= dx;
    rectangle->right += dx;
    rectangle->top -= dy;
    rectangle->bottom += dy;
    return TRUE;
}
BOOL IntersectRect(LPRECT destination, const RECT* first, const RECT* second) {
    if (!destination || !first || !second) return FALSE;
    // Built in a local first, so `destination` may be one of the two sources.
    RECT result{std::max(first->left, second->left), std::max(first->top, second->top),
                std::min(first->right, second->right), std::min(first->bottom, second->bottom)};
    // Rectangles that only touch do not intersect: {0,0,10,10} and {10,0,20,10} meet at left 10,
    // right 10, so the result is zeros and FALSE.
    if (IsRectEmpty(&result)) {
        SetRectEmpty(destination);
        return FALSE;
    }
    *destination = result;
    return TRUE;
}
BOOL UnionRect(LPRECT destination, const RECT* first, const RECT* second) {
    if (!destination || !first || !second) return FALSE;
    // An empty rectangle does not stretch the union, wherever it lies. When both are empty, `&&
    // FALSE` lets SetRectEmpty clear the destination and still returns FALSE.
    if (IsRectEmpty(first)) return IsRectEmpty(second) ? SetRectEmpty(destination) && FALSE : CopyRect(destination, second);
    if (IsRectEmpty(second)) return CopyRect(destination, first);
    *destination = RECT{std::min(first->left, second->left), std::min(first->top, second->top),
                        std::max(first->right, second->right), std::max(first->bottom, second->bottom)};
    return TRUE;
}
// Compares edges, not areas, so two empty rectangles with different edges are unequal. Two null
// pointers are not equal either.
BOOL EqualRect(const RECT* first, const RECT* second) {
    return first && second && first->left == second->left && first->top == second->top &&
           first->right == second->right && first->bottom == second->bottom;
}

int GetSystemMetrics(int index) {
    switch (index) {
        case SM_CXSCREEN: return 240;
        case SM_CYSCREEN: return 320;
        case SM_CXVSCROLL: return 13;
        // The same height as NavigationBarHeight in screen_layout.h; the two have to change
        // together.
        case SM_CYCAPTION: return 26;
        case SM_CXBORDER:
        case SM_CYBORDER: return 1;
        case SM_CXICON:
        case SM_CYICON: return 32;
        case SM_CXSMICON:
        case SM_CYSMICON: return 16;
        default:
            // An index without a value is reported, so that a program relying on it shows up in
            // the diagnostics.
            ppc::kernel::NotImplemented("GetSystemMetrics", std::to_string(index));
            return 0;
    }
}

DWORD GetSysColor(int index) {
    switch (index) {
        case COLOR_WINDOW: return RGB(255, 255, 255);
        case COLOR_WINDOWTEXT: return RGB(0, 0, 0);
        case COLOR_BTNFACE: return RGB(212, 208, 200);
        case COLOR_BTNTEXT: return RGB(0, 0, 0);
        case COLOR_HIGHLIGHT: return RGB(0, 0, 156);
        case COLOR_HIGHLIGHTTEXT: return RGB(255, 255, 255);
        case COLOR_STATIC: return RGB(255, 255, 255);
        case COLOR_STATICTEXT: return RGB(0, 0, 0);
        // Other indexes give black without a report, and GetSysColorBrush then makes a black brush
        // for them.
        default: return RGB(0, 0, 0);
    }
}

HBRUSH GetSysColorBrush(int index) {
    // One brush per colour for the life of the process, as the system's are.
    static HBRUSH brushes[32] = {};
    // Keeps the index inside the table; callers get null for anything beyond it.
    if (index < 0 || index >= 32) return nullptr;
    // Made on first use and then shared, so a caller must not delete it: the table would go on
    // handing out the dead handle.
    if (!brushes[index]) brushes[index] = CreateSolidBrush(GetSysColor(index));
    return brushes[index];
}

SHORT GetKeyState(int virtualKey) {
    const DeviceState& device = Device();
    // Only Control and Shift are tracked; every other key reads as up.
    bool down = (virtualKey == VK_CONTROL && device.control) || (virtualKey == VK_SHIFT && device.shift);
    // The top bit makes the result negative, so callers can test either `< 0` or `& 0x8000`. The
    // low toggle bit stays clear.
    return down ? SHORT(0x8000) : 0;
}

// There is one record of held keys, so both calls give the same answer.
SHORT GetAsyncKeyState(int virtualKey) { return GetKeyState(virtualKey); }

BOOL MessageBeep(UINT) {
    // The device has no speaker here; the beep is traced instead.
    ppc::kernel::Trace("beep");
    return TRUE;
}
