// The program as the device script drives it: its input, its windows'
// buttons, its screen.
#pragma once

#include <string>

#include "windows/device_state.h"

namespace ppc::windows {

// Carries out the next step of the device's script on this program. False
// when there is nothing to do now (the script is over).
bool StepScript(DeviceState& device);
// Presses the button with this label in the active window (or the navigation
// bar's "ok"); false when there is none.
bool PressButtonHere(DeviceState& device, const std::u16string& label);

}  // namespace ppc::windows
