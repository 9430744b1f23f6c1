// Window rectangles, coordinates and relations.
#include <algorithm>

#include "windows/input.h"
#include "windows/instances.h"
#include "windows/device_state.h"
#include "windows/send_message.h"
#include "windows/thread_queue.h"
#include "windows/window.h"
#include "windows/painting.h"

using namespace ppc::windows;

// The size comes from the window and the position from ScreenOrigin, and right and bottom lie one
// past the last pixel. An origin of (10, 20) with a 100 by 50 window gives (10, 20, 110, 70).
BOOL GetWindowRect(HWND handle, LPRECT rectangle) {
    Window* window = FindWindowObject(handle);
    if (!window || !rectangle) return FALSE;
    POINT origin = ScreenOrigin(*window);
    *rectangle = RECT{origin.x, origin.y, origin.x + window->Width(), origin.y + window->Height()};
    return TRUE;
}

BOOL GetClientRect(HWND handle, LPRECT rectangle) {
    Window* window = FindWindowObject(handle);
    if (!window || !rectangle) return FALSE;
    *rectangle = ClientRectangle(*window);
    return TRUE;
}

// The new rectangle is stored first, then the surface, order and visibility follow, and the
// messages go out last, so a WM_SIZE or WM_MOVE handler already sees the new geometry. HWND_TOP is
// the one `after` value acted on.
BOOL SetWindowPos(HWND handle, HWND after, int x, int y, int width, int height, UINT flags) {
    Window* window = FindWindowObject(handle);
    if (!window) return FALSE;
    RECT old = window->rectangle;
    RECT next = old;
    // A move keeps the old size. (10, 10, 110, 60) moved to (30, 40) becomes (30, 40, 130, 90).
    if (!(flags & SWP_NOMOVE)) {
        next.left = x;
        next.top = y;
        next.right = x + (old.right - old.left);
        next.bottom = y + (old.bottom - old.top);
    }
    // This must follow the move, because the size is measured from the new left and top. Negative
    // sizes count as zero, so a width of -5 puts right on left.
    if (!(flags & SWP_NOSIZE)) {
        next.right = next.left + std::max(width, 0);
        next.bottom = next.top + std::max(height, 0);
    }
    window->rectangle = next;
    // Both flags compare the results rather than the request, so a call that changes nothing sends
    // neither message.
    bool moved = next.left != old.left || next.top != old.top;
    bool sized = (next.right - next.left) != (old.right - old.left) || (next.bottom - next.top) != (old.bottom - old.top);
    if (sized) ResizeSurface(*window);
    if (!(flags & SWP_NOZORDER) && after == HWND_TOP) BringWindowToTop(handle);
    if (flags & SWP_SHOWWINDOW) ShowWindow(handle, SW_SHOWNA);
    if (flags & SWP_HIDEWINDOW) ShowWindow(handle, SW_HIDE);
    // The calls above may have ended the window's life, so the old pointer is not used again. A
    // window that is gone by now still counts as success.
    window = FindWindowObject(handle);
    if (!window) return TRUE;
    if (sized) {
        bool redraw = window->windowClass && (window->windowClass->style & (CS_HREDRAW | CS_VREDRAW));
        if (redraw && !(flags & SWP_NOREDRAW)) InvalidateWhole(*window, true);
        Send(handle, WM_SIZE, 0, MAKELPARAM(window->Width(), window->Height()));
    }
    // The coordinates come from `next` and the target from the handle, so this holds up even if
    // the WM_SIZE handler destroyed the window: Send then just returns 0.
    if (moved) Send(handle, WM_MOVE, 0, MAKELPARAM(next.left, next.top));
    MarkScreenDirty();
    return TRUE;
}

BOOL MoveWindow(HWND handle, int x, int y, int width, int height, BOOL repaint) {
    // SWP_NOZORDER is needed here, since a null `after` equals HWND_TOP and would raise the
    // window.
    BOOL result = SetWindowPos(handle, nullptr, x, y, width, height, SWP_NOZORDER | SWP_NOACTIVATE | (repaint ? 0 : SWP_NOREDRAW));
    // This repaints the whole window even when neither size nor position changed, and looks it up
    // again because the handlers have run.
    if (repaint)
        if (Window* window = FindWindowObject(handle)) InvalidateWhole(*window, true);
    return result;
}

