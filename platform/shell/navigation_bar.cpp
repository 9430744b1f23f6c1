// The navigation bar across the top of the screen: the active window's title
// at its left, the time at its right, or the "ok" button of a dialog that
// asked for one.
#include <algorithm>

#include "controls/control_drawing.h"
#include "kernel/clock.h"
#include "shell/shell.h"
#include "shell/shell_state.h"
#include "windows/device_state.h"
#include "windows/thread_queue.h"
#include "windows/window.h"

namespace ppc::shell {

namespace {

constexpr COLORREF BarColour = RGB(16, 50, 120);
constexpr COLORREF TextColour = RGB(255, 255, 255);
constexpr RECT OkRectangle{206, 2, 238, 24};

HWND ActiveTopLevel() { return windows::Device().foreground; }

bool ActiveWantsOk() {
    windows::Window* window = windows::FindWindowObject(ActiveTopLevel());
    if (!window) return false;
    return (window->dialog && window->dialog->doneButton) || (window->exStyle & WS_EX_CAPTIONOKBTN);
}

// Draws through a memory context on a bitmap that wraps the screen's rows.
void DrawBar(gdi::Surface& screen) {
    HDC context = CreateCompatibleDC(nullptr);
    HBITMAP bitmap = CreateCompatibleBitmap(context, 240, NavigationBarHeight);
    HGDIOBJ previousBitmap = SelectObject(context, bitmap);
    HBRUSH brush = CreateSolidBrush(BarColour);
    RECT bar{0, 0, 240, NavigationBarHeight};
    FillRect(context, &bar, brush);
    DeleteObject(brush);

    HFONT font = controls::CreateSystemFace(12, FW_BOLD);
    HGDIOBJ previousFont = SelectObject(context, font);
    SetBkMode(context, TRANSPARENT);
    SetTextColor(context, TextColour);

    windows::Window* active = windows::FindWindowObject(ActiveTopLevel());
    std::u16string title = active ? active->title : u"";
    RECT titleArea{6, 0, 170, NavigationBarHeight};
    DrawText(context, title.c_str(), -1, &titleArea, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS);

    if (ActiveWantsOk()) {
        HPEN pen = CreatePen(PS_SOLID, 1, TextColour);
        HGDIOBJ previousPen = SelectObject(context, pen);
        POINT frame[] = {{OkRectangle.left, OkRectangle.top},
                         {OkRectangle.right - 1, OkRectangle.top},
                         {OkRectangle.right - 1, OkRectangle.bottom - 1},
                         {OkRectangle.left, OkRectangle.bottom - 1},
                         {OkRectangle.left, OkRectangle.top}};
        Polyline(context, frame, 5);
        SelectObject(context, previousPen);
        DeleteObject(pen);
        RECT okText = OkRectangle;
        DrawText(context, u"ok", -1, &okText, DT_SINGLELINE | DT_VCENTER | DT_CENTER);
    } else {
        kernel::LocalDateTime now = kernel::LocalNow();
        int hour = now.hour % 12 == 0 ? 12 : now.hour % 12;
        char16_t time[16];
        swprintf(time, 16, u"%d:%02d %s", hour, now.minute, now.hour < 12 ? u"AM" : u"PM");
        RECT timeArea{170, 0, 236, NavigationBarHeight};
        DrawText(context, time, -1, &timeArea, DT_SINGLELINE | DT_VCENTER | DT_RIGHT);
    }
    SelectObject(context, previousFont);
    DeleteObject(font);

    auto pixels = gdi::BitmapSurface(bitmap);
    if (pixels)
        for (int y = 0; y < NavigationBarHeight; ++y)
            std::copy_n(&pixels->pixels[size_t(y) * 240], 240, &screen.pixels[size_t(y) * screen.width]);
    SelectObject(context, previousBitmap);
    DeleteObject(bitmap);
    DeleteDC(context);
}

}  // namespace

void DrawShellBars(gdi::Surface& screen) {
    DrawBar(screen);
    DrawEmptyMenuBar(screen);
}

bool NavigationOkShown() { return ActiveWantsOk(); }

RECT NavigationOkRectangle() { return OkRectangle; }

void ActiveWindowChanged() {
    ShellState& state = State();
    HWND active = ActiveTopLevel();
    if (active != state.lastActive) {
        state.lastActive = active;
        // A pop-up menu belongs to the window that was active when it opened.
        CloseOpenMenu();
    }
    ShowActiveMenuBar();
    windows::MarkScreenDirty();
}

bool HandleStylusDown(int x, int y) {
    ShellState& state = State();
    if (state.openMenu) {
        // A tap outside an open menu closes it and goes no further.
        RECT area;
        GetWindowRect(state.openMenu, &area);
        POINT point{x, y};
        if (!PtInRect(&area, point)) {
            CloseOpenMenu();
            return true;
        }
        return false;
    }
    if (TapEmptyMenuBar(x, y)) return true;
    if (y >= NavigationBarHeight) return false;
    POINT point{x, y};
    if (ActiveWantsOk() && PtInRect(&OkRectangle, point)) {
        // The "ok" of the navigation bar is the dialog's OK.
        PostMessage(ActiveTopLevel(), WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    }
    return true;
}

}  // namespace ppc::shell
