// Visibility, z-order, activation, the keyboard focus and the stylus capture.
#include <algorithm>

#include "kernel/trace.h"
#include "windows/upper_layers.h"
#include "windows/instances.h"
#include "windows/device_state.h"
#include "windows/send_message.h"
#include "windows/thread_queue.h"
#include "windows/window.h"
#include "windows/activation.h"
#include "windows/painting.h"

using namespace ppc::windows;

namespace ppc::windows {


namespace {

// Decides which window is active, focused, in front and holding the stylus, and sends the messages
// that go with each change. Most activating calls end in Activate, which updates the calling
// thread's queue, the device's foreground, the z-order and the shared screen; ReturnToFront covers
// a window that stayed active while another program was in front. Active window and focus belong
// to a thread, foreground and capture to the device. The window order runs from back to front.
// Sending a message runs program code, so handles are often looked up again afterwards.
void MoveToFront(std::vector<HWND>& order, HWND handle) {
    auto found = std::find(order.begin(), order.end(), handle);
    if (found == order.end()) return;
    order.erase(found);
    // Topmost windows (the input panel, menus) stay above the others.
    auto position = order.end();
    Window* window = FindWindowObject(handle);
    // With the order A, B, P and P topmost, moving A first leaves B, P; the position then steps
    // back over P, giving B, A, P. A topmost window skips this and goes to the very end.
    if (window && !(window->exStyle & WS_EX_TOPMOST)) {
        while (position != order.begin()) {
            Window* above = FindWindowObject(*(position - 1));
            if (!above || !(above->exStyle & WS_EX_TOPMOST)) break;
            --position;
        }
    }
    order.insert(position, handle);
}

// Shell windows are refused so that a menu or the input panel can show without taking the
// activation from the program's window.
bool CanActivate(HWND handle) {
    Window* window = FindWindowObject(handle);
    return window && !window->IsChild() && window->IsVisibleFlag() && !(window->style & WS_DISABLED) &&
           !IsShellWindow(handle);
}

void TraceForeground(const Window& window) {
    kernel::Trace("foreground " + kernel::TraceQuote(window.windowClass->name) + " " + kernel::TraceQuote(window.title));
}

// Tells the shared screen where this program's activation went.
void TellSharedScreen(HWND handle) {
    // Call this after device.foreground is updated, since both branches compare with it. When a
    // thread merely lets go of a window that was not in front, neither branch applies and the
    // claim stands.
    display::SharedScreen* shared = SharedScreen();
    if (!shared) return;
    DeviceState& device = Device();
    if (handle && device.foreground == handle)
        shared->ClaimForeground(uint64_t(reinterpret_cast<uintptr_t>(handle)));
    else if (!handle && !device.foreground)
        shared->ReleaseForeground();
}

// Works on the calling thread's queue. The old window hears first, then the focus is dropped, then
// the state changes, and the new window hears last. A null handle leaves the thread with no active
// window.
void Activate(HWND handle, WORD how) {
    ThreadQueue& queue = CurrentQueue();
    HWND previous = queue.active;
    // A window that is already active gets no second WM_ACTIVATE; ReturnToFront exists because of
    // this early return.
    if (previous == handle) return;
    // A window that lost the foreground to another program heard so then.
    const bool heardAlready = SharedScreen() && Device().foreground && Device().foreground != previous &&
                              !FindWindowObject(Device().foreground);
    // The window that loses the foreground may be another program's.
    HWND leaving = FindWindowObject(previous) && !heardAlready ? previous : Device().foreground;
    if (FindWindowObject(previous) && !heardAlready)
        Send(previous, WM_ACTIVATE, MAKEWPARAM(WA_INACTIVE, 0), reinterpret_cast<LPARAM>(handle));
    // The focus does not stay behind in a window that is no longer active.
    if (queue.focus && TopLevelOf(queue.focus) != handle) {
        // The focus is cleared before the message goes out, so a handler that calls GetFocus gets
        // null and not the window losing it.
        HWND focus = queue.focus;
        queue.focus = nullptr;
        Send(focus, WM_KILLFOCUS, 0, 0);
        FocusChanged(nullptr);
    }
    queue.active = handle;
    DeviceState& device = Device();
    // The device's foreground follows the thread that activates, unless a
    // thread only lets go of a window that was not in front.
    if (handle || device.foreground == previous) device.foreground = handle;
    TellSharedScreen(handle);
    // With nothing to activate, the bars are still brought up to date, but no window is raised or
    // told.
    Window* window = FindWindowObject(handle);
    if (!window) {
        ActiveWindowChanged();
        return;
    }
    MoveToFront(TopLevelOrder(), handle);
    // The owner remembers this window, so that a later request for a disabled owner can lead to
    // its dialog.
    if (window->owner)
        if (Window* owner = FindWindowObject(window->owner)) owner->lastActivePopup = handle;
    MarkScreenDirty();
    ActiveWindowChanged();
    TraceForeground(*window);
    // Sent last, so the handler already finds itself active, in front and raised, and may set the
    // focus.
    Send(handle, WM_ACTIVATE, MAKEWPARAM(how, 0), reinterpret_cast<LPARAM>(leaving));
}

// The program's topmost window that can take the activation, preferring `wanted`.
HWND WindowToBringBack(HWND wanted) {
    // Tries the wanted window, then its last active popup, then the window that was in front when
    // the program left, and at last the others from front to back.
    if (CanActivate(wanted)) return wanted;
    // A window kept disabled by its modal dialog comes back as that dialog.
    if (Window* window = FindWindowObject(wanted))
        if (CanActivate(window->lastActivePopup)) return window->lastActivePopup;
    if (CanActivate(Device().foregroundBeforeLeaving)) return Device().foregroundBeforeLeaving;
    std::vector<HWND> order = TopLevelWindows();
    for (auto other = order.rbegin(); other != order.rend(); ++other)
        if (CanActivate(*other)) return *other;
    return nullptr;
}

// On the window's own thread: the program is in front again with it.
void ReturnToFront(HWND target) {
    // The target must exist and belong to the calling thread, because its queue is compared here
    // and the object is dereferenced for the trace.
    ThreadQueue& queue = CurrentQueue();
    if (queue.active != target) {
        Activate(target, WA_ACTIVE);
        return;
    }
    // Still this thread's active window: it only hears that it is in front again.
    DeviceState& device = Device();
    // Read before the foreground is overwritten, because the message below names the window that
    // is leaving.
    HWND leaving = device.foreground;
    device.foreground = target;
    MoveToFront(TopLevelOrder(), target);
    TellSharedScreen(target);
    MarkScreenDirty();
    ActiveWindowChanged();
    TraceForeground(*FindWindowObject(target));
    Send(target, WM_ACTIVATE, MAKEWPARAM(WA_ACTIVE, 0), reinterpret_cast<LPARAM>(leaving));
}

}  // namespace

// Used when a window is hidden while active. If no other window qualifies, Activate gets null and
// the thread's active window is cleared.
void ActivateNextAfter(HWND leaving) {
    Window* window = FindWindowObject(leaving);
    HWND next = nullptr;
    // The owner comes back first, as when a dialog ends.
    if (window && window->owner && CanActivate(window->owner)) next = window->owner;
    if (!next) {
        std::vector<HWND> order = TopLevelWindows();
        // The leaving window is skipped by handle, so it is not chosen even if it could still be
        // activated.
        for (auto other = order.rbegin(); other != order.rend(); ++other)
            if (*other != leaving && CanActivate(*other)) {
                next = *other;
                break;
            }
    }
    Activate(next, WA_ACTIVE);
}

void ActivateForeground(HWND handle, bool ownedToo) {
    Window* window = FindWindowObject(handle);
    if (!window) return;
    HWND target = TopLevelOf(handle);
    if (ownedToo) {
        Window* topLevel = FindWindowObject(target);
        // The popup counts only while it can be activated and is still owned by this window.
        if (topLevel && CanActivate(topLevel->lastActivePopup) &&
            FindWindowObject(topLevel->lastActivePopup)->owner == target)
            target = topLevel->lastActivePopup;
    }
    if (!CanActivate(target)) {
        // Its owned window (a modal dialog) keeps it disabled: raise that one.
        for (HWND other : TopLevelWindows()) {
            Window* candidate = FindWindowObject(other);
            // The target changes while the loop runs: once a dialog is chosen, a later window in
            // the list that it owns takes its place, so nested dialogs can be followed.
            if (candidate && candidate->owner == target && CanActivate(other)) target = other;
        }
    }
    if (ownedToo && target != TopLevelOf(handle)) MoveToFront(TopLevelOrder(), TopLevelOf(handle));
    if (CurrentQueue().active == target) {
        display::SharedScreen* shared = SharedScreen();
        // Activate would return at once for the active window, so coming back from behind another
        // program needs ReturnToFront.
        if (shared && !shared->InFront()) {
            ReturnToFront(target);
            return;
        }
        // Already active here: the program still comes to the front.
        TraceForeground(*FindWindowObject(target));
        return;
    }
    Activate(target, WA_ACTIVE);
}

// The thread's active window is left alone here; only the device's foreground moves. That lets
// ReturnToFront recognise the window later, and Activate skip a second WA_INACTIVE.
void ForegroundMovedToAnotherProgram(HWND foreground) {
    DeviceState& device = Device();
    HWND leaving = device.foreground;
    device.foreground = foreground;
    if (FindWindowObject(leaving)) {
        // Kept for WindowToBringBack, which falls back on it when the wanted window cannot come to
        // the front.
        device.foregroundBeforeLeaving = leaving;
        Send(leaving, WM_ACTIVATE, MAKEWPARAM(WA_INACTIVE, 0), reinterpret_cast<LPARAM>(foreground));
    }
    ActiveWindowChanged();
    MarkScreenDirty();
}

void ProgramBackInFront(HWND wanted) {
    HWND target = WindowToBringBack(wanted);
    if (!target) {
        // Nothing here can be in front: the next program is.
        if (display::SharedScreen* shared = SharedScreen()) shared->ReleaseForeground();
        return;
    }
    // The active window is kept per thread, so the return has to run on the thread that owns the
    // target.
    DWORD owner = FindWindowObject(target)->ownerThread;
    if (owner != CurrentQueue().threadId) {
        RunOnThread(owner, [target] {
            // The window may have been destroyed before its thread gets to this, so it is looked
            // up again.
            if (FindWindowObject(target)) ReturnToFront(target);
            return LRESULT(TRUE);
        }, FALSE);
        return;
    }
    ReturnToFront(target);
}

}  // namespace ppc::windows

