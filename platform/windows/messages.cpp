// Sending, posting, fetching and dispatching messages.
#include <algorithm>

#include "kernel/diagnostics.h"
#include "resources/module.h"
#include "windows/message_loop.h"
#include "windows/device_state.h"
#include "windows/instances.h"
#include "windows/send_message.h"
#include "windows/thread_queue.h"
#include "windows/window.h"

using namespace ppc::windows;

namespace ppc::windows {

// Window procedures run on the thread that owns the window: a direct call when that is the caller,
// otherwise through RunOnThread, whose result is returned. A missing window or procedure gives 0,
// which can't be told from a procedure's own 0.
LRESULT Send(HWND handle, UINT message, WPARAM wParam, LPARAM lParam) {
    Window* window = FindWindowObject(handle);
    if (!window || !window->procedure) return 0;
    if (window->ownerThread != CurrentQueue().threadId) {
        return RunOnThread(window->ownerThread, [handle, message, wParam, lParam]() -> LRESULT {
            // The window may have gone while the message waited.
            Window* target = FindWindowObject(handle);
            return target && target->procedure ? target->procedure(handle, message, wParam, lParam) : 0;
        });
    }
    WNDPROC procedure = window->procedure;
    return procedure(handle, message, wParam, lParam);
}

}  // namespace ppc::windows

// Adds to Send the last error for an unknown window, which Send itself passes over silently.
LRESULT SendMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (!FindWindowObject(window)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    return Send(window, message, wParam, lParam);
}

// Calls the procedure on the current thread, without looking up the window or its owner.
LRESULT CallWindowProc(WNDPROC procedure, HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (!procedure) return 0;
    return procedure(window, message, wParam, lParam);
}

// The cases are tried in order: another program's window goes over the channel, an unknown window
// fails, and the rest is queued. A null window means the calling thread's own queue.
BOOL PostMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (window && !FindWindowObject(window) && IsForeignHandle(window)) {
        // Another program's window: the message travels as plain numbers.
        if (!MessageMayCrossPrograms(message)) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return FALSE;
        }
        return SendProgramRequest({ProgramRequest::Kind::PostMessage, window, message, wParam, lParam}) ? TRUE : FALSE;
    }
    if (window && !FindWindowObject(window)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    // Posted messages carry no position, so after one is fetched GetMessagePos reports (0, 0).
    MSG posted{window, message, wParam, lParam, GetTickCount(), {0, 0}};
    // A window's messages go to the queue of the thread that owns it.
    ThreadQueue* queue = window ? QueueOfThread(FindWindowObject(window)->ownerThread) : &CurrentQueue();
    if (!queue) queue = &CurrentQueue();
    queue->posted.push_back(posted);
    // The owning thread may be asleep in NextMessage and would not notice the new entry without
    // this.
    WakeQueue(*queue);
    return TRUE;
}

// Sets a flag instead of queuing a message. NextMessage looks at it only once the posted messages
// are used up, so those are still delivered before WM_QUIT.
void PostQuitMessage(int exitCode) {
    ThreadQueue& queue = CurrentQueue();
    queue.quitPosted = true;
    queue.quitCode = exitCode;
}

BOOL GetMessage(LPMSG message, HWND window, UINT first, UINT last) {
    if (window || first || last) {
        // Filtered fetching is not needed by the programs; fetching everything
        // instead would hand them messages they did not ask for.
        ppc::kernel::NotImplemented("GetMessage", "with a window or message filter");
        return -1;
    }
    MSG fetched{};
    bool notQuit = NextMessage(fetched, true, true);
    *message = fetched;
    return notQuit ? TRUE : FALSE;
}

BOOL PeekMessage(LPMSG message, HWND window, UINT first, UINT last, UINT remove) {
    if (window || first || last) {
        ppc::kernel::NotImplemented("PeekMessage", "with a window or message filter");
        return FALSE;
    }
    MSG fetched{};
    bool notQuit = NextMessage(fetched, (remove & PM_REMOVE) != 0, false);
    // NextMessage reports an idle queue as WM_NULL to no window, which becomes FALSE here.
    if (notQuit && fetched.message == WM_NULL && fetched.hwnd == nullptr) return FALSE;
    if (!notQuit && !CurrentQueue().quitPosted && fetched.message != WM_QUIT) return FALSE;
    *message = fetched;
    // WM_QUIT also ends up here and gives TRUE, unlike in GetMessage, so the caller must check the
    // message itself.
    return TRUE;
}

// Characters that a key press types, as the device keyboard gives them.
static WCHAR CharacterOfKey(WPARAM key, bool shift, bool control) {
    if (key >= 'A' && key <= 'Z') {
        // Control with a letter gives its control code: 'C' is 67 and 'A' is 65, so control-C
        // types 3.
        if (control) return WCHAR(key - 'A' + 1);
        return shift ? WCHAR(key) : WCHAR(key - 'A' + 'a');
    }
    if (control) return 0;
    if (key >= '0' && key <= '9') return WCHAR(key);
    switch (key) {
        case VK_SPACE: return u' ';
        case VK_RETURN: return u'\r';
        case VK_BACK: return 0x08;
        case VK_TAB: return u'\t';
        case VK_ESCAPE: return 0x1B;
        default: return 0;
    }
}

