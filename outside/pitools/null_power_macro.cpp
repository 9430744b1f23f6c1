// A PowerMacro that gives no text at all, for the helper's tests: a tools
// library may return a null text.
#include <windows.h>

#include "pitools_trace.h"

extern "C" WCHAR* PowerMacroGivingNothing(const WCHAR* text, LONG* number, HWND window) {
    pitools::CallTrace("?PowerMacro@@YAPAGPBGPAJPAUHWND__@@@Z")
        .Text(text)
        .Number(number ? *number : 0)
        .Window(window)
        .Write();
    pitools::CallTrace("returns").Text(nullptr).Write();
    return nullptr;
}