// Returns whether the window was visible before, not whether the call worked. Each command except
// SW_HIDE and SW_MINIMIZE counts as showing.
BOOL ShowWindow(HWND handle, int command) {
    Window* window = FindWindowObject(handle);
    if (!window) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    bool wasVisible = window->IsVisibleFlag();
    bool show = command != SW_HIDE && command != SW_MINIMIZE;
    if (show != wasVisible) {
        Send(handle, WM_SHOWWINDOW, show ? TRUE : FALSE, 0);
        // The WM_SHOWWINDOW handler may destroy the window, so the old pointer must not be used
        // after it.
        window = FindWindowObject(handle);
        if (!window) return wasVisible;
        if (show) {
            window->style |= WS_VISIBLE;
            InvalidateWhole(*window, true);
        } else {
            // Cleared before the next window is looked for, so that CanActivate already refuses
            // this one.
            window->style &= ~WS_VISIBLE;
            ThreadQueue& queue = CurrentQueue();
            if (queue.focus && (queue.focus == handle || IsChild(handle, queue.focus))) SetFocus(nullptr);
            if (!window->IsChild() && queue.active == handle) ActivateNextAfter(handle);
        }
        MarkScreenDirty();
    }
    // Tested apart from the change of visibility: SW_SHOW on a visible window still activates it,
    // while other showing commands leave the activation where it is.
    bool activates = command == SW_SHOW || command == SW_SHOWNORMAL || command == SW_RESTORE;
    if (show && activates && !window->IsChild() && CanActivate(handle)) Activate(handle, WA_ACTIVE);
    return wasVisible ? TRUE : FALSE;
}

