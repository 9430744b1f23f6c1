// A string value of the registry, or a default text in its place.
#pragma once

#include <windows.h>

#include "../text/helper_string.h"

// Reads the value `name` of `key` (at most 255 characters); when that fails
// for any reason, or the value fills the buffer without its terminator, the
// result is `defaultText`. The value's type is not examined.
void ReadRegistryString(const WCHAR* name, HelperString* result, const WCHAR* defaultText, HKEY key);
