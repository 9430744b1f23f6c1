// A string of a module's string table, as a HelperString.
#pragma once

#include <windows.h>

#include "../text/helper_string.h"

// At most 1023 characters; returns the count the platform reports, 0 when
// the module has no such string (the result is then empty).
int LoadResourceString(HMODULE module, UINT id, HelperString* result);
