// The STATIC control: a text, or an icon (SS_ICON), on the dialog's ground.
#include "controls/control_drawing.h"
#include "controls/controls.h"
#include "windows/classes.h"
#include "windows/window.h"

namespace ppc::controls {

namespace {

// Window procedure of the control. The text lives in window->title and the icon handle in
// window->controlState; both are read again at each paint, so a change needs only a store and an
// invalidation.
LRESULT CALLBACK StaticProc(HWND handle, UINT message, WPARAM wParam, LPARAM lParam) {
    windows::Window* window = windows::FindWindowObject(handle);
    if (!window) return 0;
    // The low five bits hold one type value, not separate flags, so they are compared as a whole.
    // SS_NOPREFIX lies above them and is tested on the full style.
    DWORD type = window->style & 0x1F;
    switch (message) {
        case STM_SETIMAGE: {
            // Read before the new handle replaces it, since the caller gets the old one back. The
            // control never destroys an icon: the empty deleter leaves ownership with the caller.
            auto previous = reinterpret_cast<LRESULT>(window->controlState.get());
            auto icon = reinterpret_cast<HICON>(lParam);
            // The control shows the picture at its own size, as an icon control does.
            window->controlState = std::shared_ptr<void>(icon, [](void*) {});
            // A null icon clears the picture but leaves the size alone. Other types store the
            // handle without resizing or drawing it.
            if (icon && type == SS_ICON) {
                SIZE size = gdi::IconSize(icon);
                SetWindowPos(handle, nullptr, 0, 0, size.cx, size.cy, SWP_NOMOVE | SWP_NOZORDER);
            }
            InvalidateRect(handle, nullptr, TRUE);
            return previous;
        }
        case STM_GETIMAGE:
            return reinterpret_cast<LRESULT>(window->controlState.get());
        case WM_SETTEXT: {
            // The default procedure stores the new text first; the repaint then draws it.
            LRESULT result = DefWindowProc(handle, message, wParam, lParam);
            InvalidateRect(handle, nullptr, TRUE);
            return result;
        }
        case WM_PAINT: {
            PAINTSTRUCT paint;
            HDC context = BeginPaint(handle, &paint);
            RECT client{0, 0, window->Width(), window->Height()};
            FillSolid(context, client, GetSysColor(COLOR_STATIC));
            if (type == SS_ICON) {
                if (auto icon = static_cast<HICON>(window->controlState.get())) DrawIcon(context, 0, 0, icon);
            } else {
                HGDIOBJ previousFont = SelectObject(context, ControlFont(handle));
                SetBkMode(context, TRANSPARENT);
                SetTextColor(context, GetSysColor(COLOR_STATICTEXT));
                UINT format = DT_WORDBREAK | DT_EXPANDTABS;
                if (type == SS_CENTER) format |= DT_CENTER;
                if (type == SS_RIGHT) format |= DT_RIGHT;
                // Replaces the flags instead of adding to them, because single-line text must not
                // carry DT_WORDBREAK.
                if (type == SS_LEFTNOWORDWRAP) format = DT_SINGLELINE | DT_EXPANDTABS;
                if (window->style & SS_NOPREFIX) format |= DT_NOPREFIX;
                DrawText(context, window->title.c_str(), -1, &client, format);
                SelectObject(context, previousFont);
            }
            EndPaint(handle, &paint);
            return 0;
        }
        case WM_ERASEBKGND:
            // Claims the background as erased: WM_PAINT fills the whole client area itself, and a
            // separate erase would only flicker.
            return 1;
        default:
            return DefWindowProc(handle, message, wParam, lParam);
    }
}

}  // namespace

void RegisterStaticClass() { windows::RegisterSystemClass(u"STATIC", StaticProc); }

}  // namespace ppc::controls