BOOL TranslateMessage(const MSG* message) {
    if (!message || message->message != WM_KEYDOWN) return FALSE;
    const DeviceState& device = Device();
    // The host's text input sends what this key types (with its layout, dead
    // keys and input method): a character made here would be a second one.
    const MSG& last = CurrentQueue().lastMessage;
    // The key must be the very one fetched last, by window, key and time. A WM_KEYDOWN the program
    // made up itself was not typed by the host, so it still gets its character below.
    if (device.keyTypedByHost && last.message == WM_KEYDOWN && last.hwnd == message->hwnd &&
        last.wParam == message->wParam && last.time == message->time) {
        return FALSE;
    }
    WCHAR character = CharacterOfKey(message->wParam, device.shift, device.control);
    // Keys that type nothing, such as a digit with control held, queue no message.
    if (!character) return FALSE;
    // The character comes before anything posted later, as the platform queues it.
    CurrentQueue().posted.push_front(MSG{message->hwnd, WM_CHAR, character, message->lParam, message->time, message->pt});
    return TRUE;
}

LRESULT DispatchMessage(const MSG* message) {
    if (!message) return 0;
    // A timer with its own procedure is called directly, so it works without a window and the
    // window's procedure never sees the message.
    if (message->message == WM_TIMER && message->lParam) {
        auto procedure = reinterpret_cast<TIMERPROC>(message->lParam);
        procedure(message->hwnd, WM_TIMER, message->wParam, GetTickCount());
        return 0;
    }
    Window* window = FindWindowObject(message->hwnd);
    if (!window) return 0;
    if (message->message != WM_PAINT) return Send(message->hwnd, message->message, message->wParam, message->lParam);
    // What waits for painting is noted first, to tell afterwards whether the procedure dealt with
    // it.
    size_t before = window->invalid.Rectangles().size();
    RECT boundsBefore = window->invalid.Bounds();
    LRESULT result = Send(message->hwnd, WM_PAINT, 0, 0);
    // A procedure that leaves its window invalid would get WM_PAINT forever.
    window = FindWindowObject(message->hwnd);
    // The same count and bounds as before mean that nothing was validated, so the region is
    // cleared. If (0, 0, 100, 50) was invalid and (0, 0, 20, 20) is now, the procedure asked for
    // something new, and another WM_PAINT will follow.
    if (window && !window->invalid.Empty() && window->invalid.Rectangles().size() == before) {
        RECT boundsAfter = window->invalid.Bounds();
        if (!EqualRect(&boundsBefore, &boundsAfter)) return result;
        window->invalid.Clear();
        window->eraseNeeded = false;
    }
    return result;
}

// Returns 1 once a command was sent, which tells the caller not to translate or dispatch the
// message as well. The first matching entry wins.
int TranslateAccelerator(HWND window, HACCEL table, LPMSG message) {
    if (!window || !message) return 0;
    const std::vector<ACCEL>* entries = ppc::resources::AcceleratorEntries(table);
    if (!entries) return 0;
    bool keyMessage = message->message == WM_KEYDOWN || message->message == WM_SYSKEYDOWN;
    bool charMessage = message->message == WM_CHAR;
    if (!keyMessage && !charMessage) return 0;
    const DeviceState& device = Device();
    for (const ACCEL& entry : *entries) {
        bool virtualKey = (entry.fVirt & FVIRTKEY) != 0;
        // Virtual-key entries match only key presses, and character entries match only WM_CHAR.
        if (virtualKey != keyMessage) continue;
        if (entry.key != message->wParam) continue;
        if (virtualKey) {
            // Modifiers must agree exactly: an entry for control-S does not fire while shift is
            // held too. Character entries skip this, as the character already reflects the
            // modifiers.
            if (bool(entry.fVirt & FCONTROL) != device.control) continue;
            if (bool(entry.fVirt & FSHIFT) != device.shift) continue;
        }
        // The 1 in the high word marks the command as coming from an accelerator. It is sent, not
        // posted, so it has been handled before this returns.
        SendMessage(window, WM_COMMAND, MAKEWPARAM(entry.cmd, 1), 0);
        return 1;
    }
    return 0;
}

HACCEL CreateAcceleratorTable(ACCEL* entries, int count) {
    if (!entries || count <= 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    // The entries are copied into a vector, so the caller may free its array afterwards.
    return ppc::resources::CreateAcceleratorHandle(std::vector<ACCEL>(entries, entries + count));
}

BOOL DestroyAcceleratorTable(HACCEL table) { return ppc::resources::DestroyAcceleratorHandle(table) ? TRUE : FALSE; }

DWORD GetMessagePos() {
    const MSG& last = CurrentQueue().lastMessage;
    // x goes in the low word and y in the high word, 16 bits each: (100, 200) gives 0x00C80064.
    return DWORD(MAKELONG(last.pt.x, last.pt.y));
}

LONG GetMessageTime() { return LONG(CurrentQueue().lastMessage.time); }
