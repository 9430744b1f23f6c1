// Programs running on the same device (the same root) see each other's
// top-level windows: FindWindow finds them, SetForegroundWindow raises them.
#pragma once

#include <optional>
#include <string>

#include "windows.h"
#include "windows/program_request.h"

namespace ppc::windows {

// Notes that this process's top-level windows (or their titles) changed.
void TopLevelWindowsChanged();
// Rewrites this process's entry in the device's list of top-level windows if
// they changed since it was last written: before a thread takes its next
// message and before this program starts another, so that whoever looks
// finds them.
void PublishChangedTopLevelWindows();
// Removes this process's entry (at exit).
void WithdrawTopLevelWindows();
// A top-level window of another running program on this device, or null.
HWND FindForeignWindow(LPCWSTR className, LPCWSTR title);
bool IsForeignHandle(HWND window);
bool ForeignWindowExists(HWND window);
// The class name and title of another program's window; false when it is gone.
bool DescribeForeignWindow(HWND window, std::u16string& className, std::u16string& title);
// Sends a request to the program that owns its window; false (with the
// last error) when that window is gone or the program cannot be reached.
bool SendProgramRequest(const ProgramRequest& request);
// Opens this program to such requests from other programs.
void StartInstanceListener();
// Makes sure that requests are taken as they come while the program sleeps
// (called before any of its threads sleeps waiting for messages).
void ListenBeforeWaiting();
// Carries out requests that arrived (called from the message loop).
void ServeForeignRequests();

}  // namespace ppc::windows
