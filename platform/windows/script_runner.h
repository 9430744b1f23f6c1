// Runs the device script, one command each time the program is idle.
#pragma once

#include "windows/device_state.h"

namespace ppc::windows {

// Carries out the next step of the script. False when there is nothing to do
// now (the script is over).
bool StepScript(DeviceState& device);

}  // namespace ppc::windows
