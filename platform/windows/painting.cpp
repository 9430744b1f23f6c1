// Invalid areas, WM_PAINT and the windows' drawing contexts.
#include <algorithm>
#include <iterator>
#include <vector>

#include "kernel/diagnostics.h"
#include "windows/device_state.h"
#include "windows/send_message.h"
#include "windows/thread_queue.h"
#include "windows/window.h"
#include "windows/painting.h"

using namespace ppc::windows;

namespace ppc::windows {

namespace {
// Contexts handed out for windows, so that ReleaseDC and EndPaint find them.
// A few at a time, each released soon after it was made (a paint's, many
// times a second): a short list, searched from the newest.
std::vector<HDC>& WindowContexts() {
    // Allocated once and never freed, so the list outlasts static destructors at exit.
    static auto* contexts = new std::vector<HDC>;
    return *contexts;
}

std::vector<HDC>::iterator FindWindowContext(HDC context) {
    std::vector<HDC>& contexts = WindowContexts();
    // A reverse iterator's base() is one past its element: a match at index 2 has base 3, and
    // stepping back gives 2, which erase can use.
    auto found = std::find(contexts.rbegin(), contexts.rend(), context);
    return found == contexts.rend() ? contexts.end() : std::prev(found.base());
}

HDC ContextFor(Window& window, std::vector<RECT> clip) {
    HDC context = gdi::CreateSurfaceContext(window.surface, POINT{0, 0}, std::move(clip));
    if (context) WindowContexts().push_back(context);
    return context;
}

// False for a context that no window handed out.
bool ReleaseContext(HDC context) {
    // Looking the context up first makes a second release return false instead of destroying it
    // twice.
    auto found = FindWindowContext(context);
    if (found == WindowContexts().end()) return false;
    WindowContexts().erase(found);
    gdi::DestroySurfaceContext(context);
    MarkScreenDirty();
    return true;
}
}  // namespace

// Replaces whatever was invalid with the one client rectangle. Passing false for `erase` leaves an
// earlier erase request standing.
void InvalidateWhole(Window& window, bool erase) {
    window.invalid.Clear();
    window.invalid.Add(ClientRectangle(window));
    if (erase) window.eraseNeeded = true;
}

}  // namespace ppc::windows

HDC GetDC(HWND handle) {
    Window* window = FindWindowObject(handle);
    if (!window) {
        // An unknown handle fails quietly; only a null one, meaning the whole screen, is reported
        // as not implemented.
        if (handle) return nullptr;
        ppc::kernel::NotImplemented("GetDC", "the whole screen");
        return nullptr;
    }
    // The empty list means no clipping, which is why BeginPaint passes an empty rectangle when
    // nothing is to be drawn.
    return ContextFor(*window, {});
}

HDC GetWindowDC(HWND handle) { return GetDC(handle); }

// The context alone decides: the handle is not checked, and 0 means the context is not in the list
// of those handed out.
int ReleaseDC(HWND handle, HDC context) { return ReleaseContext(context) ? 1 : 0; }

