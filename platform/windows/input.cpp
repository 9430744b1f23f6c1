/*
 * Turns stylus and key events into window messages by choosing a target window and filling in a
 * MSG for it. Stylus events go to the capture window or, without one, to the deepest visible
 * window under the point; key events go to an open menu, then the focus, then the active window.
 * The message loop may first convert an event without `commit` while peeking, and converts it
 * again with `commit` once it has left the input queue. Activation, key state and the shell's
 * claim on a tap therefore wait for that second pass.
 */
#include "windows/input.h"

#include "windows/activation.h"
#include "windows/upper_layers.h"
#include "windows/device_state.h"
#include "windows/thread_queue.h"
#include "windows/window.h"

namespace ppc::windows {

namespace {

// The right and bottom edges lie outside: from left 10 to right 20, x runs from 10 to 19, so
// windows side by side never share a pixel.
bool Contains(const RECT& rectangle, POINT point) {
    return point.x >= rectangle.left && point.x < rectangle.right && point.y >= rectangle.top &&
           point.y < rectangle.bottom;
}

// Deepest visible child of `handle` under a point in its parent's coordinates.
HWND DeepestChild(HWND handle, POINT point) {
    Window* window = FindWindowObject(handle);
    if (!window || !window->IsVisibleFlag() || !Contains(window->rectangle, point)) return nullptr;
    // Children are placed relative to this window: with its corner at (10, 20), the point (15, 50)
    // becomes (5, 30) for them.
    POINT inner{point.x - window->rectangle.left, point.y - window->rectangle.top};
    // Later children are tried first, so where siblings overlap the last in the list wins.
    for (auto child = window->children.rbegin(); child != window->children.rend(); ++child)
        if (HWND found = DeepestChild(*child, inner)) return found;
    return handle;
}

// Climbs from the window through its parents to the first one that is not a child; one disabled
// ancestor disables everything below it.
bool IsEnabledChain(HWND handle) {
    for (Window* window = FindWindowObject(handle); window;) {
        if (window->style & WS_DISABLED) return false;
        if (!window->IsChild()) return true;
        window = FindWindowObject(window->parent);
    }
    // Reached when the handle or a parent no longer names a window, which counts as disabled.
    return false;
}

LPARAM ClientPoint(HWND handle, POINT screen) {
    Window* window = FindWindowObject(handle);
    POINT origin = window ? ScreenOrigin(*window) : POINT{0, 0};
    // A captured stylus can be outside the window: origin (50, 40) and screen (45, 60) give (-5,
    // 20). Each half keeps 16 bits, so readers must sign-extend it.
    return MAKELPARAM(screen.x - origin.x, screen.y - origin.y);
}

HWND KeyboardTarget(const ThreadQueue& queue) {
    // An open menu takes the keys before the window under it.
    if (HWND menu = ShellMenuTakingKeys()) return menu;
    // A focus window that has been destroyed falls back to the active one.
    HWND target = FindWindowObject(queue.focus) ? queue.focus : queue.active;
    // Keys for a disabled window are not delivered at all.
    return FindWindowObject(target) && IsEnabledChain(target) ? target : nullptr;
}

}  // namespace

HWND WindowAtScreenPoint(POINT point) {
    std::vector<HWND> topLevel = TopLevelWindows();
    for (auto window = topLevel.rbegin(); window != topLevel.rend(); ++window)
        if (HWND found = DeepestChild(*window, point)) return found;
    return nullptr;
}

bool ToMessage(const display::InputEvent& event, MSG& message, bool commit) {
    DeviceState& device = Device();
    ThreadQueue& queue = CurrentQueue();
    POINT screen{event.x, event.y};
    // Each path that returns false leaves this empty message, not a stale one.
    message = MSG{nullptr, WM_NULL, 0, 0, GetTickCount(), screen};
    using Kind = display::InputEvent::Kind;
    switch (event.kind) {
        case Kind::StylusDown:
        case Kind::StylusMove:
        case Kind::StylusUp: {
            if (event.kind == Kind::StylusDown && commit && ShellTakesStylusDown(event.x, event.y)) return false;
            HWND target = FindWindowObject(device.capture) ? device.capture : WindowAtScreenPoint(screen);
            if (!target) return false;
            // The capture window is exempt from the check for disabled windows.
            if (target != device.capture && !IsEnabledChain(target)) return false;
            // The window that holds the capture takes the stylus without coming to the front.
            if (event.kind == Kind::StylusDown && commit && target != device.capture) {
                HWND topLevel = TopLevelOf(target);
                display::SharedScreen* shared = SharedScreen();
                // A tap on a program behind the one in front brings it forward.
                if (shared && !shared->InFront() && !IsShellWindow(topLevel))
                    ProgramBackInFront(topLevel);
                else if (topLevel != queue.active && !IsShellWindow(topLevel))
                    SetActiveWindow(topLevel);
                // Activation can run window procedures that destroy the target, so it is looked up
                // again.
                if (!FindWindowObject(target)) return false;
            }
            UINT number = event.kind == Kind::StylusDown ? WM_LBUTTONDOWN
                          : event.kind == Kind::StylusUp ? WM_LBUTTONUP
                                                         : WM_MOUSEMOVE;
            WPARAM keys = event.kind == Kind::StylusUp ? 0 : MK_LBUTTON;
            message = MSG{target, number, keys, ClientPoint(target, screen), GetTickCount(), screen};
            return true;
        }
        case Kind::KeyDown:
        case Kind::KeyUp: {
            // Key state changes even if the shell takes the key or no window can receive it.
            if (commit) {
                device.control = event.control;
                device.shift = event.shift;
                if (event.kind == Kind::KeyDown) device.keyTypedByHost = event.textFollows;
            }
            // The soft keys belong to the menu bar, not to the program.
            if (ShellTakesKey(event.virtualKey, commit && event.kind == Kind::KeyDown)) return false;
            HWND target = KeyboardTarget(queue);
            if (!target) return false;
            message = MSG{target, event.kind == Kind::KeyDown ? UINT(WM_KEYDOWN) : UINT(WM_KEYUP),
                          WPARAM(event.virtualKey), event.kind == Kind::KeyDown ? 1 : LPARAM(0xC0000001),
                          GetTickCount(), screen};
            return true;
        }
        case Kind::Character: {
            HWND target = KeyboardTarget(queue);
            if (!target) return false;
            message = MSG{target, WM_CHAR, WPARAM(event.character), 1, GetTickCount(), screen};
            return true;
        }
        // The display poll handles these itself and does not queue them as input.
        case Kind::Quit:
        case Kind::Foreground:
        case Kind::Activate:
        case Kind::PressButton:
            return false;
    }
    return false;
}

}  // namespace ppc::windows