BOOL IsWindowVisible(HWND handle) {
    Window* window = FindWindowObject(handle);
    return window && IsReallyVisible(*window) ? TRUE : FALSE;
}

BOOL EnableWindow(HWND handle, BOOL enable) {
    Window* window = FindWindowObject(handle);
    if (!window) return FALSE;
    bool wasDisabled = (window->style & WS_DISABLED) != 0;
    // Equal values mean a real change: enabling (true) a disabled window (true), or disabling
    // (false) an enabled one (false). Otherwise no message is sent.
    if (bool(enable) == wasDisabled) {
        if (enable)
            window->style &= ~WS_DISABLED;
        else
            window->style |= WS_DISABLED;
        ThreadQueue& queue = CurrentQueue();
        if (!enable && queue.focus && (queue.focus == handle || IsChild(handle, queue.focus))) SetFocus(nullptr);
        Send(handle, WM_ENABLE, enable ? TRUE : FALSE, 0);
    }
    // Reports the earlier state, so TRUE means the window was disabled before the call.
    return wasDisabled ? TRUE : FALSE;
}

BOOL IsWindowEnabled(HWND handle) {
    Window* window = FindWindowObject(handle);
    return window && !(window->style & WS_DISABLED) ? TRUE : FALSE;
}

BOOL BringWindowToTop(HWND handle) {
    Window* window = FindWindowObject(handle);
    if (!window) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    // The same function runs again on the owner's thread, where this test no longer holds and the
    // work is done.
    if (window->ownerThread != CurrentQueue().threadId)
        // The window's own thread changes it; this one waits.
        return BOOL(RunOnThread(window->ownerThread, [handle] { return LRESULT(BringWindowToTop(handle)); }, FALSE));
    // A child is raised among its siblings only and does not take the activation.
    if (window->IsChild()) {
        if (Window* parent = FindWindowObject(window->parent)) MoveToFront(parent->children, handle);
        MarkScreenDirty();
        return TRUE;
    }
    MoveToFront(TopLevelOrder(), handle);
    MarkScreenDirty();
    // A window that cannot be activated has still been raised, which counts as success.
    if (!CanActivate(handle)) return TRUE;
    // In a program behind another, its window comes to the front of the device.
    ppc::display::SharedScreen* shared = SharedScreen();
    if (shared && !shared->InFront())
        ReturnToFront(handle);
    else
        Activate(handle, WA_ACTIVE);
    return TRUE;
}

