// The device's shell: holds the device's screen for all its programs. The
// first program of a device starts it; it ends with the last program.
#include <csignal>
#include <cstdio>
#include <string>

#include "display/display.h"
#include "kernel/device_root.h"
#include "kernel/diagnostics.h"
#include "programs/shell/device_screen.h"

int main() {
    ppc::kernel::SetProgramName("shell32");
    ppc::kernel::DeviceRoot();
    // A program that ends while the screen writes to it must not end the screen.
    std::signal(SIGPIPE, SIG_IGN);
    std::string problem;
    if (!ppc::shell::HoldDeviceScreen(problem)) {
        ppc::kernel::Warn("the device's screen is not held here: " + problem);
        return 1;
    }
    std::string error;
    std::unique_ptr<ppc::display::Display> display = ppc::display::CreateDisplay(&error);
    if (!display) {
        ppc::kernel::Warn(error);
        return 1;
    }
    return ppc::shell::ServeDeviceScreen(std::move(display));
}
