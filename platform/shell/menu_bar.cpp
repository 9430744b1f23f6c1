// The soft-key menu bar at the bottom of the screen, made from the program's
// menu bar data: its buttons with their labels, and the input panel button
// in the middle.
#include <algorithm>
#include <memory>
#include <vector>

#include "aygshell.h"
#include "controls/control_drawing.h"
#include "kernel/diagnostics.h"
#include "resources/module.h"
#include "shell/shell.h"
#include "shell/shell_state.h"
#include "windows/classes.h"
#include "windows/device_state.h"
#include "windows/window.h"

namespace ppc::shell {

namespace {

constexpr COLORREF BarColour = RGB(16, 50, 120);
constexpr COLORREF LabelColour = RGB(255, 255, 255);
constexpr RECT InputPanelButton{104, 3, 136, 23};

struct MenuBarButtonPlace {
    std::u16string label;
    WORD command = 0;
    BYTE style = 0;
    WORD popupIndex = 0;
    RECT area{};
};

struct MenuBarState {
    HWND owner = nullptr;
    HMENU menu = nullptr;
    std::vector<MenuBarButtonPlace> buttons;
    bool hidden = false;  // made with SHCMBF_HIDDEN: not shown even while its window is active
};

bool IsMenuBar(const windows::Window& window) {
    return window.windowClass && window.windowClass->system && window.windowClass->name == u"menu_worker";
}

MenuBarState* StateOf(HWND handle) {
    windows::Window* window = windows::FindWindowObject(handle);
    return window && IsMenuBar(*window) ? static_cast<MenuBarState*>(window->controlState.get()) : nullptr;
}

HFONT LabelFont() { return controls::CreateSystemFace(12, FW_BOLD); }

void DrawKeyboardGlyph(HDC context) {
    controls::FrameSolid(context, RECT{InputPanelButton.left + 6, 8, InputPanelButton.right - 6, 19}, LabelColour);
    for (int row = 0; row < 2; ++row)
        for (int key = 0; key < 5; ++key) {
            int x = InputPanelButton.left + 8 + key * 3 + (row ? 1 : 0);
            controls::FillSolid(context, RECT{x, 10 + row * 3, x + 2, 12 + row * 3}, LabelColour);
        }
    controls::FillSolid(context, RECT{InputPanelButton.left + 10, 16, InputPanelButton.right - 10, 17}, LabelColour);
}

// A button opens its pop-up menu or sends its command, but only while its
// window takes input: a window that a modal dialog disabled gets nothing.
void PressButton(HWND bar, const MenuBarState& state, const MenuBarButtonPlace& button, bool fromKey) {
    if (!IsWindowEnabled(state.owner)) return;
    if ((button.style & TBSTYLE_DROPDOWN) && state.menu) {
        RECT area;
        GetWindowRect(bar, &area);
        POINT anchor{area.left + button.area.left, area.top};
        OpenPopupMenu(state.menu, button.popupIndex, anchor, state.owner, fromKey);
    } else {
        PostMessage(state.owner, WM_COMMAND, MAKEWPARAM(button.command, 0), 0);
    }
}

// The bar's ground, its buttons' labels (none without a state) and the input
// panel button.
void PaintBar(HDC context, const MenuBarState* state) {
    controls::FillSolid(context, RECT{0, 0, 240, MenuBarHeight}, BarColour);
    if (state) {
        HFONT font = LabelFont();
        HGDIOBJ previous = SelectObject(context, font);
        SetBkMode(context, TRANSPARENT);
        SetTextColor(context, LabelColour);
        for (const MenuBarButtonPlace& button : state->buttons) {
            RECT area = button.area;
            DrawText(context, button.label.c_str(), -1, &area, DT_SINGLELINE | DT_VCENTER | DT_CENTER);
        }
        SelectObject(context, previous);
        DeleteObject(font);
    }
    DrawKeyboardGlyph(context);
}

// A tap on the input panel button raises or lowers the panel.
bool TapInputPanelButton(POINT point) {
    if (!PtInRect(&InputPanelButton, point)) return false;
    SipShowIM(InputPanelUp() ? SIPF_OFF : SIPF_ON);
    return true;
}

LRESULT CALLBACK MenuBarProc(HWND handle, UINT message, WPARAM wParam, LPARAM lParam) {
    MenuBarState* state = StateOf(handle);
    switch (message) {
        case WM_PAINT: {
            PAINTSTRUCT paint;
            HDC context = BeginPaint(handle, &paint);
            PaintBar(context, state);
            EndPaint(handle, &paint);
            return 0;
        }
        case WM_LBUTTONDOWN: {
            POINT point{short(LOWORD(lParam)), short(HIWORD(lParam))};
            if (TapInputPanelButton(point)) return 0;
            if (!state) return 0;
            for (const MenuBarButtonPlace& button : state->buttons)
                if (PtInRect(&button.area, point)) {
                    PressButton(handle, *state, button, false);
                    break;
                }
            return 0;
        }
        case WM_ERASEBKGND:
            return 1;
        default:
            return DefWindowProc(handle, message, wParam, lParam);
    }
}

// Buttons sit from the left, each as wide as its label.
void PlaceButtons(MenuBarState& state) {
    HDC context = CreateCompatibleDC(nullptr);
    HFONT font = LabelFont();
    HGDIOBJ previous = SelectObject(context, font);
    int x = 4;
    for (MenuBarButtonPlace& button : state.buttons) {
        SIZE extent{};
        GetTextExtentPoint32(context, button.label.c_str(), int(button.label.size()), &extent);
        int width = std::max<int>(extent.cx + 16, 40);
        button.area = RECT{x, 0, x + width, MenuBarHeight};
        x += width;
    }
    SelectObject(context, previous);
    DeleteObject(font);
    DeleteDC(context);
}

}  // namespace

void RegisterMenuBarClass() { windows::RegisterSystemClass(u"menu_worker", MenuBarProc); }

// Each window's bar stays hidden while another window is active, so that
// neither its labels nor its buttons are there for a window that is not.
void ShowActiveMenuBar() {
    HWND active = windows::Device().foreground;
    std::vector<HWND> bars;
    HWND own = nullptr;
    for (HWND handle : windows::TopLevelWindows()) {
        MenuBarState* state = StateOf(handle);
        if (!state) continue;
        bars.push_back(handle);
        if (active && windows::TopLevelOf(state->owner) == active) own = handle;
    }
    for (HWND bar : bars) ShowWindow(bar, bar == own && !StateOf(bar)->hidden ? SW_SHOWNA : SW_HIDE);
    // With no window active there is no bar at all; with another program's
    // in front, the bar is that program's.
    bool empty = active && !own && windows::FindWindowObject(active);
    if (State().emptyMenuBarShown != empty) windows::MarkScreenDirty();
    State().emptyMenuBarShown = empty;
}

void DrawEmptyMenuBar(gdi::Surface& screen) {
    if (!State().emptyMenuBarShown) return;
    HDC context = CreateCompatibleDC(nullptr);
    HBITMAP bitmap = CreateCompatibleBitmap(context, 240, MenuBarHeight);
    HGDIOBJ previous = SelectObject(context, bitmap);
    PaintBar(context, nullptr);
    auto pixels = gdi::BitmapSurface(bitmap);
    const int top = screen.height - MenuBarHeight;
    if (pixels)
        for (int y = 0; y < MenuBarHeight; ++y)
            std::copy_n(&pixels->pixels[size_t(y) * 240], 240, &screen.pixels[size_t(top + y) * screen.width]);
    SelectObject(context, previous);
    DeleteObject(bitmap);
    DeleteDC(context);
}

bool EmptyMenuBarShown() { return State().emptyMenuBarShown; }

bool TapEmptyMenuBar(int x, int y) {
    const int top = 320 - MenuBarHeight;
    if (!State().emptyMenuBarShown || y < top) return false;
    TapInputPanelButton(POINT{x, y - top});
    return true;
}

// The soft keys are the bar's buttons by place: the left key the first
// button, the right key the second.
bool TakeSoftKey(int virtualKey, bool press) {
    if (virtualKey != VK_TSOFT1 && virtualKey != VK_TSOFT2) return false;
    if (!press) return true;
    // As a tap outside it, a soft key closes an open menu and does nothing else.
    if (windows::FindWindowObject(State().openMenu)) {
        CloseOpenMenu();
        return true;
    }
    size_t place = virtualKey == VK_TSOFT1 ? 0 : 1;
    for (HWND handle : windows::TopLevelWindows()) {
        windows::Window* window = windows::FindWindowObject(handle);
        MenuBarState* state = StateOf(handle);
        if (!state || !window->IsVisibleFlag()) continue;
        if (place < state->buttons.size()) PressButton(handle, *state, state->buttons[place], true);
        break;
    }
    return true;
}

}  // namespace ppc::shell

