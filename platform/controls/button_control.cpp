// The BUTTON control: push buttons, check boxes, radio buttons, group boxes.
#include "controls/control_drawing.h"
#include "controls/controls.h"
#include "windows/classes.h"
#include "windows/device_state.h"
#include "windows/thread_queue.h"
#include "windows/window.h"

namespace ppc::controls {

namespace {

struct ButtonState {
    UINT check = BST_UNCHECKED;
    bool pressed = false;
};

// Creates the state on first use, so no message has to come first. The cast is unchecked: it
// relies on controlState of the window holding a ButtonState.
ButtonState& StateOf(windows::Window& window) {
    if (!window.controlState) window.controlState = std::make_shared<ButtonState>();
    return *static_cast<ButtonState*>(window.controlState.get());
}

// The type is a number in the low style bits, not a set of flags, so it must be masked out and
// compared whole.
DWORD TypeOf(const windows::Window& window) { return window.style & BS_TYPEMASK; }

bool IsCheckBox(DWORD type) {
    return type == BS_CHECKBOX || type == BS_AUTOCHECKBOX || type == BS_3STATE || type == BS_AUTO3STATE;
}
bool IsRadio(DWORD type) { return type == BS_RADIOBUTTON || type == BS_AUTORADIOBUTTON; }

// Each branch fills the whole client area before it draws, which is why ButtonProc can decline
// background erasing.
void Paint(HWND handle, windows::Window& window) {
    PAINTSTRUCT paint;
    HDC context = BeginPaint(handle, &paint);
    ButtonState& state = StateOf(window);
    DWORD type = TypeOf(window);
    RECT client{0, 0, window.Width(), window.Height()};
    const COLORREF black = RGB(0, 0, 0), white = RGB(255, 255, 255);
    HGDIOBJ previousFont = SelectObject(context, ControlFont(handle));
    SetBkMode(context, TRANSPARENT);
    SetTextColor(context, (window.style & WS_DISABLED) ? RGB(128, 128, 128) : black);
    if (IsCheckBox(type) || IsRadio(type)) {
        FillSolid(context, client, white);
        int box = 13;
        // Centres the 13-pixel box vertically: a control 21 pixels high gives top = (21 - 13) / 2
        // = 4.
        int top = (client.bottom - box) / 2;
        RECT mark{0, top, box, top + box};
        FrameSolid(context, mark, black);
        if (state.check == BST_CHECKED) {
            // A tick for check boxes, a dot for radio buttons.
            if (IsRadio(type)) {
                FillSolid(context, RECT{4, top + 4, 9, top + 9}, black);
            } else {
                // Seven strokes, one pixel wide and two high. From the box's top, y runs 6, 7 and
                // then 9, 8, 7, 6, 5: a short way down and a longer way up.
                for (int step = 0; step < 7; ++step) {
                    int x = 3 + step;
                    int y = step < 2 ? top + 6 + step : top + 9 - (step - 2);
                    FillSolid(context, RECT{x, y - 1, x + 1, y + 1}, black);
                }
            }
        }
        RECT text{box + 4, 0, client.right, client.bottom};
        DrawText(context, window.title.c_str(), -1, &text, DT_SINGLELINE | DT_VCENTER | DT_LEFT);
    } else if (type == BS_GROUPBOX) {
        FillSolid(context, client, white);
        // The frame starts 6 pixels down so that its top edge runs behind the 14-pixel caption
        // line.
        FrameSolid(context, RECT{0, 6, client.right, client.bottom}, black);
        RECT text{6, 0, client.right - 6, 14};
        // The opaque background blanks out the frame where the caption crosses it.
        SetBkMode(context, OPAQUE);
        SetBkColor(context, white);
        DrawText(context, window.title.c_str(), -1, &text, DT_SINGLELINE | DT_LEFT);
    } else {
        FillSolid(context, client, state.pressed ? black : white);
        FrameSolid(context, client, black);
        if (type == BS_DEFPUSHBUTTON) FrameSolid(context, RECT{1, 1, client.right - 1, client.bottom - 1}, black);
        if (state.pressed) SetTextColor(context, white);
        DrawText(context, window.title.c_str(), -1, &client, DT_SINGLELINE | DT_VCENTER | DT_CENTER);
    }
    // The font may belong to someone else, so it is taken out of the context before painting ends.
    SelectObject(context, previousFont);
    EndPaint(handle, &paint);
}

void UncheckGroupSiblings(windows::Window& window) {
    windows::Window* parent = windows::FindWindowObject(window.parent);
    if (!parent) return;
    for (HWND sibling : parent->children) {
        windows::Window* other = windows::FindWindowObject(sibling);
        if (other && other != &window && TypeOf(*other) == BS_AUTORADIOBUTTON && StateOf(*other).check) {
            StateOf(*other).check = BST_UNCHECKED;
            InvalidateRect(sibling, nullptr, TRUE);
        }
    }
}

// The automatic types handled here change their own check; the other types only report the click
// and leave the check to the parent. State and repaint come before the notification, so a parent
// that sends BM_GETCHECK from its handler reads the new value.
void Click(HWND handle) {
    windows::Window* window = windows::FindWindowObject(handle);
    if (!window) return;
    ButtonState& state = StateOf(*window);
    DWORD type = TypeOf(*window);
    if (type == BS_AUTOCHECKBOX) state.check = state.check == BST_CHECKED ? BST_UNCHECKED : BST_CHECKED;
    if (type == BS_AUTORADIOBUTTON) {
        UncheckGroupSiblings(*window);
        state.check = BST_CHECKED;
    }
    InvalidateRect(handle, nullptr, TRUE);
    // The parent's handler may destroy this button. What the message needs is read beforehand, and
    // nothing touches the window after the send.
    HWND parent = window->parent;
    WORD id = WORD(window->id);
    SendMessage(parent, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(handle));
}

LRESULT CALLBACK ButtonProc(HWND handle, UINT message, WPARAM wParam, LPARAM lParam) {
    windows::Window* window = windows::FindWindowObject(handle);
    if (!window) return 0;
    ButtonState& state = StateOf(*window);
    switch (message) {
        case WM_PAINT:
            Paint(handle, *window);
            return 0;
        case WM_ERASEBKGND:
            return 1;
        case WM_LBUTTONDOWN:
            if (TypeOf(*window) == BS_GROUPBOX) return 0;
            state.pressed = true;
            // With the capture, the release arrives here even when the pointer has left the
            // button.
            SetCapture(handle);
            InvalidateRect(handle, nullptr, TRUE);
            return 0;
        case WM_LBUTTONUP: {
            // A release without a press that began on this button is no click.
            if (!state.pressed) return 0;
            // Cleared before Click, so that the button no longer counts as pressed while the
            // parent handles the notification.
            state.pressed = false;
            ReleaseCapture();
            InvalidateRect(handle, nullptr, TRUE);
            // Under capture the position can be negative. The cast to short keeps the sign: 0xFFFE
            // becomes -2, which lies outside, so the press is dropped without a click.
            int x = short(LOWORD(lParam)), y = short(HIWORD(lParam));
            if (x >= 0 && y >= 0 && x < window->Width() && y < window->Height()) Click(handle);
            return 0;
        }
        case WM_KEYDOWN:
            if (wParam == VK_SPACE) Click(handle);
            return 0;
        case BM_CLICK:
            Click(handle);
            return 0;
        case BM_SETCHECK:
            // A value other than BST_CHECKED or 2 is stored as BST_UNCHECKED. No notification is
            // sent, unlike on a click.
            state.check = UINT(wParam) == BST_CHECKED ? BST_CHECKED : UINT(wParam) == 2 ? 2u : BST_UNCHECKED;
            InvalidateRect(handle, nullptr, TRUE);
            return 0;
        case BM_GETCHECK:
            return state.check;
        case BM_GETSTATE:
            // The pressed bit lies above the check values: a checked button held down gives 1 | 4
            // = 5.
            return state.check | (state.pressed ? 0x0004 : 0);
        case WM_SETTEXT: {
            // The default handling stores the new title, so it must run before the repaint is
            // requested.
            LRESULT result = DefWindowProc(handle, message, wParam, lParam);
            InvalidateRect(handle, nullptr, TRUE);
            return result;
        }
        default:
            return DefWindowProc(handle, message, wParam, lParam);
    }
}

}  // namespace

void RegisterButtonClass() { windows::RegisterSystemClass(u"BUTTON", ButtonProc); }

}  // namespace ppc::controls
