// The shell tests' device: the shell installed, the test process on its screen.
#include "shell_device_test.h"

#include <filesystem>
#include <thread>

#include "display/display.h"
#include "kernel/device_programs.h"
#include "windows.h"
#include "windows/device_state.h"

namespace ppc::testing {

void ShellDeviceTest::SetUp() {
    DeviceTest::SetUp();
    std::filesystem::create_directories(root / "Windows");
    // The target is the path StartInstalledShell starts, seen from the host; copy_file throws if a
    // file is already there.
    std::filesystem::copy_file(SHELL_PATH, root / "Windows" / "shell32.exe");
    kernel::SetDisplayKindForStartedPrograms("headless");
}

bool StartInstalledShell(int listeningSocket) {
    return kernel::StartDeviceService(u"\\Windows\\shell32.exe", listeningSocket) == ERROR_SUCCESS;
}

bool JoinSharedScreen(std::string& error) {
    windows::Device().display = display::JoinDeviceScreen(false, StartInstalledShell, &error);
    // A failed join leaves the device's display null and skips the reset below.
    if (!windows::Device().display) return false;
    windows::ResetDeviceForTests();
    return true;
}

// Returns nothing on a timeout, so the caller must check its condition again. If `done` holds at
// once, or `span` is zero, no message is taken.
void PumpFor(std::chrono::milliseconds span, const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + span;
    while (!done() && std::chrono::steady_clock::now() < deadline) {
        // Empties the queue before `done` is asked again, so several messages may be dispatched
        // after it first holds.
        MSG message;
        while (PeekMessage(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessage(&message);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

}  // namespace ppc::testing
