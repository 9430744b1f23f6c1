// The window that Pocket Informant's editor is given: what the core
// library's export 1397 returns.
#pragma once

#include <windows.h>

// Calls coredll's export 1397 with no arguments; NULL when it is not there.
HWND PlatformWindowValue();
