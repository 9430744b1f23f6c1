// What a window does with a message that its procedure leaves to the system.
#include <algorithm>

#include "windows/upper_layers.h"
#include "windows/instances.h"
#include "windows/device_state.h"
#include "windows/send_message.h"
#include "windows/thread_queue.h"
#include "windows/window.h"

using namespace ppc::windows;

// Gives the standard answer to a message and works directly on the Window object, so title and
// font live there and not in the procedure. Closing, focus and painting go through the same public
// calls that programs use. A message without a case, or a handle without a window, yields 0.
LRESULT DefWindowProc(HWND handle, UINT message, WPARAM wParam, LPARAM lParam) {
    Window* window = FindWindowObject(handle);
    if (!window) return 0;
    switch (message) {
        case WM_PAINT: {
            PAINTSTRUCT paint;
            // Nothing is drawn by this procedure here, but the pair marks the area as painted;
            // otherwise WM_PAINT would keep coming.
            BeginPaint(handle, &paint);
            EndPaint(handle, &paint);
            return 0;
        }
        case WM_ERASEBKGND: {
            HBRUSH background = window->windowClass ? window->windowClass->background : nullptr;
            if (!background) return 0;
            RECT client = ClientRectangle(*window);
            FillRect(reinterpret_cast<HDC>(wParam), &client, background);
            return 1;
        }
        case WM_CLOSE:
            DestroyWindow(handle);
            return 0;
        case WM_ACTIVATE:
            if (LOWORD(wParam) != WA_INACTIVE) SetFocus(handle);
            return 0;
        case WM_SETTEXT: {
            auto text = reinterpret_cast<LPCWSTR>(lParam);
            window->title = text ? text : u"";
            if (!window->IsChild()) {
                TopLevelWindowsChanged();
                ActiveWindowChanged();
            }
            MarkScreenDirty();
            return TRUE;
        }
        case WM_GETTEXT: {
            auto buffer = reinterpret_cast<LPWSTR>(lParam);
            if (!buffer || wParam == 0) return 0;
            // wParam counts the terminating zero: a buffer of 5 takes "Cale" from "Calendar" and
            // the result is 4.
            size_t count = std::min(window->title.size(), size_t(wParam) - 1);
            std::copy_n(window->title.begin(), count, buffer);
            buffer[count] = 0;
            return LRESULT(count);
        }
        case WM_GETTEXTLENGTH:
            return LRESULT(window->title.size());
        case WM_SETFONT:
            window->font = reinterpret_cast<HFONT>(wParam);
            // The low word of lParam says whether to redraw at once; without it the new font shows
            // at the next paint.
            if (LOWORD(lParam)) InvalidateRect(handle, nullptr, TRUE);
            return 0;
        case WM_GETFONT:
            return reinterpret_cast<LRESULT>(window->font);
        default:
            return 0;
    }
}
