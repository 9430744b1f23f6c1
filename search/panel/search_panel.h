// The search panel below the date banner.
#pragma once

#include <windows.h>

struct SearchPanel {
    HWND mainWindow;
    HWND panelWindow;
    HINSTANCE instance;

    SearchPanel();
    virtual ~SearchPanel();
};

HWND CreateSearchPanel(SearchPanel* panel, HINSTANCE instance, HWND mainWindow);
