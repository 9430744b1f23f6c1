// Runs the device script, one command each time the program is idle, on the
// program it drives.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "display/display.h"
#include "gdi/surface.h"
#include "scripts/script.h"

namespace ppc::scripts {

// The device script, when one runs.
struct ScriptState {
    std::vector<ScriptCommand> commands;
    size_t next = 0;
    std::optional<ScriptError> error;
    bool running = false;
    bool finished = false;
    bool waiting = false;  // a `wait` runs
    uint64_t waitStarted = 0;  // the device clock when it began
    uint64_t waitUntil = 0;
    uint64_t waitHostStarted = 0;  // the host's clock then, in milliseconds
};

// What the script acts on: the program's windows and its input, which lie in
// the window core above this layer. The core passes itself in for each step.
class ScriptedProgram {
public:
    virtual ~ScriptedProgram() = default;

    // The screen this program shares with the device's others; null when it has one of its own.
    virtual display::SharedScreen* SharedScreen() = 0;
    // Input for this program's own screen, as the host's.
    virtual void QueueInput(const display::InputEvent& event) = 0;
    // Input queued that the program has not taken yet.
    virtual bool InputQueued() = 0;
    // Messages posted to the program, or a screen still to draw.
    virtual bool WorkWaiting() = 0;
    // When the program's next timer is due (UINT64_MAX: none).
    virtual uint64_t NextTimerDue() = 0;
    // Waits up to this long for the host's input (or a wake-up), taking what arrives.
    virtual void WaitForHost(int milliseconds) = 0;
    // Presses the button with this label in the active window (or the
    // navigation bar's "ok"); false when there is none.
    virtual bool PressButton(const std::u16string& label) = 0;
    // The screen as it shows now.
    virtual const gdi::Surface& ComposeScreen() = 0;
    // Starts a program of the device as another program would.
    virtual void StartProgram(const std::u16string& file, const std::u16string& parameters) = 0;
    // Ends the process at once with this exit code, as a stopped script does:
    // it never returns.
    virtual void Exit(int code) = 0;
};

// Carries out the next step of the script. False when there is nothing to do
// now (the script is over).
bool StepScript(ScriptState& script, ScriptedProgram& program);

}  // namespace ppc::scripts