BOOL SetForegroundWindow(HWND handle) {
    // Bit 0 of the handle asks for the window's last active owned window too.
    bool ownedToo = (reinterpret_cast<uintptr_t>(handle) & 1) != 0;
    // For example, 0x1005 asks for window 0x1004 together with its last active owned window;
    // 0x1004 asks for that window alone.
    HWND real = reinterpret_cast<HWND>(reinterpret_cast<uintptr_t>(handle) & ~uintptr_t(1));
    if (!FindWindowObject(real)) {
        // A window of another program cannot be activated from here, so the wish is sent on as a
        // request with the cleaned handle.
        if (IsForeignHandle(real))
            return SendProgramRequest({ProgramRequest::Kind::Foreground, real, 0, WPARAM(ownedToo), 0}) ? TRUE : FALSE;
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    DWORD owner = FindWindowObject(real)->ownerThread;
    if (owner != CurrentQueue().threadId)
        return BOOL(RunOnThread(owner, [real, ownedToo] {
            ActivateForeground(real, ownedToo);
            return LRESULT(TRUE);
        }, FALSE));
    ActivateForeground(real, ownedToo);
    return TRUE;
}

HWND GetForegroundWindow() { return Device().foreground; }

HWND SetActiveWindow(HWND handle) {
    HWND previous = CurrentQueue().active;
    if (!FindWindowObject(handle)) return nullptr;
    // A child stands for its top-level window. The result is the window active before the call, or
    // null when nothing could be activated.
    HWND topLevel = TopLevelOf(handle);
    if (!CanActivate(topLevel)) return nullptr;
    Activate(topLevel, WA_ACTIVE);
    return previous;
}

HWND GetActiveWindow() { return CurrentQueue().active; }

HWND SetFocus(HWND handle) {
    ThreadQueue& queue = CurrentQueue();
    HWND previous = queue.focus;
    if (handle) {
        Window* window = FindWindowObject(handle);
        // A missing or disabled window is refused before anything changes, so the present focus
        // stays.
        if (!window || (window->style & WS_DISABLED)) return nullptr;
        if (previous == handle) return previous;
        HWND topLevel = TopLevelOf(handle);
        if (topLevel != queue.active && CanActivate(topLevel)) Activate(topLevel, WA_ACTIVE);
        // Activating sends messages whose handlers may destroy this window or move the focus, so
        // both are read again. If a handler already gave this window the focus, nothing more is
        // sent.
        if (!FindWindowObject(handle)) return nullptr;
        previous = queue.focus;
        if (previous == handle) return previous;
    } else if (!previous) {
        return nullptr;
    }
    // Stored before either message, so GetFocus in the WM_KILLFOCUS handler already returns the
    // new window.
    queue.focus = handle;
    if (FindWindowObject(previous)) Send(previous, WM_KILLFOCUS, reinterpret_cast<WPARAM>(handle), 0);
    // The focus may have moved again while the previous window heard of it.
    if (queue.focus == handle && handle) Send(handle, WM_SETFOCUS, reinterpret_cast<WPARAM>(previous), 0);
    // Passes on the queue's value rather than the requested handle, as a handler may have moved
    // the focus once more.
    FocusChanged(queue.focus);
    return FindWindowObject(previous) ? previous : nullptr;
}

HWND GetFocus() { return CurrentQueue().focus; }

HWND SetCapture(HWND handle) {
    DeviceState& device = Device();
    HWND previous = device.capture;
    // An unknown or null handle ends the capture instead of storing a dead window.
    device.capture = FindWindowObject(handle) ? handle : nullptr;
    if (ppc::display::SharedScreen* shared = SharedScreen()) shared->HoldCapture(device.capture != nullptr);
    // Setting the capture again for the window that has it sends no message.
    if (previous && previous != device.capture) Send(previous, WM_CAPTURECHANGED, 0, reinterpret_cast<LPARAM>(handle));
    return previous;
}

BOOL ReleaseCapture() {
    DeviceState& device = Device();
    HWND previous = device.capture;
    // Cleared before the message, so the handler finds no capture. Without a holder nothing is
    // sent, and the result is TRUE all the same.
    device.capture = nullptr;
    if (ppc::display::SharedScreen* shared = SharedScreen()) shared->HoldCapture(false);
    if (previous) Send(previous, WM_CAPTURECHANGED, 0, 0);
    return TRUE;
}

HWND GetCapture() { return Device().capture; }
