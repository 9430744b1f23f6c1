// The device's shared state, and starting it.
#include "windows/device_state.h"

#include <csignal>
#include <cstdlib>

#include "kernel/clock.h"
#include "kernel/device_path.h"
#include "kernel/device_programs.h"
#include "kernel/diagnostics.h"
#include "kernel/trace.h"
#include "resources/icon_image.h"
#include "resources/module.h"
#include "windows/instances.h"
#include "windows/thread_queue.h"

namespace ppc::windows {

namespace {
// Never destroyed: programs' static objects may call in while the process exits.
DeviceState*& DevicePointer() {
    static DeviceState* device = new DeviceState;
    return device;
}

void OnCloseSignal(int) {
    DeviceState& device = *DevicePointer();
    device.closeRequested = true;
    if (device.display) device.display->Wake();
}
}  // namespace

DeviceState& Device() { return *DevicePointer(); }

namespace {
// The device's shell, which holds the screen that all programs share. A
// device folder without it gives each program a screen of its own.
constexpr char16_t ShellPath[] = u"\\Windows\\shell32.exe";

bool ShellInstalled() {
    kernel::DeviceEntry shell = kernel::ResolveDevicePath(ShellPath);
    struct stat status {};
    // A link is never followed to a program: nor is it the device's shell.
    return shell.Resolved() && shell.Status(status) && S_ISREG(status.st_mode);
}

bool StartShell(int listeningSocket) { return kernel::StartDeviceService(ShellPath, listeningSocket) == ERROR_SUCCESS; }
}  // namespace

void StartDevice() {
    DeviceState& device = Device();
    std::string error;
    if (ShellInstalled()) {
        const bool window = display::WindowChosen();
        kernel::SetDisplayKindForStartedPrograms(window ? "window" : "headless");
        device.display = display::JoinDeviceScreen(window, StartShell, &error);
        if (!device.display && !error.empty()) kernel::Warn(error + "; the program shows a screen of its own");
    }
    // A started program may look for this one's windows at once. Whatever this
    // program starts, the next script command waits for it too.
    kernel::SetProgramStartedHandler([](bool started) {
        if (started) PublishChangedTopLevelWindows();
        if (display::SharedScreen* shared = SharedScreen()) shared->ExpectNewProgram(started);
    });
    if (!device.display) device.display = display::CreateDisplay(&error);
    if (!device.display) {
        kernel::Warn(error);
        ExitProgram(1);
    }
    device.displayThread = CurrentQueue().threadId;
    kernel::SetDisplayKindForStartedPrograms(device.display->IsHeadless() ? "headless" : "window");
    // The host window shows the program's icon, at the size LoadIcon gives;
    // a headless device has no host window.
    if (auto icon = device.display->IsHeadless() ? std::nullopt
                                                 : resources::ProgramIconPixels(resources::ProgramInstance(), 32)) {
        display::WindowIcon shown{gdi::Surface(icon->image.width, icon->image.height), std::move(icon->transparent)};
        shown.colours.pixels.assign(icon->image.pixels.begin(), icon->image.pixels.end());
        device.display->SetIcon(shown);
    }
    if (const char* scriptPath = std::getenv("PPC_SCRIPT"); scriptPath && *scriptPath) {
        scripts::Script script = scripts::LoadScript(scriptPath);
        device.script.commands = std::move(script.commands);
        device.script.error = script.error;
        device.script.running = true;
    }
    // With no one watching, a script's run is timed by its own waits, not by
    // how fast the host happens to be: the same run gives the same screens.
    kernel::UseVirtualClock(device.script.running && device.display->IsHeadless());
    // The shell closes a program with WM_CLOSE, so that it can save its work.
    struct sigaction action {};
    action.sa_handler = OnCloseSignal;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

void ResetDeviceForTests(std::vector<scripts::ScriptCommand> script) {
    DeviceState& device = Device();
    ClearQueuesForTests();
    device.input.clear();
    device.foreground = device.capture = nullptr;
    device.foregroundBeforeLeaving = nullptr;
    device.control = device.shift = false;
    device.keyTypedByHost = false;
    device.screenDirty = true;
    device.closeRequested = false;
    device.closeAttempts = 0;
    device.script = scripts::ScriptState{};
    device.script.running = !script.empty();
    device.script.commands = std::move(script);
    device.displayThread = CurrentQueue().threadId;
    if (!device.display) device.display = display::CreateHeadlessDisplay();
    kernel::SetDisplayKindForStartedPrograms(device.display->IsHeadless() ? "headless" : "window");
    kernel::UseVirtualClock(device.script.running && device.display->IsHeadless());
}

void MarkScreenDirty() { Device().screenDirty = true; }

void ExitProgram(int code) {
    kernel::Trace("exit " + std::to_string(code));
    std::exit(code);
}

}  // namespace ppc::windows
