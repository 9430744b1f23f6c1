// The data that a window carries: its slots, text and dialog items.
#include <algorithm>

#include "windows/instances.h"
#include "windows/device_state.h"
#include "windows/send_message.h"
#include "windows/thread_queue.h"
#include "windows/window.h"

using namespace ppc::windows;

// Looks for the index in three places in turn: the fixed slots, the dialog's slots, then the
// class's extra slots. A return of 0 may be a stored value, so the last error is what marks a
// failure.
LONG_PTR GetWindowLongPtr(HWND handle, int index) {
    Window* window = FindWindowObject(handle);
    if (!window) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    switch (index) {
        case GWL_WNDPROC: return reinterpret_cast<LONG_PTR>(window->procedure);
        case GWL_HINSTANCE: return reinterpret_cast<LONG_PTR>(window->instance);
        case GWL_ID: return LONG_PTR(window->id);
        // Going through LONG extends the sign: a style of 0x80000000 comes back as a negative
        // number, the same value that GetWindowLong gives.
        case GWL_STYLE: return LONG_PTR(LONG(window->style));
        case GWL_EXSTYLE: return LONG_PTR(LONG(window->exStyle));
        case GWL_USERDATA: return window->userData;
        default: break;
    }
    // Dialog slots come before the extra ones because their indices overlap: DWL_MSGRESULT is 0,
    // which is also the first extra slot of an ordinary window.
    if (window->dialog) {
        if (index == DWL_MSGRESULT) return window->dialog->messageResult;
        if (index == DWL_DLGPROC) return reinterpret_cast<LONG_PTR>(window->dialog->procedure);
        if (index == DWL_USER) return window->dialog->user;
    }
    // Indices are byte offsets in steps of 4, yet each step names a whole pointer-sized slot:
    // index 8 reads extra[2]. An index of 6, or one past the end, is refused.
    if (index >= 0 && index % 4 == 0 && size_t(index / 4) < window->extra.size()) return window->extra[size_t(index / 4)];
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
}

LONG_PTR SetWindowLongPtr(HWND handle, int index, LONG_PTR value) {
    Window* window = FindWindowObject(handle);
    if (!window) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    // Read through the getter before anything changes, so both functions must accept the same
    // indices in the same order. For an unknown index this call already sets the error.
    LONG_PTR previous = GetWindowLongPtr(handle, index);
    switch (index) {
        case GWL_WNDPROC: window->procedure = reinterpret_cast<WNDPROC>(value); return previous;
        case GWL_HINSTANCE: window->instance = reinterpret_cast<HINSTANCE>(value); return previous;
        case GWL_ID: window->id = UINT_PTR(value); return previous;
        // The style holds the visible flag, so a change can alter what the screen shows. No
        // message is sent and nothing is invalidated here.
        case GWL_STYLE: window->style = DWORD(value); MarkScreenDirty(); return previous;
        case GWL_EXSTYLE: window->exStyle = DWORD(value); return previous;
        case GWL_USERDATA: window->userData = value; return previous;
        default: break;
    }
    if (window->dialog) {
        if (index == DWL_MSGRESULT) { window->dialog->messageResult = value; return previous; }
        if (index == DWL_DLGPROC) { window->dialog->procedure = reinterpret_cast<DLGPROC>(value); return previous; }
        if (index == DWL_USER) { window->dialog->user = value; return previous; }
    }
    // The slots are not grown on demand: their number is fixed by the size of extra, and an index
    // beyond it falls through to the error.
    if (index >= 0 && index % 4 == 0 && size_t(index / 4) < window->extra.size()) {
        window->extra[size_t(index / 4)] = value;
        return previous;
    }
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
}

// A 32-bit slot cannot hold a host pointer: programs keep pointers with the
// ...Ptr forms, as 64-bit builds of the platform require.
LONG GetWindowLong(HWND handle, int index) { return LONG(GetWindowLongPtr(handle, index)); }
// The value is sign-extended on the way in, so -1 sets all the bits of a wider slot. The previous
// value is cut to its low 32 bits: 0x100000002 comes back as 2.
LONG SetWindowLong(HWND handle, int index, LONG value) { return LONG(SetWindowLongPtr(handle, index, value)); }

// Text is asked for by message rather than read from the title, so a window procedure that keeps
// its own text can answer.
int GetWindowTextLength(HWND handle) {
    if (!FindWindowObject(handle)) return 0;
    return int(Send(handle, WM_GETTEXTLENGTH, 0, 0));
}

int GetWindowText(HWND handle, LPWSTR buffer, int size) {
    if (!buffer || size <= 0) return 0;
    // Emptied before the handle is checked, so that a caller who ignores the result still reads a
    // terminated string.
    buffer[0] = 0;
    if (!FindWindowObject(handle)) return 0;
    return int(Send(handle, WM_GETTEXT, WPARAM(size), reinterpret_cast<LPARAM>(buffer)));
}

BOOL SetWindowText(HWND handle, LPCWSTR text) {
    if (!FindWindowObject(handle)) return FALSE;
    return Send(handle, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text)) ? TRUE : FALSE;
}

int GetDlgCtrlID(HWND handle) {
    Window* window = FindWindowObject(handle);
    // Only a child's id counts as a control id; a top-level window gives 0 whatever its id slot
    // holds.
    return window && window->IsChild() ? int(window->id) : 0;
}

HWND GetDlgItem(HWND dialog, int id) {
    Window* window = FindWindowObject(dialog);
    if (!window) return nullptr;
    for (HWND child : window->children) {
        Window* control = FindWindowObject(child);
        // Only the low 16 bits are compared, so an id of -1 finds a control stored as 0xFFFF.
        // Direct children are searched back to front, and with duplicate ids the rearmost wins.
        if (control && LOWORD(control->id) == WORD(id)) return child;
    }
    return nullptr;
}

UINT GetDlgItemText(HWND dialog, int id, LPWSTR buffer, int size) {
    HWND item = GetDlgItem(dialog, id);
    if (!item) {
        // A missing item leaves an empty string, as GetWindowText does for a missing window.
        if (buffer && size > 0) buffer[0] = 0;
        return 0;
    }
    return UINT(GetWindowText(item, buffer, size));
}

BOOL SetDlgItemText(HWND dialog, int id, LPCWSTR text) {
    HWND item = GetDlgItem(dialog, id);
    return item ? SetWindowText(item, text) : FALSE;
}

LRESULT SendDlgItemMessage(HWND dialog, int id, UINT message, WPARAM wParam, LPARAM lParam) {
    HWND item = GetDlgItem(dialog, id);
    // A missing item gives 0, which the caller cannot tell from a control that answered 0.
    return item ? SendMessage(item, message, wParam, lParam) : 0;
}

BOOL CheckDlgButton(HWND dialog, int id, UINT check) {
    HWND item = GetDlgItem(dialog, id);
    if (!item) return FALSE;
    // The answer is not looked at: TRUE means that the item exists, not that it took the check
    // state.
    SendMessage(item, BM_SETCHECK, check, 0);
    return TRUE;
}

UINT IsDlgButtonChecked(HWND dialog, int id) {
    HWND item = GetDlgItem(dialog, id);
    return item ? UINT(SendMessage(item, BM_GETCHECK, 0, 0)) : 0;
}
