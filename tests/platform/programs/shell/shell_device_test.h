// A device of the test's own with the device's shell installed, and the
// test process as one of its programs on the shell's shared screen.
#pragma once

#include <chrono>
#include <functional>
#include <string>

#include "device_test.h"

namespace ppc::testing {

class ShellDeviceTest : public DeviceTest {
protected:
    // Installs the shell on the device; the programs it starts show nothing on the host.
    void SetUp() override;
};

// What joining the device's screen starts when no shell runs: the shell installed on the device.
bool StartInstalledShell(int listeningSocket);

// The test process joins the shared screen as the device's program.
bool JoinSharedScreen(std::string& error);

// Takes what arrives until `done` or for `span`, without Sleep: a sleeping
// program would move a virtual clock on.
void PumpFor(std::chrono::milliseconds span, const std::function<bool()>& done);

}  // namespace ppc::testing
