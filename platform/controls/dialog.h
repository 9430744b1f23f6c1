// Dialogs: windows built from templates, with a dialog procedure and a
// modal loop of their own.
#pragma once

#include <string>

#include "windows.h"

namespace ppc::controls {

// Runs the modal loop of a dialog until EndDialog; the owner is disabled
// meanwhile and activated again afterwards. Destroys the dialog.
INT_PTR RunModalDialog(HWND dialog, HWND owner, bool traced = true);
// The window procedure of class "Dialog".
LRESULT CALLBACK DialogWindowProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
// Handles the keys that dialogs take for themselves (Enter, Escape, Tab) for
// a message addressed to the dialog or one of its controls.
bool HandleDialogKey(HWND dialog, const MSG& message);

}  // namespace ppc::controls