using namespace ppc::shell;

BOOL SHCreateMenuBar(SHMENUBARINFO* info) {
    if (!info || info->cbSize < sizeof(DWORD) * 2) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    auto state = std::make_shared<MenuBarState>();
    state->owner = info->hwndParent;
    state->hidden = (info->dwFlags & SHCMBF_HIDDEN) != 0;
    if (info->dwFlags & SHCMBF_HMENU) {
        ppc::kernel::NotImplemented("SHCreateMenuBar", "SHCMBF_HMENU");
        return FALSE;
    }
    if (!(info->dwFlags & SHCMBF_EMPTYBAR)) {
        auto data = ppc::resources::Find(info->hInstRes, RT_RCDATA, MAKEINTRESOURCE(info->nToolBarId));
        auto bar = data ? ppc::resources::ParseMenuBar(*data) : std::nullopt;
        if (!bar) {
            ppc::kernel::Warn("menu bar " + std::to_string(info->nToolBarId) + " is missing or cannot be read");
            SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
            return FALSE;
        }
        state->menu = LoadMenu(info->hInstRes, MAKEINTRESOURCE(bar->menuId));
        for (const auto& button : bar->buttons) {
            MenuBarButtonPlace place;
            WCHAR label[64] = {};
            LoadString(info->hInstRes, button.labelString, label, 64);
            place.label = label;
            place.command = button.command;
            place.style = button.style;
            place.popupIndex = button.popupIndex;
            state->buttons.push_back(place);
        }
        PlaceButtons(*state);
    }
    DWORD style = WS_POPUP | ((info->dwFlags & SHCMBF_HIDDEN) ? 0 : WS_VISIBLE);
    HWND bar = CreateWindowEx(WS_EX_TOPMOST, u"menu_worker", u"", style, 0, 320 - MenuBarHeight, 240, MenuBarHeight,
                              info->hwndParent, nullptr, info->hInstRes, nullptr);
    ppc::windows::Window* window = ppc::windows::FindWindowObject(bar);
    if (!window) return FALSE;
    window->controlState = state;
    InvalidateRect(bar, nullptr, TRUE);
    ShowActiveMenuBar();
    info->hwndMB = bar;
    return TRUE;
}
