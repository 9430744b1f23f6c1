#include "platform_window.h"

#define PLATFORM_WINDOW_ORDINAL 1397

typedef HWND (*PlatformWindowCall)();

HWND PlatformWindowValue() {
    // The core library is always loaded: no load of our own to count.
    HMODULE core = GetModuleHandle(TEXT("coredll.dll"));
    if (!core) return NULL;
    PlatformWindowCall call = (PlatformWindowCall)(void (*)())GetProcAddress(core, MAKEINTRESOURCE(PLATFORM_WINDOW_ORDINAL));
    return call ? call() : NULL;
}
