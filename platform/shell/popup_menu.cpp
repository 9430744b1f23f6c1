// A pop-up menu opened from a menu bar button: its items stacked above the
// bar; a tap on an item closes the menu and sends the item's command. While
// it is open it takes the keys: Up and Down move the highlight, Return
// chooses, Escape closes.
#include <algorithm>
#include <memory>

#include "controls/control_drawing.h"
#include "resources/module.h"
#include "shell/shell.h"
#include "shell/shell_state.h"
#include "windows/classes.h"
#include "windows/device_state.h"
#include "windows/window.h"

namespace ppc::shell {

namespace {

// Implements the open menu as a window of its own class, whose procedure paints rows, turns taps
// into row indices and handles keys. What it shows lives in a PopupState that OpenPopupMenu fills
// and attaches to the new window. Taps and Return both end in Choose, which closes the menu before
// posting the command to the owner. The shell state holds the handle of the open menu, and opening
// a menu first closes the one before it, so a single handle is enough.
constexpr int ItemHeight = 22;
constexpr UINT MenuSeparator = 0x800;
constexpr UINT MenuGrayed = 0x01;

struct PopupState {
    HWND owner = nullptr;
    std::vector<resources::MenuItem> items;
    int highlighted = -1;  // none
};

// Gives null for an unknown window and for a menu window whose state is not attached yet. Messages
// can arrive while CreateWindowEx still runs, so PopupProc must check the result.
PopupState* StateOf(HWND handle) {
    windows::Window* window = windows::FindWindowObject(handle);
    return window ? static_cast<PopupState*>(window->controlState.get()) : nullptr;
}

HFONT ItemFont() { return controls::CreateSystemFace(12); }

// Separators, grayed items and items that hold a popup of their own are refused. Taps and
// highlight movement share this test, so they agree on what can be chosen.
bool Choosable(const resources::MenuItem& item) {
    return !(item.flags & (MenuSeparator | MenuGrayed)) && item.popup.empty();
}

// The next item that can be chosen, `step` (1 or -1) from the highlighted
// one, round past either end; -1 when no item can be chosen.
int NextChoosable(const PopupState& state, int step) {
    int count = int(state.items.size());
    // With no highlight the search starts just outside the list: for 3 items, Down starts at -1
    // and reaches 0, and Up starts at 3 and reaches 2.
    int index = state.highlighted < 0 ? (step > 0 ? -1 : count) : state.highlighted;
    // The last try comes back to the highlighted item itself, so a sole choosable item keeps its
    // highlight. An empty list skips the loop and its division by count.
    for (int tried = 0; tried < count; ++tried) {
        // The remainder of a negative number is negative in C++, hence the added count: from 0
        // going up in 3 items, -1 % 3 is -1, plus 3 gives 2.
        index = ((index + step) % count + count) % count;
        if (Choosable(state.items[size_t(index)])) return index;
    }
    return -1;
}

// Closes the menu, then sends the item's command to the menu's window.
void Choose(const PopupState& state, size_t index) {
    if (index >= state.items.size() || !Choosable(state.items[index])) return;
    // Owner and id are copied out first, because the state belongs to the window that
    // CloseOpenMenu destroys.
    HWND owner = state.owner;
    UINT id = state.items[index].id;
    CloseOpenMenu();
    PostMessage(owner, WM_COMMAND, MAKEWPARAM(id, 0), 0);
}

LRESULT CALLBACK PopupProc(HWND handle, UINT message, WPARAM wParam, LPARAM lParam) {
    PopupState* state = StateOf(handle);
    switch (message) {
        case WM_PAINT: {
            windows::Window* window = windows::FindWindowObject(handle);
            PAINTSTRUCT paint;
            HDC context = BeginPaint(handle, &paint);
            RECT client{0, 0, window->Width(), window->Height()};
            controls::FillSolid(context, client, RGB(255, 255, 255));
            controls::FrameSolid(context, client, RGB(0, 0, 0));
            if (state) {
                HFONT font = ItemFont();
                HGDIOBJ previous = SelectObject(context, font);
                SetBkMode(context, TRANSPARENT);
                for (size_t index = 0; index < state->items.size(); ++index) {
                    const resources::MenuItem& item = state->items[index];
                    // Row 2 covers y 44 up to 66. The tap handler divides by the same ItemHeight,
                    // so the two must change together.
                    RECT area{8, int(index) * ItemHeight, client.right - 4, int(index + 1) * ItemHeight};
                    if (item.flags & MenuSeparator) {
                        controls::FillSolid(context, RECT{2, area.top + ItemHeight / 2, client.right - 2, area.top + ItemHeight / 2 + 1},
                                            RGB(128, 128, 128));
                        continue;
                    }
                    bool highlighted = int(index) == state->highlighted;
                    COLORREF text = (item.flags & MenuGrayed) ? RGB(128, 128, 128) : RGB(0, 0, 0);
                    if (highlighted) {
                        // The band stays inside the one-pixel frame drawn earlier; on the last row
                        // it ends just above the bottom line, thanks to the extra pixel in the
                        // window's height.
                        RECT band{1, area.top + 1, client.right - 1, area.bottom};
                        controls::FillSolid(context, band, GetSysColor(COLOR_HIGHLIGHT));
                        text = GetSysColor(COLOR_HIGHLIGHTTEXT);
                    }
                    SetTextColor(context, text);
                    DrawText(context, item.text.c_str(), -1, &area, DT_SINGLELINE | DT_VCENTER);
                }
                SelectObject(context, previous);
                DeleteObject(font);
            }
            EndPaint(handle, &paint);
            return 0;
        }
        case WM_LBUTTONUP: {
            if (!state) return 0;
            // The cast to short keeps the sign: 0xFFFF is -1, a point above the menu, and not
            // 65535.
            int y = short(HIWORD(lParam));
            // y 50 gives row 2. A negative y is mapped past the end, which Choose ignores; plain
            // division would turn -5 into row 0.
            size_t index = y < 0 ? state->items.size() : size_t(y / ItemHeight);
            Choose(*state, index);
            return 0;
        }
        case WM_KEYDOWN: {
            if (!state) return 0;
            switch (wParam) {
                case VK_UP:
                case VK_DOWN:
                    state->highlighted = NextChoosable(*state, wParam == VK_DOWN ? 1 : -1);
                    InvalidateRect(handle, nullptr, TRUE);
                    return 0;
                case VK_RETURN:
                    if (state->highlighted >= 0)
                        Choose(*state, size_t(state->highlighted));
                    else
                        CloseOpenMenu();
                    return 0;
                case VK_ESCAPE:
                    CloseOpenMenu();
                    return 0;
                default:
                    // Other keys mean nothing to a menu, and go no further.
                    return 0;
            }
        }
        case WM_ERASEBKGND:
            // WM_PAINT fills the whole client area itself, so the background counts as erased
            // already.
            return 1;
        default:
            return DefWindowProc(handle, message, wParam, lParam);
    }
}

}  // namespace

void RegisterPopupMenuClass() { windows::RegisterSystemClass(u"MenuPopup", PopupProc); }

void OpenPopupMenu(HMENU menu, int popupIndex, POINT anchor, HWND owner, bool highlightFirst) {
    CloseOpenMenu();
    const std::vector<resources::MenuItem>* items = resources::MenuItems(menu);
    if (!items || popupIndex < 0 || size_t(popupIndex) >= items->size()) return;
    auto state = std::make_shared<PopupState>();
    state->owner = owner;
    // The items are copied, so the open menu does not depend on the menu's own list afterwards.
    state->items = (*items)[size_t(popupIndex)].popup;
    if (state->items.empty()) return;
    if (highlightFirst) state->highlighted = NextChoosable(*state, 1);

    HDC context = CreateCompatibleDC(nullptr);
    HFONT font = ItemFont();
    HGDIOBJ previous = SelectObject(context, font);
    int width = 80;
    for (const resources::MenuItem& item : state->items) {
        SIZE extent{};
        GetTextExtentPoint32(context, item.text.c_str(), int(item.text.size()), &extent);
        // The widest text decides, with 24 pixels of margin and at least 80 in all: a text of 100
        // pixels gives 124.
        width = std::max<int>(width, extent.cx + 24);
    }
    SelectObject(context, previous);
    DeleteObject(font);
    DeleteDC(context);

    // The extra pixel holds the bottom frame line: 3 items give 67.
    int height = int(state->items.size()) * ItemHeight + 1;
    int x = std::clamp<int>(anchor.x, 0, 240 - width);
    HWND popup = CreateWindowEx(WS_EX_TOPMOST, u"MenuPopup", u"", WS_POPUP | WS_VISIBLE, x, anchor.y - height, width,
                                height, owner, nullptr, nullptr, nullptr);
    if (windows::Window* window = windows::FindWindowObject(popup)) {
        // The window is already visible here but had no items to paint, so it is invalidated once
        // the state is attached.
        window->controlState = state;
        InvalidateRect(popup, nullptr, TRUE);
    }
    State().openMenu = popup;
}

HWND MenuTakingKeys() {
    HWND menu = State().openMenu;
    // The stored handle is looked up again, so a menu window that was destroyed some other way no
    // longer takes keys.
    return windows::FindWindowObject(menu) ? menu : nullptr;
}

void CloseOpenMenu() {
    HWND menu = State().openMenu;
    // Cleared before the window is destroyed, so a nested call during destruction finds nothing
    // left to close.
    State().openMenu = nullptr;
    if (menu) DestroyWindow(menu);
}

}  // namespace ppc::shell
