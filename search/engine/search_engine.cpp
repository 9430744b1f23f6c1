#include "search_engine.h"

#include "../panel/search_panel.h"

// FIXME: the search comes with the search engine work; until then the
// search button does nothing.
int RunSearch(SearchPanel* panel) { return 0; }
