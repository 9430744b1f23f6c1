// The search options dialog: which contact fields a search compares, shown
// from the registry and stored back there on OK.
#pragma once

#include <windows.h>

// Runs the dialog modally, owned by `owner`; when it returns, all six
// choices are in the registry. The caller reloads its own copy.
void ShowSearchOptionsDialog(HINSTANCE instance, HWND owner);
BOOL CALLBACK SearchOptionsDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

// The band at the top of the dialog with its title.
#define OPTIONS_TITLE_BAND_HEIGHT 23
#define OPTIONS_TITLE_BAND_COLOUR RGB(209, 218, 239)
#define OPTIONS_TITLE_COLOUR RGB(0, 0, 156)
// Height of the title font for a paint device of `dotsPerInch` rows an inch.
LONG OptionsTitleFontHeight(int dotsPerInch);