HDC BeginPaint(HWND handle, LPPAINTSTRUCT paint) {
    Window* window = FindWindowObject(handle);
    if (!window || !paint) return nullptr;
    // The invalid area within the client, cut straight into the context's
    // clip; the window keeps its region's room for the next invalid area.
    const RECT client = ClientRectangle(*window);
    std::vector<RECT> clip;
    // Room for at least one entry also covers the empty rectangle added below when nothing is
    // invalid.
    clip.reserve(std::max<size_t>(window->invalid.Rectangles().size(), 1));
    for (const RECT& rectangle : window->invalid.Rectangles()) {
        const RECT piece = RectIntersection(rectangle, client);
        if (!RectEmpty(piece)) clip.push_back(piece);
    }
    // The flag is saved and both marks cleared before WM_ERASEBKGND is sent, so whatever the
    // handler invalidates stays for the next paint. Until the area is cleared, the message loop
    // keeps finding this window to paint.
    bool erase = window->eraseNeeded;
    window->invalid.Clear();
    window->eraseNeeded = false;
    *paint = PAINTSTRUCT{};
    paint->rcPaint = RECT{0, 0, 0, 0};
    if (!clip.empty()) {
        // rcPaint becomes the box around all pieces: (0,0,10,10) and (20,5,30,40) give
        // (0,0,30,40), while the clip keeps the two apart.
        paint->rcPaint = clip.front();
        for (const RECT& piece : clip) {
            paint->rcPaint.left = std::min(paint->rcPaint.left, piece.left);
            paint->rcPaint.top = std::min(paint->rcPaint.top, piece.top);
            paint->rcPaint.right = std::max(paint->rcPaint.right, piece.right);
            paint->rcPaint.bottom = std::max(paint->rcPaint.bottom, piece.bottom);
        }
    }
    // An empty update area still gets a context, which draws nothing.
    if (clip.empty()) clip.push_back(RECT{0, 0, 0, 0});
    paint->hdc = ContextFor(*window, std::move(clip));
    paint->fErase = FALSE;
    // A nonzero answer means the handler erased the background; zero leaves fErase TRUE for the
    // painter to do it. `window` is not used after this call, since the handler may destroy it.
    if (erase) paint->fErase = Send(handle, WM_ERASEBKGND, reinterpret_cast<WPARAM>(paint->hdc), 0) ? FALSE : TRUE;
    return paint->hdc;
}

BOOL EndPaint(HWND handle, const PAINTSTRUCT* paint) {
    if (!paint) return FALSE;
    // The window may have been destroyed while painting; its context is released all the same.
    if (Window* window = FindWindowObject(handle)) window->painted = true;
    ReleaseContext(paint->hdc);
    return TRUE;
}

BOOL InvalidateRect(HWND handle, const RECT* rectangle, BOOL erase) {
    if (!handle) {
        // Each top-level window takes the same rectangle in its own client coordinates.
        for (HWND topLevel : TopLevelWindows()) InvalidateRect(topLevel, rectangle, erase);
        return TRUE;
    }
    Window* window = FindWindowObject(handle);
    if (!window) return FALSE;
    RECT area = rectangle ? *rectangle : ClientRectangle(*window);
    // In a 240 by 320 client, (200,300,260,400) is cut to (200,300,240,320).
    area = RectIntersection(area, ClientRectangle(*window));
    window->invalid.Add(area);
    if (erase) window->eraseNeeded = true;
    return TRUE;
}

BOOL ValidateRect(HWND handle, const RECT* rectangle) {
    Window* window = FindWindowObject(handle);
    if (!window) return FALSE;
    if (rectangle)
        window->invalid.Subtract(*rectangle);
    else
        window->invalid.Clear();
    // A pending erase lasts as long as some area is still invalid, so validating only part of it
    // keeps the request.
    if (window->invalid.Empty()) window->eraseNeeded = false;
    return TRUE;
}

BOOL UpdateWindow(HWND handle) {
    Window* window = FindWindowObject(handle);
    if (!window) return FALSE;
    // Sends WM_PAINT straight to the window procedure, ahead of posted messages and input, and
    // only if something is invalid. The handler may destroy the window, so `window` is not touched
    // afterwards.
    if (!window->invalid.Empty() && IsReallyVisible(*window)) Send(handle, WM_PAINT, 0, 0);
    return TRUE;
}

BOOL GetUpdateRect(HWND handle, LPRECT rectangle, BOOL erase) {
    Window* window = FindWindowObject(handle);
    if (!window) return FALSE;
    // Only reads the area: unlike BeginPaint it validates nothing, so the window still waits for
    // its WM_PAINT.
    RECT bounds = window->invalid.Bounds();
    if (rectangle) *rectangle = bounds;
    return window->invalid.Empty() ? FALSE : TRUE;
}
