// What the device shares among all threads of a program: the display and the
// host's input, the foreground window, the stylus capture, the keys held, and
// the script that drives it. Behind the device lock, as everything here.
#pragma once

#include <atomic>
#include <deque>
#include <memory>
#include <vector>

#include "windows.h"
#include "display/display.h"
#include "gdi/surface.h"
#include "scripts/script_runner.h"

namespace ppc::windows {

struct DeviceState {
    std::unique_ptr<display::Display> display;
    DWORD displayThread = 0;  // the thread that shows the screen and takes the host's input
    std::deque<display::InputEvent> input;
    HWND foreground = nullptr;  // the active window of the device, whichever thread owns it
    HWND capture = nullptr;
    bool control = false;  // keys held
    bool shift = false;
    // The last key-down from the host: what it types comes from the host's
    // text input as characters of their own, so TranslateMessage adds none.
    bool keyTypedByHost = false;
    bool screenDirty = true;
    int closeAttempts = 0;
    // SIGINT, SIGTERM, the host window's close button.
    std::atomic<bool> closeRequested{false};
    scripts::ScriptState script;
    // With a shared screen: the window of this program that was in front
    // when another program came to the front, which comes back first.
    HWND foregroundBeforeLeaving = nullptr;
};

DeviceState& Device();
// The screen this program shares with the device's others; null when it has one of its own.
inline display::SharedScreen* SharedScreen() {
    DeviceState& device = Device();
    return device.display ? device.display->Shared() : nullptr;
}
// Opens the display (PPC_DISPLAY) and loads the script (PPC_SCRIPT) on the
// calling thread, which from then on shows the screen. Called at start.
void StartDevice();
// For tests: a headless device with an empty state and the given script.
void ResetDeviceForTests(std::vector<scripts::ScriptCommand> script = {});

// The screen as it shows now: navigation bar, windows, input panel.
const gdi::Surface& ComposeScreen();
// This program's part of a shared screen: its windows and bars, and the
// parts of the screen each top-level window and the bars take, back to front.
const gdi::Surface& ComposeLayer(std::vector<display::LayerPart>& parts);
void MarkScreenDirty();

// Ends the process at once with this exit code (traced), as a stopped script does.
[[noreturn]] void ExitProgram(int code);

}  // namespace ppc::windows
