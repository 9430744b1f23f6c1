// The main window: start, menu bar, About box, painting and banner taps.
#pragma once

#include <windows.h>

struct DateBanner;
struct SearchPanel;

BOOL StartMainWindow(HINSTANCE instance, int showCommand);
LRESULT CALLBACK MainWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
HWND CreateMenuBar(HWND mainWindow);
BOOL CALLBACK AboutDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

// The program's two long-lived objects.
DateBanner* ProgramBanner();
SearchPanel* ProgramPanel();
