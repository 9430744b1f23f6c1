#include "windows/script_runner.h"

#include <algorithm>
#include <chrono>

#include "kernel/clock.h"
#include "kernel/diagnostics.h"
#include "kernel/unicode_text.h"
#include "scripts/png_file.h"
#include "windows/upper_layers.h"
#include "windows/input.h"
#include "windows/message_loop.h"
#include "windows/thread_queue.h"
#include "windows/window.h"

namespace ppc::windows {

namespace {

using Event = display::InputEvent;

// Ends the process with code 2, so callers need no path for a failed command.
[[noreturn]] void StopScript(const std::string& message) {
    kernel::Warn(message);
    ExitProgram(2);
}

[[noreturn]] void StopScript(int line, const std::string& message) {
    StopScript("script line " + std::to_string(line) + ": " + message);
}

// Drops the mnemonic marks and the case, so a script's "ok" matches a button titled "&OK". Both
// sides of a comparison must be folded.
std::u16string Folded(std::u16string_view text) {
    std::u16string folded;
    for (char16_t character : text)
        if (character != u'&') folded.push_back(towupper(character));
    return folded;
}

// Real elapsed time, unaffected by changes to the wall clock. It is kept apart from the kernel's
// clock, which may be virtual.
uint64_t HostMilliseconds() {
    using namespace std::chrono;
    return uint64_t(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

void QueueTap(DeviceState& device, POINT point) {
    device.input.push_back(Event{Event::Kind::StylusDown, int(point.x), int(point.y)});
    device.input.push_back(Event{Event::Kind::StylusUp, int(point.x), int(point.y)});
}

// A button with this label in the active window (a dialog or message box).
HWND FindButton(HWND handle, const std::u16string& label) {
    Window* window = FindWindowObject(handle);
    if (!window) return nullptr;
    for (HWND child : window->children) {
        Window* control = FindWindowObject(child);
        // Skipping a hidden control skips its children too, so a button on a hidden page is not
        // found.
        if (!control || !control->IsVisibleFlag()) continue;
        if (control->windowClass && Folded(control->windowClass->name) == u"BUTTON" &&
            Folded(control->title) == label)
            return child;
        if (HWND inner = FindButton(child, label)) return inner;
    }
    return nullptr;
}

void Queue(DeviceState& device, const Event& event) {
    // On a shared screen the device sends it where it goes, whichever program that is.
    if (display::SharedScreen* shared = SharedScreen())
        shared->RouteInput(event);
    else
        device.input.push_back(event);
}

void PressButton(DeviceState& device, const scripts::ScriptCommand& command) {
    display::SharedScreen* shared = SharedScreen();
    // The active window is the foreground program's, which may be another one.
    if (shared && !shared->InFront() && shared->PressButtonInFront(command.text)) return;
    if (PressButtonHere(device, command.text)) return;
    StopScript(command.line, "no button \"" + kernel::ToUtf8(command.text) + "\" in the active window");
}

}  // namespace

bool PressButtonHere(DeviceState& device, const std::u16string& text) {
    std::u16string label = Folded(text);
    if (HWND button = FindButton(CurrentQueue().active, label)) {
        Window* window = FindWindowObject(button);
        POINT origin = ScreenOrigin(*window);
        POINT centre{origin.x + window->Width() / 2, origin.y + window->Height() / 2};
        if (WindowAtScreenPoint(centre) == button)
            QueueTap(device, centre);
        else
            PostMessage(button, BM_CLICK, 0, 0);  // covered (by the input panel, say): press it directly
        return true;
    }
    if (label == u"OK" && NavigationOkShown()) {
        RECT ok = NavigationOkRectangle();
        QueueTap(device, POINT{(ok.left + ok.right) / 2, (ok.top + ok.bottom) / 2});
        return true;
    }
    return false;
}

bool StepScript(DeviceState& device) {
    ScriptState& script = device.script;
    if (script.waiting) {
        // The program runs on meanwhile: timers fire and host input arrives.
        uint64_t now = kernel::MonotonicMilliseconds();
        if (now >= script.waitUntil) {
            script.waiting = false;
            return true;
        }
        uint64_t next = std::min(script.waitUntil, NextTimerDue());
        if (display::SharedScreen* shared = SharedScreen(); shared && kernel::ClockIsVirtual()) {
            // The device's clock is every program's: it steps to the next timer
            // due in any of them, once each has done what the last step caused.
            next = std::min(next, shared->Synchronize());
            now = kernel::MonotonicMilliseconds();
            if (now >= script.waitUntil) return true;
        }
        if (!kernel::ClockIsVirtual()) {
            if (next > now) WaitForHost(int(next - now));
            return true;
        }
        // Virtual time steps from one due timer to the next, each step taken
        // only once the program is idle, so the same ticks fire on every run
        // however long each takes. The wait still lasts its real time, for
        // other programs on the device.
        const uint64_t hostDue = script.waitHostStarted + (next - script.waitStarted);
        if (const uint64_t host = HostMilliseconds(); host < hostDue) {
            WaitForHost(int(hostDue - host));
            if (HostMilliseconds() < hostDue) return true;  // woken early: serve what woke it first
        }
        if (next > now) kernel::AdvanceClock(next - now);
        return true;
    }
    if (script.next >= script.commands.size()) {
        // The parser's message already names the line.
        if (script.error) StopScript(script.error->message);
        script.finished = true;
        script.running = false;
        // From here on the program runs in real time, as one without a script.
        kernel::UseVirtualClock(false);
        return false;
    }
    if (display::SharedScreen* shared = SharedScreen()) {
        // Each command acts on the device as it stands once every program has
        // done what the last one caused, and this one has taken what came back.
        shared->Synchronize();
        if (!device.input.empty()) return true;
        const size_t before = device.input.size();
        WaitForHost(0);
        if (device.input.size() != before || !CurrentQueue().posted.empty() || device.screenDirty) return true;
    }
    const scripts::ScriptCommand& command = script.commands[script.next++];
    using Kind = scripts::ScriptCommand::Kind;
    switch (command.kind) {
        case Kind::Tap:
            Queue(device, Event{Event::Kind::StylusDown, command.x, command.y});
            Queue(device, Event{Event::Kind::StylusUp, command.x, command.y});
            break;
        case Kind::Down:
            Queue(device, Event{Event::Kind::StylusDown, command.x, command.y});
            break;
        case Kind::Up:
            Queue(device, Event{Event::Kind::StylusUp, command.x, command.y});
            break;
        case Kind::Key: {
            Event down{Event::Kind::KeyDown};
            down.virtualKey = command.virtualKey;
            down.control = command.control;
            down.shift = command.shift;
            Event up = down;
            up.kind = Event::Kind::KeyUp;
            Queue(device, down);
            Queue(device, up);
            break;
        }
        case Kind::Type:
            for (char16_t character : command.text) {
                Event typed{Event::Kind::Character};
                typed.character = character;
                Queue(device, typed);
            }
            break;
        case Kind::Button:
            PressButton(device, command);
            break;
        case Kind::Wait:
            script.waiting = true;
            script.waitStarted = kernel::MonotonicMilliseconds();
            script.waitUntil = script.waitStarted + uint64_t(std::max(command.milliseconds, 0));
            script.waitHostStarted = HostMilliseconds();
            break;
        case Kind::Snap: {
            std::string error;
            display::SharedScreen* shared = SharedScreen();
            // On a shared screen the device writes its whole screen, every program's windows.
            if (shared ? !shared->Snap(command.path, &error) : !scripts::WritePng(ComposeScreen(), command.path, &error))
                StopScript(command.line, "cannot write the screenshot: " + error);
            break;
        }
        case Kind::Start:
            // As another program would start it; a program that cannot start is traced, and the script goes on.
            // The device's screen hears of the start from the start itself.
            ShellStartsProgram(command.text, command.parameters);
            break;
    }
    return true;
}

}  // namespace ppc::windows
