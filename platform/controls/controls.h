// The built-in controls and dialogs: their classes, and what they give the window core.
#pragma once

#include "windows.h"

namespace ppc::controls {

void RegisterButtonClass();
void RegisterStaticClass();
void RegisterEditClass();
void RegisterDialogClass();

// Gives the window core the control classes and the focus handling it needs.
void InstallIntoWindowCore();

}  // namespace ppc::controls
