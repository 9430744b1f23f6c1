/*
 * Runs the program's main window: a date banner on top, the search panel below and a menu bar.
 * StartMainWindow hands over to a running copy or creates the window, and WM_CREATE builds the
 * parts before CreateWindowEx returns. They live in file-level variables that the window procedure
 * shares with the painting code. A tap changes the banner's state, and the repaint that follows
 * acts on it by showing or hiding the panel.
 */
#include "main_window.h"

#include <aygshell.h>

#include "../panel/search_panel.h"
#include "../resources/resource.h"
#include "date_banner.h"

// Has to match the height in date_banner.cpp, since painting copies this many rows of the banner's
// image.
static const int BANNER_HEIGHT = 28;
static const UINT IDM_EXIT = 1;

// Built before the entry point runs, banner first; the panel's teardown runs
// when the program exits.
static DateBanner banner;
static SearchPanel panel;

static HINSTANCE programInstance = NULL;
static HWND menuBar = NULL;
// Kept between messages, because the shell stores its state here from one activation or settings
// change to the next.
static SHACTIVATEINFO activationInfo;
static HWND panelWindow = NULL;

DateBanner* ProgramBanner() { return &banner; }
SearchPanel* ProgramPanel() { return &panel; }

HWND CreateMenuBar(HWND mainWindow) {
    SHMENUBARINFO info;
    ZeroMemory(&info, sizeof(info));
    info.cbSize = 36;
    info.hwndParent = mainWindow;
    info.dwFlags = 0;
    info.nToolBarId = IDR_MAINMENU;
    info.hInstRes = programInstance;
    info.nBmpId = 0;
    info.cBmpImages = 0;
    // On failure the caller stores NULL, and StartMainWindow then leaves the window at its full
    // height.
    if (!SHCreateMenuBar(&info)) return NULL;
    return info.hwndMB;
}

BOOL StartMainWindow(HINSTANCE instance, int showCommand) {
    // Set before the window is created: WM_CREATE arrives inside CreateWindowEx and loads the
    // menu, the tab picture and the panel through it.
    programInstance = instance;
    WCHAR className[100];
    WCHAR title[100];
    LoadString(instance, IDS_APP_CLASS, className, 100);
    LoadString(instance, IDS_APP_TITLE, title, 100);

    HWND running = FindWindow(className, title);
    if (running) {
        // Bit 0 brings the windows that it owns (an open About box) along.
        SetForegroundWindow((HWND)((ULONG_PTR)running | 0x01));
        // FALSE covers a copy that is already running as well as a failed creation; either way
        // this process has no main window.
        return FALSE;
    }

    // The structure starts uninitialised, so each of its fields is assigned below; a field left
    // out would hold garbage.
    WNDCLASS windowClass;
    windowClass.style = CS_VREDRAW | CS_HREDRAW;
    windowClass.lpfnWndProc = MainWindowProc;
    windowClass.cbClsExtra = 0;
    windowClass.cbWndExtra = 0;
    windowClass.hInstance = instance;
    windowClass.hIcon = LoadIcon(instance, MAKEINTRESOURCE(IDI_VESPERON));
    windowClass.hCursor = NULL;
    windowClass.hbrBackground = (HBRUSH)GetStockObject(WHITE_BRUSH);
    windowClass.lpszMenuName = NULL;
    windowClass.lpszClassName = className;
    RegisterClass(&windowClass);

    HWND mainWindow = CreateWindowEx(0, className, title, WS_VISIBLE, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT,
                                     CW_USEDEFAULT, NULL, NULL, instance, NULL);
    if (!mainWindow) return FALSE;

    // Already set by WM_CREATE at this point. The window gives up the bar's height: with a bottom
    // of 320 and a bar 26 high it ends at 294. No repaint is asked for, as showing the window
    // follows.
    if (menuBar) {
        RECT windowArea;
        RECT barArea;
        GetWindowRect(mainWindow, &windowArea);
        GetWindowRect(menuBar, &barArea);
        windowArea.bottom -= barArea.bottom - barArea.top;
        MoveWindow(mainWindow, windowArea.left, windowArea.top, windowArea.right - windowArea.left,
                   windowArea.bottom - windowArea.top, FALSE);
    }
    ShowWindow(mainWindow, showCommand);
    // Paints at once instead of waiting for the message loop, which also brings up the panel,
    // since PaintMainWindow shows it.
    UpdateWindow(mainWindow);
    return TRUE;
}

static void FillSolid(HDC context, const RECT* area, COLORREF colour) {
    HBRUSH brush = CreateSolidBrush(colour);
    HGDIOBJ previous = SelectObject(context, brush);
    FillRect(context, area, brush);
    SelectObject(context, previous);
    DeleteObject(brush);
}

