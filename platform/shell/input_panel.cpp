// The soft input panel: an on-screen keyboard over the bottom of the
// screen, whose keys type into the window that has the focus.
#include <algorithm>
#include <vector>

#include "aygshell.h"
#include "controls/control_drawing.h"
#include "kernel/diagnostics.h"
#include "kernel/trace.h"
#include "shell/shell.h"
#include "shell/shell_state.h"
#include "windows/classes.h"
#include "windows/device_state.h"
#include "windows/thread_queue.h"
#include "windows/window.h"

namespace ppc::shell {

namespace {

struct Key {
    // In the panel's client coordinates, 240 wide and 80 high.
    RECT area;
    // Not owned: it must point to text that lasts as long as the layout does, a literal or a
    // static buffer.
    const char16_t* label;
    char16_t character;  // typed as a character, or 0 for the keys below
    int virtualKey;      // VK_BACK, VK_RETURN
};

std::vector<Key> BuildLayout() {
    std::vector<Key> keys;
    // Keys are 20 wide and 16 high, side by side from `left`: in the row that starts at 10, the s
    // has index 1 and covers 30 to 50.
    auto row = [&](int top, int left, const char16_t* characters) {
        for (int index = 0; characters[index]; ++index) {
            // Static because the keys keep only pointers. Each 7-bit code has its own slot, whose
            // second element stays zero and ends the string. Characters beyond ASCII would share
            // slots with others, so the rows must keep to ASCII.
            static char16_t labels[128][2];
            char16_t character = characters[index];
            labels[character & 0x7F][0] = character;
            keys.push_back(Key{RECT{left + index * 20, top, left + index * 20 + 20, top + 16}, labels[character & 0x7F],
                               character, 0});
        }
    };
    row(0, 0, u"1234567890");
    // Starts at 200, where the ten digits end. Likewise Enter starts at 190, after nine letters
    // from 10.
    keys.push_back(Key{RECT{200, 0, 240, 16}, u"Bksp", 0, VK_BACK});
    row(16, 0, u"qwertyuiop.,");
    row(32, 10, u"asdfghjkl");
    keys.push_back(Key{RECT{190, 32, 240, 48}, u"Enter", 0, VK_RETURN});
    row(48, 20, u"zxcvbnm@-/");
    keys.push_back(Key{RECT{40, 64, 200, 80}, u"space", u' ', 0});
    return keys;
}

// Built on first use and shared by painting and tapping, so that a key is hit where it is drawn.
const std::vector<Key>& Layout() {
    static const std::vector<Key> keys = BuildLayout();
    return keys;
}

// Puts the key's events at the end of the device's input queue instead of sending a message to a
// window. Character keys, space among them, queue only the character, with no key down or up.
void Press(const Key& key) {
    windows::DeviceState& device = windows::Device();
    using Event = display::InputEvent;
    if (key.character) {
        Event typed{Event::Kind::Character};
        typed.character = key.character;
        device.input.push_back(typed);
        return;
    }
    Event down{Event::Kind::KeyDown};
    down.virtualKey = key.virtualKey;
    Event typed{Event::Kind::Character};
    // Backspace and Enter also type a control character, queued between key down and key up, so a
    // window that handles either kind of message sees the key.
    typed.character = key.virtualKey == VK_BACK ? char16_t(0x08) : u'\r';
    Event up{Event::Kind::KeyUp};
    up.virtualKey = key.virtualKey;
    device.input.push_back(down);
    device.input.push_back(typed);
    device.input.push_back(up);
}

LRESULT CALLBACK InputPanelProc(HWND handle, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_PAINT: {
            PAINTSTRUCT paint;
            HDC context = BeginPaint(handle, &paint);
            controls::FillSolid(context, RECT{0, 0, 240, 80}, RGB(214, 219, 231));
            HFONT font = controls::CreateSystemFace(11);
            HGDIOBJ previous = SelectObject(context, font);
            SetBkMode(context, TRANSPARENT);
            SetTextColor(context, RGB(0, 0, 0));
            for (const Key& key : Layout()) {
                // The face is one pixel smaller on each side, which leaves a gap of two between
                // neighbours. Taps are tested against the whole area, so the gap still belongs to
                // a key.
                RECT face{key.area.left + 1, key.area.top + 1, key.area.right - 1, key.area.bottom - 1};
                controls::FillSolid(context, face, RGB(255, 255, 255));
                controls::FrameSolid(context, face, RGB(120, 130, 150));
                DrawText(context, key.label, -1, &face, DT_SINGLELINE | DT_VCENTER | DT_CENTER | DT_NOPREFIX);
            }
            // The font must be out of the context before it is deleted.
            SelectObject(context, previous);
            DeleteObject(font);
            EndPaint(handle, &paint);
            return 0;
        }
        case WM_LBUTTONDOWN: {
            // The casts to short keep the sign, so 0xFFFF is -1 and not 65535.
            POINT point{short(LOWORD(lParam)), short(HIWORD(lParam))};
            // PtInRect leaves out the right and bottom edges, so a tap at x = 20 in the second row
            // hits w and not q. A tap beside the shorter rows hits nothing.
            for (const Key& key : Layout())
                if (PtInRect(&key.area, point)) {
                    Press(key);
                    break;
                }
            return 0;
        }
        // Claims the background as erased, since WM_PAINT fills the whole panel itself.
        case WM_ERASEBKGND:
            return 1;
        default:
            return DefWindowProc(handle, message, wParam, lParam);
    }
}

}  // namespace

// Has to run before CreateInputPanel, which creates its window by this class name.
void RegisterInputPanelClass() { windows::RegisterSystemClass(u"SipWndClass", InputPanelProc); }

void CreateInputPanel() {
    // Looks the handle up instead of testing it for null, so a panel whose window is gone is made
    // again. The new window lacks WS_VISIBLE and stays hidden until SetInputPanel shows it.
    if (windows::FindWindowObject(State().inputPanel)) return;
    const RECT& area = InputPanelRectangle;
    State().inputPanel = CreateWindowEx(WS_EX_TOPMOST, u"SipWndClass", u"Input Panel", WS_POPUP, area.left, area.top,
                                        area.right - area.left, area.bottom - area.top, nullptr, nullptr, nullptr, nullptr);
}

bool InputPanelUp() { return State().inputPanelUp; }

void SetInputPanel(bool up) {
    // A panel lowered before it was ever raised needs no window yet: most
    // programs lower it as they start, and its backing store is 77 kB.
    if (up) CreateInputPanel();
    bool changed = State().inputPanelUp != up;
    State().inputPanelUp = up;
    if (HWND panel = State().inputPanel) {
        // SW_SHOWNA shows the panel without activating it, so the focus stays with the window
        // being typed into.
        ShowWindow(panel, up ? SW_SHOWNA : SW_HIDE);
        if (up) BringWindowToTop(panel);
    }
    // Only a real change is traced, though raising a panel that is already up still brings it to
    // the top.
    if (changed) kernel::Trace(up ? "sip on" : "sip off");
}

}  // namespace ppc::shell

BOOL SipShowIM(DWORD flags) {
    // Takes exactly one of the two flags; combinations and other values are reported and change
    // nothing.
    if (flags != SIPF_ON && flags != SIPF_OFF) {
        ppc::kernel::NotImplemented("SipShowIM", std::to_string(flags));
        return FALSE;
    }
    ppc::shell::SetInputPanel(flags == SIPF_ON);
    return TRUE;
}
