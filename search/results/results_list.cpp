#include "results_list.h"

ResultsList::ResultsList() {}

ResultsList::~ResultsList() {}

// FIXME: the results window comes with the results list work.
HWND CreateResultsWindow(ResultsList* list, HINSTANCE instance, HWND panelWindow) { return NULL; }

// FIXME: clearing the entries comes with the results list work.
void ResetResults(ResultsList* list) {}
