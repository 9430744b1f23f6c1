// The device script's steps: its input as the host's, its waits in the
// device's time, its screenshots, the programs it starts.
#include "scripts/script_runner.h"

#include <algorithm>
#include <chrono>

#include "kernel/clock.h"
#include "kernel/diagnostics.h"
#include "kernel/unicode_text.h"
#include "scripts/png_file.h"

namespace ppc::scripts {

namespace {

using Event = display::InputEvent;

void StopScript(ScriptedProgram& program, const std::string& message) {
    kernel::Warn(message);
    program.Exit(2);
}

void StopScript(ScriptedProgram& program, int line, const std::string& message) {
    StopScript(program, "script line " + std::to_string(line) + ": " + message);
}

uint64_t HostMilliseconds() {
    using namespace std::chrono;
    return uint64_t(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

void Queue(ScriptedProgram& program, const Event& event) {
    // On a shared screen the device sends it where it goes, whichever program that is.
    if (display::SharedScreen* shared = program.SharedScreen())
        shared->RouteInput(event);
    else
        program.QueueInput(event);
}

void PressButton(ScriptedProgram& program, const ScriptCommand& command) {
    display::SharedScreen* shared = program.SharedScreen();
    // The active window is the foreground program's, which may be another one.
    if (shared && !shared->InFront() && shared->PressButtonInFront(command.text)) return;
    if (program.PressButton(command.text)) return;
    StopScript(program, command.line, "no button \"" + kernel::ToUtf8(command.text) + "\" in the active window");
}

}  // namespace

bool StepScript(ScriptState& script, ScriptedProgram& program) {
    if (script.waiting) {
        // The program runs on meanwhile: timers fire and host input arrives.
        uint64_t now = kernel::MonotonicMilliseconds();
        if (now >= script.waitUntil) {
            script.waiting = false;
            return true;
        }
        uint64_t next = std::min(script.waitUntil, program.NextTimerDue());
        if (display::SharedScreen* shared = program.SharedScreen(); shared && kernel::ClockIsVirtual()) {
            // The device's clock is every program's: it steps to the next timer
            // due in any of them, once each has done what the last step caused.
            next = std::min(next, shared->Synchronize());
            now = kernel::MonotonicMilliseconds();
            if (now >= script.waitUntil) return true;
        }
        if (!kernel::ClockIsVirtual()) {
            if (next > now) program.WaitForHost(int(next - now));
            return true;
        }
        // Virtual time steps from one due timer to the next, each step taken
        // only once the program is idle, so the same ticks fire on every run
        // however long each takes. The wait still lasts its real time, for
        // other programs on the device.
        const uint64_t hostDue = script.waitHostStarted + (next - script.waitStarted);
        if (const uint64_t host = HostMilliseconds(); host < hostDue) {
            program.WaitForHost(int(hostDue - host));
            if (HostMilliseconds() < hostDue) return true;  // woken early: serve what woke it first
        }
        if (next > now) kernel::AdvanceClock(next - now);
        return true;
    }
    if (script.next >= script.commands.size()) {
        // The parser's message already names the line.
        if (script.error) StopScript(program, script.error->message);
        script.finished = true;
        script.running = false;
        // From here on the program runs in real time, as one without a script.
        kernel::UseVirtualClock(false);
        return false;
    }
    if (display::SharedScreen* shared = program.SharedScreen()) {
        // Each command acts on the device as it stands once every program has
        // done what the last one caused, and this one has taken what came back.
        shared->Synchronize();
        if (program.InputQueued()) return true;
        program.WaitForHost(0);
        if (program.InputQueued() || program.WorkWaiting()) return true;
    }
    const ScriptCommand& command = script.commands[script.next++];
    using Kind = ScriptCommand::Kind;
    switch (command.kind) {
        case Kind::Tap:
            Queue(program, Event{Event::Kind::StylusDown, command.x, command.y});
            Queue(program, Event{Event::Kind::StylusUp, command.x, command.y});
            break;
        case Kind::Down:
            Queue(program, Event{Event::Kind::StylusDown, command.x, command.y});
            break;
        case Kind::Up:
            Queue(program, Event{Event::Kind::StylusUp, command.x, command.y});
            break;
        case Kind::Key: {
            Event down{Event::Kind::KeyDown};
            down.virtualKey = command.virtualKey;
            down.control = command.control;
            down.shift = command.shift;
            Event up = down;
            up.kind = Event::Kind::KeyUp;
            Queue(program, down);
            Queue(program, up);
            break;
        }
        case Kind::Type:
            for (char16_t character : command.text) {
                Event typed{Event::Kind::Character};
                typed.character = character;
                Queue(program, typed);
            }
            break;
        case Kind::Button:
            PressButton(program, command);
            break;
        case Kind::Wait:
            script.waiting = true;
            script.waitStarted = kernel::MonotonicMilliseconds();
            script.waitUntil = script.waitStarted + uint64_t(std::max(command.milliseconds, 0));
            script.waitHostStarted = HostMilliseconds();
            break;
        case Kind::Snap: {
            std::string error;
            display::SharedScreen* shared = program.SharedScreen();
            // On a shared screen the device writes its whole screen, every program's windows.
            if (shared ? !shared->Snap(command.path, &error) : !WritePng(program.ComposeScreen(), command.path, &error))
                StopScript(program, command.line, "cannot write the screenshot: " + error);
            break;
        }
        case Kind::Start:
            // As another program would start it; a program that cannot start is traced, and the script goes on.
            // The device's screen hears of the start from the start itself.
            program.StartProgram(command.text, command.parameters);
            break;
    }
    return true;
}

}  // namespace ppc::scripts
