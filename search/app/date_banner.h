// The strip at the top of the main window: today's date and the search tab.
#pragma once

#include <windows.h>

struct DateBanner {
    LONG state;
    HDC offscreenContext;
    HBITMAP offscreenBitmap;
    HBITMAP replacedBitmap;
    HDC tabContext;
    HBITMAP tabPicture;
    HBITMAP replacedTabBitmap;

    DateBanner();
};

void CreateDateBanner(DateBanner* banner, HWND mainWindow, HINSTANCE instance);
void TapDateBanner(DateBanner* banner, int x, int y);
LONG GetBannerState(const DateBanner* banner);
HDC GetBannerImage(const DateBanner* banner);
