// The search run: walks the chosen folders of the PIM store and hands every
// hit to the results list.
#pragma once

#include <windows.h>

struct SearchPanel;

// Runs one search to its end with the panel's query, scope and contact field
// options; the panel ignores the result.
int RunSearch(SearchPanel* panel);
