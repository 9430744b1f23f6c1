// The search panel below the date banner: the query row, the scope row and
// the results list, with the taps and focus changes that drive them.
#pragma once

#include <windows.h>

#include "../results/results_list.h"
#include "contact_field_options.h"
#include "panel_picture.h"
#include "scope_selector.h"

// The panel window's place in the main window.
#define SEARCH_PANEL_X 2
#define SEARCH_PANEL_Y 28
#define SEARCH_PANEL_WIDTH 236
#define SEARCH_PANEL_HEIGHT 238

struct SearchPanel {
    LOGFONT labelFont;
    ContactFieldOptions options;
    PanelPicture searchButton;
    PanelPicture clearButton;
    ScopeSelector scope;
    HWND queryEdit;
    HWND mainWindow;
    HWND resultsWindow;
    ResultsList results;
    HWND panelWindow;
    HINSTANCE instance;

    // Reads the contact field options; makes no window.
    SearchPanel();
    // Releases the pictures and the strip, when they were made.
    virtual ~SearchPanel();
};

// Makes the panel window with its query box and results list; none if the
// panel window could not be made.
HWND CreateSearchPanel(SearchPanel* panel, HINSTANCE instance, HWND mainWindow);
LRESULT CALLBACK SearchPanelProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
