// Where the thread's next message comes from: posted messages, the quit
// request, input from the stylus and keys, painting, timers, and, when the
// program waits with nothing to do, the device script.
#include <algorithm>

#include "kernel/device.h"
#include "shell/shell.h"
#include "windows/input.h"
#include "windows/instances.h"
#include "windows/script_runner.h"
#include "windows/session.h"
#include "windows/window.h"

namespace ppc::windows {

namespace {

// The first window, parents before their children, that waits for painting.
HWND FindWindowToPaint(HWND handle) {
    Window* window = FindWindowObject(handle);
    if (!window || !window->IsVisibleFlag()) return nullptr;
    if (!window->invalid.Empty()) return handle;
    for (HWND child : window->children)
        if (HWND found = FindWindowToPaint(child)) return found;
    return nullptr;
}

HWND FindAnyWindowToPaint() {
    for (HWND topLevel : TopLevelWindows())
        if (HWND found = FindWindowToPaint(topLevel)) return found;
    return nullptr;
}

bool TakeDueTimer(MSG& message, bool remove) {
    Session& session = CurrentSession();
    uint64_t now = kernel::MonotonicMilliseconds();
    for (Timer& timer : session.timers) {
        if (timer.due > now) continue;
        message = MSG{timer.window, WM_TIMER, timer.id, reinterpret_cast<LPARAM>(timer.procedure), DWORD(now), {0, 0}};
        if (remove) timer.due = now + std::max<UINT>(timer.interval, 1);
        return true;
    }
    return false;
}

uint64_t NextTimerDue() {
    uint64_t due = UINT64_MAX;
    for (const Timer& timer : CurrentSession().timers) due = std::min(due, timer.due);
    return due;
}

void PollDisplay(Session& session, int timeout) {
    if (!session.display) return;
    for (const display::InputEvent& event : session.display->Wait(timeout)) {
        if (event.kind == display::InputEvent::Kind::Quit)
            session.closeRequested = true;
        else
            session.input.push_back(event);
    }
}

// The shell closes a program by sending WM_CLOSE to its top-level window:
// the active one when a script ends, the program's own main window when the
// host asks (a signal, the host window's close button).
void CloseProgram(Session& session, bool activeFirst) {
    HWND target = activeFirst ? session.active : nullptr;
    if (!FindWindowObject(target) || session.closeAttempts > 0) {
        // The active window did not close the program (a dialog, say): try
        // the program's own top-level windows.
        for (HWND topLevel : TopLevelWindows()) {
            Window* window = FindWindowObject(topLevel);
            if (window && !window->owner && !shell::IsShellWindow(topLevel)) {
                target = topLevel;
                break;
            }
        }
    }
    ++session.closeAttempts;
    if (FindWindowObject(target)) PostMessage(target, WM_CLOSE, 0, 0);
}

}  // namespace

void WaitForHost(int timeout) { PollDisplay(CurrentSession(), timeout); }

bool NextMessage(MSG& message, bool remove, bool wait) {
    Session& session = CurrentSession();
    uint64_t lastPoll = 0;
    for (;;) {
        uint64_t now = kernel::MonotonicMilliseconds();
        if (now - lastPoll >= 10 || lastPoll == 0) {
            PollDisplay(session, 0);
            lastPoll = now ? now : 1;
        }
        if (session.closeRequested.exchange(false)) CloseProgram(session, false);
        ServeForeignRequests();

        if (!session.posted.empty()) {
            message = session.posted.front();
            if (remove) session.posted.pop_front();
            session.lastMessage = message;
            return message.message != WM_QUIT;
        }
        if (session.quitPosted) {
            message = MSG{nullptr, WM_QUIT, WPARAM(session.quitCode), 0, GetTickCount(), {0, 0}};
            if (remove) session.quitPosted = false;
            session.lastMessage = message;
            return false;
        }
        if (!session.input.empty()) {
            display::InputEvent event = session.input.front();
            if (!remove) {
                // Peeking at input must not consume it; say that something waits.
                if (ToMessage(event, message, false)) return true;
            }
            session.input.pop_front();
            if (ToMessage(event, message, true)) {
                session.lastMessage = message;
                return true;
            }
            continue;
        }
        if (HWND toPaint = FindAnyWindowToPaint()) {
            message = MSG{toPaint, WM_PAINT, 0, 0, GetTickCount(), {0, 0}};
            return true;
        }
        if (TakeDueTimer(message, remove)) {
            session.lastMessage = message;
            return true;
        }
        // Nothing to do: show the screen, then let the script or the user act.
        if (session.screenDirty && session.display) {
            session.display->Present(ComposeScreen());
            session.screenDirty = false;
        }
        if (!wait) {
            message = MSG{};
            return true;
        }
        if (session.scripted && StepScript(session)) continue;
        if (session.scriptFinished && session.display && session.display->IsHeadless()) {
            CloseProgram(session, true);
            if (session.closeAttempts > 3) {
                kernel::Warn("the program did not close after its script ended");
                kernel::Trace("exit 3");
                std::exit(3);
            }
            continue;
        }
        uint64_t due = NextTimerDue();
        now = kernel::MonotonicMilliseconds();
        int timeout = due == UINT64_MAX ? 1000 : int(std::min<uint64_t>(due > now ? due - now : 0, 1000));
        PollDisplay(session, timeout);
        lastPoll = kernel::MonotonicMilliseconds();
    }
}

}  // namespace ppc::windows
