// What the window core needs from the layers above it, the controls and the
// shell. They install their services at start; the core calls them only
// through here, so that it never depends on them.
#pragma once

#include <string>

#include "windows.h"
#include "gdi/surface.h"

namespace ppc::windows {

struct ControlServices {
    // Registers the built-in control and dialog classes.
    void (*registerClasses)() = nullptr;
    // The thread's keyboard focus moved (an edit control takes text input).
    void (*focusChanged)(HWND focus) = nullptr;
};

struct ShellServices {
    // Registers the shell's window classes (menu bar, pop-up menu, input panel).
    void (*registerClasses)() = nullptr;
    // Draws the shell's own bars over the windows (the navigation bar at the
    // top, the empty menu bar at the bottom while it shows).
    void (*drawShellBars)(gdi::Surface& screen) = nullptr;
    // A stylus press that the shell takes for itself; true when consumed.
    bool (*takeStylusDown)(int x, int y) = nullptr;
    // The navigation bar's "ok", when the active window asked for one.
    bool (*navigationOkShown)() = nullptr;
    RECT (*navigationOkRectangle)() = nullptr;
    // The window whose title the navigation bar shows changed.
    void (*activeWindowChanged)() = nullptr;
    // Whether a window belongs to the shell and must not take the activation.
    bool (*isShellWindow)(HWND window) = nullptr;
    // The open pop-up menu, which takes the keys before any window; null when none.
    HWND (*menuTakingKeys)() = nullptr;
    // Whether a key is the shell's own (a soft key); with `press`, the shell acts on it.
    bool (*takeKey)(int virtualKey, bool press) = nullptr;
    // Starts a program of the device as ShellExecuteEx does (traced); false when it cannot.
    bool (*startProgram)(const std::u16string& file, const std::u16string& parameters) = nullptr;
    // Whether the shell shows an empty menu bar at the bottom, for the active window that has none.
    bool (*emptyMenuBarShown)() = nullptr;
};

void InstallControlServices(const ControlServices& services);
void InstallShellServices(const ShellServices& services);

// The core's calls upward; each does nothing (or says no) until installed.
void RegisterUpperLayerClasses();
void FocusChanged(HWND focus);
void DrawShellBars(gdi::Surface& screen);
bool ShellTakesStylusDown(int x, int y);
bool NavigationOkShown();
RECT NavigationOkRectangle();
void ActiveWindowChanged();
bool IsShellWindow(HWND window);
HWND ShellMenuTakingKeys();
bool ShellTakesKey(int virtualKey, bool press);
bool EmptyMenuBarShown();
bool ShellStartsProgram(const std::u16string& file, const std::u16string& parameters);

}  // namespace ppc::windows
