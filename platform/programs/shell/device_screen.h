// The device's one screen: every program of the device joins it, draws its
// windows into a layer of its own, and the screen shows the top-level windows
// of all programs in one order, routes input to the program of the window
// under the stylus or in front, moves the foreground between programs and
// hands out the device's one clock.
#pragma once

#include <memory>
#include <string>

#include "display/display.h"

namespace ppc::shell {

// Listens for the device's programs; false (with the reason) when the screen
// cannot be held, such as when another process of the device holds it.
bool HoldDeviceScreen(std::string& problem);
// Serves the screen's socket that the program which started the shell bound
// (descriptor 3); false when that is no listening socket.
bool AdoptDeviceScreen(int descriptor, std::string& problem);
// Serves the programs until the last of them has ended (or none came);
// returns the exit code. A shell that stays shows the Today screen and the
// Start menu, and serves until its host window closes, its script (the
// PPC_SCRIPT file) ends, or SIGINT or SIGTERM.
int ServeDeviceScreen(std::unique_ptr<display::Display> display, bool stay = false);

}  // namespace ppc::shell