BOOL ClientToScreen(HWND handle, LPPOINT point) {
    Window* window = FindWindowObject(handle);
    if (!window || !point) return FALSE;
    POINT origin = ScreenOrigin(*window);
    point->x += origin.x;
    point->y += origin.y;
    return TRUE;
}

// The reverse of ClientToScreen. With the origin at (10, 50), the screen point (35, 80) becomes
// (25, 30).
BOOL ScreenToClient(HWND handle, LPPOINT point) {
    Window* window = FindWindowObject(handle);
    if (!window || !point) return FALSE;
    POINT origin = ScreenOrigin(*window);
    point->x -= origin.x;
    point->y -= origin.y;
    return TRUE;
}

// A child answers with its parent, a top-level window with its owner, which is null if it has
// none.
HWND GetParent(HWND handle) {
    Window* window = FindWindowObject(handle);
    if (!window) return nullptr;
    return window->IsChild() ? window->parent : window->owner;
}

HWND GetWindow(HWND handle, UINT relation) {
    Window* window = FindWindowObject(handle);
    if (!window) return nullptr;
    std::vector<HWND>* siblings = &TopLevelOrder();
    if (window->IsChild())
        if (Window* parent = FindWindowObject(window->parent)) siblings = &parent->children;
    // The platform lists windows front to back; ours are kept back to front.
    auto position = std::find(siblings->begin(), siblings->end(), handle);
    switch (relation) {
        case GW_HWNDFIRST: return siblings->empty() ? nullptr : siblings->back();
        case GW_HWNDLAST: return siblings->empty() ? nullptr : siblings->front();
        // With the list {A, B, C}, C is in front: the window after C is B, and A has none after
        // it. The checks keep the iterator from stepping outside the list.
        case GW_HWNDNEXT: return position == siblings->begin() || position == siblings->end() ? nullptr : *(position - 1);
        case GW_HWNDPREV: return position == siblings->end() || position + 1 == siblings->end() ? nullptr : *(position + 1);
        case GW_OWNER: return window->owner;
        case GW_CHILD: return window->children.empty() ? nullptr : window->children.back();
        default: return nullptr;
    }
}

HWND WindowFromPoint(POINT point) {
    return WindowAtScreenPoint(point);
}

// The point is in the window's own coordinates, as are its children's rectangles. Only direct
// children are tried, front to back and whether visible or not; a point inside the window that
// hits none of them returns the window itself.
HWND ChildWindowFromPoint(HWND handle, POINT point) {
    Window* window = FindWindowObject(handle);
    if (!window) return nullptr;
    if (point.x < 0 || point.y < 0 || point.x >= window->Width() || point.y >= window->Height()) return nullptr;
    for (auto child = window->children.rbegin(); child != window->children.rend(); ++child) {
        Window* candidate = FindWindowObject(*child);
        if (!candidate) continue;
        const RECT& area = candidate->rectangle;
        if (point.x >= area.left && point.x < area.right && point.y >= area.top && point.y < area.bottom) return *child;
    }
    return handle;
}

// Climbs from `handle` towards the top-level window and stops there, so owners are not followed. A
// window is not its own child.
BOOL IsChild(HWND parent, HWND handle) {
    Window* window = FindWindowObject(handle);
    while (window && window->IsChild()) {
        if (window->parent == parent) return TRUE;
        window = FindWindowObject(window->parent);
    }
    return FALSE;
}

HWND FindWindow(LPCWSTR className, LPCWSTR title) {
    // A null class name or title matches anything. Class names are compared without regard to
    // case, titles exactly.
    auto matches = [&](const Window& window) {
        if (className && !IS_INTRESOURCE(className) && _wcsicmp(window.windowClass->name.c_str(), className) != 0) return false;
        if (title && window.title != std::u16string_view(title)) return false;
        return true;
    };
    auto& order = TopLevelOrder();
    // Front to back, so the topmost match wins. Other programs are asked only when this one has no
    // match.
    for (auto handle = order.rbegin(); handle != order.rend(); ++handle) {
        Window* window = FindWindowObject(*handle);
        if (window && matches(*window)) return *handle;
    }
    return FindForeignWindow(className, title);
}
