// Sending a message to a window as the platform does: on the window's own
// thread, the sender waiting for the answer.
#pragma once

#include "windows.h"

namespace ppc::windows {

// Calls the window's procedure on its owning thread (at once when that is the
// calling thread). 0 for a window that is gone.
LRESULT Send(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

}  // namespace ppc::windows