static void PaintMainWindow(HWND window) {
    PAINTSTRUCT paint;
    HDC context = BeginPaint(window, &paint);
    RECT area;
    GetClientRect(window, &area);
    BitBlt(context, 0, 0, 240, BANNER_HEIGHT, GetBannerImage(&banner), 0, 0, SRCCOPY);

    // The second fill is one pixel smaller at the left, right and bottom, which leaves a light
    // border there. A client area of 240 by 294 gets its dark part from (1, 28) up to, but not
    // including, (239, 293).
    area.top = BANNER_HEIGHT;
    FillSolid(context, &area, RGB(212, 222, 244));
    area.left += 1;
    area.right -= 1;
    area.bottom -= 1;
    FillSolid(context, &area, RGB(84, 112, 164));

    // The panel's visibility follows the banner's state here and nowhere else in this file, so a
    // change of state takes effect only with a repaint.
    if (GetBannerState(&banner) == 1) {
        BringWindowToTop(panelWindow);
        ShowWindow(panelWindow, SW_SHOW);
        UpdateWindow(panelWindow);
    } else {
        ShowWindow(panelWindow, SW_HIDE);
    }
    EndPaint(window, &paint);
}

// Modal: the call returns once AboutDialogProc ends the dialog. The template is resource memory
// that belongs to the module, so nothing is freed.
static void ShowAboutBox(HWND window) {
    HRSRC found = FindResource(programInstance, MAKEINTRESOURCE(IDD_ABOUTBOX), RT_DIALOG);
    HGLOBAL loaded = LoadResource(programInstance, found);
    LPCDLGTEMPLATE dialogTemplate = (LPCDLGTEMPLATE)LockResource(loaded);
    DialogBoxIndirectParam(programInstance, dialogTemplate, window, AboutDialogProc, 0);
}

LRESULT CALLBACK MainWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_CREATE:
            menuBar = CreateMenuBar(window);
            ZeroMemory(&activationInfo, sizeof(activationInfo));
            // The structure must be cleared and given its size before the first WM_ACTIVATE hands
            // it to the shell.
            activationInfo.cbSize = 12;
            CreateDateBanner(&banner, window, programInstance);
            panelWindow = CreateSearchPanel(&panel, programInstance, window);
            // Zero lets the creation go on; -1 would make CreateWindowEx fail.
            return 0;
        case WM_DESTROY:
            DestroyWindow(menuBar);
            // Ends the message loop, so destroying this window ends the program.
            PostQuitMessage(0);
            return 0;
        case WM_ACTIVATE:
            SHHandleWMActivate(window, wParam, lParam, &activationInfo, 0);
            return 0;
        case WM_PAINT:
            PaintMainWindow(window);
            return 0;
        case WM_SETTINGCHANGE:
            SHHandleWMSettingChange(window, wParam, lParam, &activationInfo);
            return 0;
        case WM_COMMAND:
            switch (LOWORD(wParam)) {
                case IDM_EXIT:
                    // WM_CLOSE has no case here, so DefWindowProc destroys the window, and
                    // WM_DESTROY then posts the quit.
                    SendMessage(window, WM_CLOSE, 0, 0);
                    return 0;
                case IDM_HELP_ABOUT:
                    ShowAboutBox(window);
                    return 0;
                default:
                    return DefWindowProc(window, message, wParam, lParam);
            }
        case WM_LBUTTONDOWN: {
            int x = LOWORD(lParam);
            int y = HIWORD(lParam);
            // The height is checked here because TapDateBanner decides by x alone.
            if (y > BANNER_HEIGHT) return 0;
            TapDateBanner(&banner, x, y);
            RECT tab = {155, 0, 240, BANNER_HEIGHT};
            // Invalidated even when the tap changed nothing. UpdateWindow then paints before the
            // handler returns, so the panel appears with the tap.
            InvalidateRect(window, &tab, TRUE);
            UpdateWindow(window);
            return 0;
        }
        default:
            return DefWindowProc(window, message, wParam, lParam);
    }
}

BOOL CALLBACK AboutDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_INITDIALOG: {
            SHINITDLGINFO info;
            info.dwMask = SHIDIM_FLAGS;
            info.hDlg = dialog;
            // The done button puts an "ok" in the navigation bar, which arrives below as
            // WM_COMMAND with IDOK. The other flags fill the screen and lower the input panel.
            info.dwFlags = SHIDIF_DONEBUTTON | SHIDIF_SIZEDLGFULLSCREEN | SHIDIF_SIPDOWN;
            SHInitDialog(&info);
            return TRUE;
        }
        case WM_COMMAND:
            if (LOWORD(wParam) == IDOK) {
                EndDialog(dialog, 1);
                return TRUE;
            }
            // FALSE leaves a message to the dialog manager's default handling.
            return FALSE;
        default:
            return FALSE;
    }
}
