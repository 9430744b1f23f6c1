// A pop-up menu opened from a menu bar button: its items stacked above the
// bar; a tap on an item closes the menu and sends the item's command.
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

constexpr int ItemHeight = 22;
constexpr UINT MenuSeparator = 0x800;
constexpr UINT MenuGrayed = 0x01;

struct PopupState {
    HWND owner = nullptr;
    std::vector<resources::MenuItem> items;
};

PopupState* StateOf(HWND handle) {
    windows::Window* window = windows::FindWindowObject(handle);
    return window ? static_cast<PopupState*>(window->controlState.get()) : nullptr;
}

HFONT ItemFont() { return controls::CreateSystemFace(12); }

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
                    RECT area{8, int(index) * ItemHeight, client.right - 4, int(index + 1) * ItemHeight};
                    if (item.flags & MenuSeparator) {
                        controls::FillSolid(context, RECT{2, area.top + ItemHeight / 2, client.right - 2, area.top + ItemHeight / 2 + 1},
                                            RGB(128, 128, 128));
                        continue;
                    }
                    SetTextColor(context, (item.flags & MenuGrayed) ? RGB(128, 128, 128) : RGB(0, 0, 0));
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
            int y = short(HIWORD(lParam));
            size_t index = y < 0 ? state->items.size() : size_t(y / ItemHeight);
            if (index >= state->items.size()) return 0;
            const resources::MenuItem& item = state->items[index];
            if (item.flags & (MenuSeparator | MenuGrayed) || !item.popup.empty()) return 0;
            HWND owner = state->owner;
            UINT id = item.id;
            CloseOpenMenu();
            PostMessage(owner, WM_COMMAND, MAKEWPARAM(id, 0), 0);
            return 0;
        }
        case WM_ERASEBKGND:
            return 1;
        default:
            return DefWindowProc(handle, message, wParam, lParam);
    }
}

}  // namespace

void RegisterPopupMenuClass() { windows::RegisterSystemClass(u"MenuPopup", PopupProc); }

void OpenPopupMenu(HMENU menu, int popupIndex, POINT anchor, HWND owner) {
    CloseOpenMenu();
    const std::vector<resources::MenuItem>* items = resources::MenuItems(menu);
    if (!items || popupIndex < 0 || size_t(popupIndex) >= items->size()) return;
    auto state = std::make_shared<PopupState>();
    state->owner = owner;
    state->items = (*items)[size_t(popupIndex)].popup;
    if (state->items.empty()) return;

    HDC context = CreateCompatibleDC(nullptr);
    HFONT font = ItemFont();
    HGDIOBJ previous = SelectObject(context, font);
    int width = 80;
    for (const resources::MenuItem& item : state->items) {
        SIZE extent{};
        GetTextExtentPoint32(context, item.text.c_str(), int(item.text.size()), &extent);
        width = std::max<int>(width, extent.cx + 24);
    }
    SelectObject(context, previous);
    DeleteObject(font);
    DeleteDC(context);

    int height = int(state->items.size()) * ItemHeight + 1;
    int x = std::clamp<int>(anchor.x, 0, 240 - width);
    HWND popup = CreateWindowEx(WS_EX_TOPMOST, u"MenuPopup", u"", WS_POPUP | WS_VISIBLE, x, anchor.y - height, width,
                                height, owner, nullptr, nullptr, nullptr);
    if (windows::Window* window = windows::FindWindowObject(popup)) {
        window->controlState = state;
        InvalidateRect(popup, nullptr, TRUE);
    }
    State().openMenu = popup;
}

void CloseOpenMenu() {
    HWND menu = State().openMenu;
    State().openMenu = nullptr;
    if (menu) DestroyWindow(menu);
}

}  // namespace ppc::shell
