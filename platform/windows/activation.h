// Activation inside the window core: who comes to the front when a window goes.
#pragma once

#include "windows.h"

namespace ppc::windows {

// Activates the window that should follow `leaving` (its owner first).
void ActivateNextAfter(HWND leaving);
// Brings a window (and, with `ownedToo`, its last active owned window) to the front.
void ActivateForeground(HWND handle, bool ownedToo);

// With a screen that programs share: another program's window came to the
// front (null: none), so this program's active window is no longer in front.
void ForegroundMovedToAnotherProgram(HWND foreground);
// This program comes to the front again with `window` (null: the window that
// was in front before it left, else its topmost one that can be active).
void ProgramBackInFront(HWND window);

}  // namespace ppc::windows
