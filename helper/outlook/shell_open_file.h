// Starting another program through the platform's shell.
#pragma once

#include <windows.h>

// Starts `program` with `parameters` as its command line, owned by `window`.
// TRUE when it started.
BOOL ShellOpenFile(const WCHAR* program, const WCHAR* parameters, HWND window);
