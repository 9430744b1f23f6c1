// Programs running on the same device (the same root) see each other's
// top-level windows: FindWindow finds them, SetForegroundWindow raises them.
#pragma once

#include <optional>
#include <string>

#include "windows.h"

namespace ppc::windows {

// Rewrites this process's entry in the device's list of top-level windows.
void PublishTopLevelWindows();
// Removes this process's entry (at exit).
void WithdrawTopLevelWindows();
// A top-level window of another running program on this device, or null.
HWND FindForeignWindow(LPCWSTR className, LPCWSTR title);
bool IsForeignHandle(HWND window);
bool ForeignWindowExists(HWND window);
// The class name and title of another program's window; false when it is gone.
bool DescribeForeignWindow(HWND window, std::u16string& className, std::u16string& title);
// Asks the program that owns `window` to activate it (and, with `ownedToo`,
// the window it owns that was last active).
bool RequestForeignForeground(HWND window, bool ownedToo);
// Starts listening for such requests from other programs.
void StartInstanceListener();
// Carries out requests that arrived (called from the message loop).
void ServeForeignRequests();

}  // namespace ppc::windows
