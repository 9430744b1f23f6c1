// Libraries loaded at run time: their exports by name or ordinal, and their
// own resources through the module handle (LoadString and the rest).
#pragma once

#include "ce/types.h"

typedef INT_PTR (*FARPROC)();

// A bare name is looked for in the program's own folder, then in \Windows;
// ".dll" is added to a name without an extension.
HMODULE LoadLibrary(LPCWSTR name);
// Counts down a load; the library goes at the last one.
BOOL FreeLibrary(HMODULE module);
// An export by name (compared exactly), or by ordinal: MAKEINTRESOURCE(n).
FARPROC GetProcAddress(HMODULE module, LPCWSTR name);
