// The device's shell: holds the device's screen for all its programs. The
// first program of a device starts it, and it ends with the last program;
// started with --stay (scripts/run-device), it holds the device open with
// its Today screen.
#include <csignal>
#include <cstdio>
#include <string>
#include <string_view>

#include "display/display.h"
#include "kernel/device_programs.h"
#include "kernel/device_root.h"
#include "kernel/diagnostics.h"
#include "programs/shell/device_screen.h"

int main(int argc, char** argv) {
    ppc::kernel::SetProgramName("shell32");
    ppc::kernel::DeviceRoot();
    // A program that ends while the screen writes to it must not end the screen.
    std::signal(SIGPIPE, SIG_IGN);
    std::string problem;
    // Started by the device's first program, which bound the screen's socket
    // (descriptor 3) and joined it already; else it binds it itself.
    const bool handed = argc > 1 && std::string_view(argv[1]) == "--listening";
    const bool stay = argc > 1 && std::string_view(argv[1]) == "--stay";
    if (handed ? !ppc::shell::AdoptDeviceScreen(3, problem) : !ppc::shell::HoldDeviceScreen(problem)) {
        ppc::kernel::Warn("the device's screen is not held here: " + problem);
        return 1;
    }
    std::string error;
    std::unique_ptr<ppc::display::Display> display = ppc::display::CreateDisplay(&error);
    if (!display) {
        ppc::kernel::Warn(error);
        return 1;
    }
    ppc::kernel::SetDisplayKindForStartedPrograms(display->IsHeadless() ? "headless" : "window");
    if (stay) {
        // Whoever started it waits for this line before starting programs on the device.
        std::puts("ready");
        std::fflush(stdout);
    }
    return ppc::shell::ServeDeviceScreen(std::move(display), stay);
}
