// Activation inside the window core: who comes to the front when a window goes.
#pragma once

#include "windows.h"

namespace ppc::windows {

// Activates the window that should follow `leaving` (its owner first).
void ActivateNextAfter(HWND leaving);
// Brings a window (and, with `ownedToo`, its last active owned window) to the front.
void ActivateForeground(HWND handle, bool ownedToo);

}  // namespace ppc::windows
