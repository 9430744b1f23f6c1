// The device's screen and input, behind one interface with two backends:
// an SDL2 window on the host, or nothing shown at all (headless).
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "gdi/surface.h"

namespace ppc::display {

constexpr int ScreenWidth = 240;
constexpr int ScreenHeight = 320;

struct InputEvent {
    enum class Kind {
        StylusDown,  // x, y in screen pixels
        StylusMove,
        StylusUp,
        KeyDown,     // virtualKey (VK_*), with control/shift held
        KeyUp,
        Character,   // character: one UTF-16 unit typed
        Quit,        // the host asked the device to close (window closed)
    };
    Kind kind = Kind::Quit;
    int x = 0;
    int y = 0;
    int virtualKey = 0;
    bool control = false;
    bool shift = false;
    // KeyDown: the host sends what this press types as Character events of
    // its own (its text input is on), so the press itself must type nothing.
    bool textFollows = false;
    char16_t character = 0;
};

// A picture for the host window's icon: colours as the screen keeps them
// (0x00BBGGRR), and the pixels that show through.
struct WindowIcon {
    gdi::Surface colours;
    std::vector<bool> transparent;
};

class Display {
public:
    virtual ~Display() = default;
    // The screen changed: the backend shows `screen` when it next presents.
    // Never blocks on the host; presenting is coalesced to about 60 a second.
    virtual void Present(const gdi::Surface& screen) = 0;
    // Waits at most `timeoutMilliseconds` (0: just polls) for host input and
    // returns what arrived, in order. Headless: sleeps the timeout (or until Wake), returns nothing.
    // A negative timeout waits without limit. A Wake before the Wait is kept:
    // that Wait returns at once.
    virtual std::vector<InputEvent> Wait(int timeoutMilliseconds) = 0;
    // Ends a Wait early from another thread or a signal handler (async-signal-safe).
    virtual void Wake() = 0;
    // Whether an edit control has the focus: the window backend takes text input only then.
    virtual void SetTextInput(bool enabled) = 0;
    virtual bool IsHeadless() const = 0;
    // Another program asked this one to come to the front: show its window above the host's others.
    virtual void Raise() {}
    // The program's icon, for the host window.
    virtual void SetIcon(const WindowIcon&) {}
};

// PPC_DISPLAY=window|headless; the default is window when the host has a display
// (DISPLAY or WAYLAND_DISPLAY set), else headless. Asked for by PPC_DISPLAY=window,
// a window that cannot be opened gives nothing, with the reason in `error`;
// chosen by default, it is reported and the device runs headless.
// PPC_SCALE=N shows each screen pixel as N x N host pixels.
std::unique_ptr<Display> CreateDisplay(std::string* error);
std::unique_ptr<Display> CreateHeadlessDisplay();

}  // namespace ppc::display
