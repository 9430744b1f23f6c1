// Where the thread's next message comes from: work sent by other threads,
// posted messages, the quit request, input from the stylus and keys (on the
// thread that shows the screen), painting, timers, and, when the program
// waits with nothing to do, the device script.
#include <algorithm>
#include <atomic>

#include "kernel/clock.h"
#include "kernel/diagnostics.h"
#include "kernel/trace.h"
#include "kernel/device_lock.h"
#include "windows/upper_layers.h"
#include "windows/device_state.h"
#include "windows/input.h"
#include "windows/instances.h"
#include "windows/message_loop.h"
#include "windows/scripted_program.h"
#include "windows/activation.h"
#include "windows/thread_queue.h"
#include "windows/window.h"

namespace ppc::windows {

namespace {

// The first window of this thread, parents before their children, that waits for painting.
HWND FindWindowToPaint(HWND handle, DWORD thread) {
    Window* window = FindWindowObject(handle);
    if (!window || !window->IsVisibleFlag()) return nullptr;
    if (window->ownerThread == thread && !window->invalid.Empty()) return handle;
    for (HWND child : window->children)
        if (HWND found = FindWindowToPaint(child, thread)) return found;
    return nullptr;
}

HWND FindAnyWindowToPaint(DWORD thread) {
    for (HWND topLevel : TopLevelWindows())
        if (HWND found = FindWindowToPaint(topLevel, thread)) return found;
    return nullptr;
}

bool TakeDueTimer(ThreadQueue& queue, MSG& message, bool remove) {
    uint64_t now = kernel::MonotonicMilliseconds();
    for (Timer& timer : queue.timers) {
        if (timer.due > now) continue;
        message = MSG{timer.window, WM_TIMER, timer.id, reinterpret_cast<LPARAM>(timer.procedure), DWORD(now), {0, 0}};
        if (remove) timer.due = now + std::max<UINT>(timer.interval, 1);
        return true;
    }
    return false;
}

void PollDisplay(DeviceState& device, int timeout) {
    if (!device.display) return;
    if (timeout != 0) ListenBeforeWaiting();
    std::vector<display::InputEvent> events;
    {
        // Other threads run while this one waits for the host.
        kernel::UnlockedWhileBlocked unlocked;
        events = device.display->Wait(timeout);
    }
    using Kind = display::InputEvent::Kind;
    for (const display::InputEvent& event : events) {
        switch (event.kind) {
            case Kind::Quit:
                device.closeRequested = true;
                break;
            // What the shared screen tells of the device as a whole.
            case Kind::Foreground:
                ForegroundMovedToAnotherProgram(reinterpret_cast<HWND>(uintptr_t(event.window)));
                break;
            case Kind::Activate:
                ProgramBackInFront(nullptr);
                break;
            case Kind::PressButton:
                device.display->Shared()->ButtonPressed(PressButtonHere(device, event.text));
                break;
            default:
                device.input.push_back(event);
                break;
        }
    }
}

// The shell closes a program by sending WM_CLOSE to its top-level window:
// the active one when a script ends, the program's own main window when the
// host asks (a signal, the host window's close button).
void CloseProgram(DeviceState& device, bool activeFirst) {
    HWND target = activeFirst ? CurrentQueue().active : nullptr;
    if (!FindWindowObject(target) || device.closeAttempts > 0) {
        // The active window did not close the program (a dialog, say): try
        // the program's own top-level windows.
        for (HWND topLevel : TopLevelWindows()) {
            Window* window = FindWindowObject(topLevel);
            if (window && !window->owner && !IsShellWindow(topLevel)) {
                target = topLevel;
                break;
            }
        }
    }
    ++device.closeAttempts;
    if (FindWindowObject(target)) PostMessage(target, WM_CLOSE, 0, 0);
}

bool TakeInput(DeviceState& device, ThreadQueue& queue, MSG& message, bool remove) {
    while (!device.input.empty()) {
        display::InputEvent event = device.input.front();
        if (!remove) {
            // Peeking at input must not consume it; say that something waits.
            if (ToMessage(event, message, false)) return true;
        }
        device.input.pop_front();
        if (ToMessage(event, message, true)) {
            queue.lastMessage = message;
            return true;
        }
    }
    return false;
}

std::atomic<uint64_t> turns{0};

}  // namespace

uint64_t MessageTurn() { return turns.load(std::memory_order_relaxed); }

void WaitForHost(int timeout) { PollDisplay(Device(), timeout); }

uint64_t NextTimerDue() {
    uint64_t due = UINT64_MAX;
    for (const Timer& timer : CurrentQueue().timers) due = std::min(due, timer.due);
    return due;
}

bool NextMessage(MSG& message, bool remove, bool wait) {
    DeviceState& device = Device();
    ThreadQueue& queue = CurrentQueue();
    const bool showsScreen = queue.threadId == device.displayThread;
    uint64_t lastPoll = 0;
    for (;;) {
        turns.fetch_add(1, std::memory_order_relaxed);
        // What the last message changed of this program's windows, other
        // programs see before the next is handled.
        PublishChangedTopLevelWindows();
        // Messages sent by other threads are handled inside the wait, never returned.
        ServeSentWork();
        uint64_t now = kernel::MonotonicMilliseconds();
        if (showsScreen) {
            if (now - lastPoll >= 10 || lastPoll == 0) {
                PollDisplay(device, 0);
                lastPoll = now ? now : 1;
            }
            if (device.closeRequested.exchange(false)) CloseProgram(device, false);
            ServeForeignRequests();
        }

        if (!queue.posted.empty()) {
            message = queue.posted.front();
            if (remove) queue.posted.pop_front();
            queue.lastMessage = message;
            return message.message != WM_QUIT;
        }
        if (queue.quitPosted) {
            message = MSG{nullptr, WM_QUIT, WPARAM(queue.quitCode), 0, GetTickCount(), {0, 0}};
            if (remove) queue.quitPosted = false;
            queue.lastMessage = message;
            return false;
        }
        if (showsScreen && TakeInput(device, queue, message, remove)) return true;
        // Input that the shell took for itself may have posted a message (a soft key's command).
        if (!queue.posted.empty()) continue;
        if (HWND toPaint = FindAnyWindowToPaint(queue.threadId)) {
            message = MSG{toPaint, WM_PAINT, 0, 0, GetTickCount(), {0, 0}};
            return true;
        }
        if (TakeDueTimer(queue, message, remove)) {
            queue.lastMessage = message;
            return true;
        }
        // Nothing to do: show the screen, then let the script or the user act.
        if (showsScreen && device.screenDirty && device.display) {
            if (display::SharedScreen* shared = device.display->Shared()) {
                std::vector<display::LayerPart> parts;
                const gdi::Surface& layer = ComposeLayer(parts);
                shared->PresentLayer(layer, parts);
            } else if (!device.display->IsHeadless()) {
                // A headless screen shows nothing: a snap composes what it writes.
                device.display->Present(ComposeScreen());
            }
            device.screenDirty = false;
        }
        if (!wait) {
            message = MSG{};
            return true;
        }
        if (showsScreen) {
            // Everything is drawn and committed: a script of another program may go on.
            // FIXME: only this thread's timers: another thread's are not stepped to in virtual time.
            if (display::SharedScreen* shared = device.display ? device.display->Shared() : nullptr)
                shared->Idle(NextTimerDue());
            if (device.script.running && StepScript(device)) continue;
            if (device.script.finished && device.display && device.display->IsHeadless()) {
                CloseProgram(device, true);
                if (device.closeAttempts > 3) {
                    kernel::Warn("the program did not close after its script ended");
                    kernel::Trace("exit 3");
                    std::exit(3);
                }
                continue;
            }
        }
        uint64_t due = NextTimerDue();
        now = kernel::MonotonicMilliseconds();
        // Without a timer the thread sleeps until something wakes it: input,
        // a posted or sent message, a signal, another program's request.
        int timeout = due == UINT64_MAX ? -1 : int(std::min<uint64_t>(due > now ? due - now : 0, 1000));
        // What arrived while this thread last let go of the lock (a quick poll
        // of the host takes the wake-up with it) is handled before waiting.
        if (!queue.posted.empty() || !queue.sent.empty() || queue.quitPosted) continue;
        if (showsScreen) {
            PollDisplay(device, timeout);
            lastPoll = kernel::MonotonicMilliseconds();
        } else {
            if (timeout != 0) ListenBeforeWaiting();
            kernel::WaitOnDeviceLock(queue.arrived, timeout);
        }
    }
}

}  // namespace ppc::windows
