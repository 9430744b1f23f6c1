#include "search_panel.h"

SearchPanel::SearchPanel() : mainWindow(NULL), panelWindow(NULL), instance(NULL) {}

// Only what was made is released; nothing is made yet.
SearchPanel::~SearchPanel() {}

// FIXME: the panel's window, query box and results list come with the search
// panel's own work; until then the main window shows the banner and its frame.
HWND CreateSearchPanel(SearchPanel* panel, HINSTANCE instance, HWND mainWindow) {
    panel->instance = instance;
    panel->mainWindow = mainWindow;
    return NULL;
}
