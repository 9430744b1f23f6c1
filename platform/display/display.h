// The device's screen and input, behind one interface with two backends:
// an SDL2 window on the host, or nothing shown at all (headless).
#pragma once

#include <poll.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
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
        // From the device's screen, when programs share it:
        Foreground,   // window: the device's foreground is now another program's window
        Activate,     // this program is in front again: the one before it ended or let go
        PressButton,  // text: press the button with this label in the active window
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
    uint64_t window = 0;
    std::u16string text = {};
};

// A rectangle of the screen, in screen pixels.
struct ScreenRectangle {
    int32_t left = 0, top = 0, right = 0, bottom = 0;
    bool operator==(const ScreenRectangle&) const = default;
};

// A part of a program's layer with a place of its own in the device's order:
// a top-level window (its owned windows ride above it), one that stays above
// the others, or the program's bars and shell windows (the input panel, the
// menu bar, its menus), shown while it is in front.
struct LayerPart {
    enum class Place : uint8_t { Window = 0, Topmost = 1, Bars = 2 };
    uint64_t window = 0;  // null for the navigation bar and the empty menu bar
    uint64_t owner = 0;
    Place place = Place::Window;
    ScreenRectangle rectangle = {};
    bool operator==(const LayerPart&) const = default;
};

// A screen that several programs of the device share: each program draws its
// own windows into a layer, the device's screen puts the layers together, and
// what a script does acts on the whole device.
class SharedScreen {
public:
    virtual ~SharedScreen() = default;
    // The program's windows as they show now; `parts` are its top-level
    // windows back to front and its bars (what the program shows nothing on
    // stays the others'). The device puts each window in its own place.
    virtual void PresentLayer(const gdi::Surface& layer, const std::vector<LayerPart>& parts) = 0;
    // The program waits with nothing to do until `nextTimerDue` (its next
    // timer's tick, or all ones): whoever asked is told.
    virtual void Idle(uint64_t nextTimerDue) = 0;
    // This program activated `window` (it comes to the front), or has no active window left.
    virtual void ClaimForeground(uint64_t window) = 0;
    virtual void ReleaseForeground() = 0;
    virtual bool InFront() const = 0;
    // Input that a script made, sent where the device sends input.
    virtual void RouteInput(const InputEvent& event) = 0;
    // A window of this program holds the stylus capture (or none does any more):
    // the stylus comes here wherever it is.
    virtual void HoldCapture(bool held) = 0;
    // Presses the labelled button in the foreground program; false when none.
    virtual bool PressButtonInFront(const std::u16string& label) = 0;
    virtual void ButtonPressed(bool pressed) = 0;
    // Returns once every other program of the device is idle, with the
    // earliest tick at which a timer of theirs is due (all ones for none).
    virtual uint64_t Synchronize() = 0;
    // This program starts another: the next Synchronize waits for it too
    // (told before the start, as the program may join at once); false when
    // the start told of has failed.
    virtual void ExpectNewProgram(bool expected) = 0;
    // Writes the device's whole screen.
    virtual bool Snap(const std::string& path, std::string* error) = 0;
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
    // Waits as Wait does, and also until one of `descriptors` is ready (their
    // revents are set): a process that serves sockets sleeps on them and the
    // host at once. Headless, this is poll() alone.
    virtual std::vector<InputEvent> WaitOrReady(std::span<pollfd> descriptors, int timeoutMilliseconds);
    // Whether an edit control has the focus: the window backend takes text input only then.
    virtual void SetTextInput(bool enabled) = 0;
    virtual bool IsHeadless() const = 0;
    // Another program asked this one to come to the front: show its window above the host's others.
    virtual void Raise() {}
    // The program's icon, for the host window.
    virtual void SetIcon(const WindowIcon&) {}
    // The device's screen when other programs share it; null when this program has the screen to itself.
    virtual SharedScreen* Shared() { return nullptr; }
    // Host windows: the title; the device and the program in front.
    virtual void SetTitle(const std::string&) {}
};

// PPC_DISPLAY=window|headless; the default is window when the host has a display
// (DISPLAY or WAYLAND_DISPLAY set), else headless. Asked for by PPC_DISPLAY=window,
// a window that cannot be opened gives nothing, with the reason in `error`;
// chosen by default, it is reported and the device runs headless.
// PPC_SCALE=N shows each screen pixel as N x N host pixels.
std::unique_ptr<Display> CreateDisplay(std::string* error);
std::unique_ptr<Display> CreateHeadlessDisplay();
// Whether the device shows a window (PPC_DISPLAY, or whether the host has a display).
bool WindowChosen();
// Joins the device's shared screen, which the device's shell holds. When no
// shell runs, this program binds the screen's socket itself and hands it to
// the shell that `start` starts, so that it joins at once, while the shell
// starts. Null (with the reason) when it cannot be reached; with no reason
// when the shell it started could not show the screen and said so.
std::unique_ptr<Display> JoinDeviceScreen(bool window, bool (*start)(int listeningSocket), std::string* error);
// The device screen's socket, bound and listening; invalid when another
// process holds it (errno EADDRINUSE) or it cannot be made.
int ListenAsDeviceScreen();

}  // namespace ppc::display
