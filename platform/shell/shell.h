// The Pocket PC shell's part of the device: the navigation bar, the menu
// bars, pop-up menus and the soft input panel.
#pragma once

#include "windows.h"
#include "gdi/surface.h"
#include "windows/screen_layout.h"

namespace ppc::shell {

using windows::InputPanelRectangle;
using windows::MenuBarHeight;
using windows::NavigationBarHeight;

// Gives the window core what it needs from the shell.
void InstallIntoWindowCore();

// Draws the shell's own bars over the windows: the navigation bar in the top
// rows, the empty menu bar in the bottom rows while it shows.
void DrawShellBars(gdi::Surface& screen);
// A stylus press that the shell takes for itself (navigation bar, empty menu
// bar, closing an open pop-up menu); true when it was consumed.
bool HandleStylusDown(int x, int y);
// The "ok" button of the navigation bar, when the active window asked for one.
bool NavigationOkShown();
RECT NavigationOkRectangle();
// The window whose title the navigation bar shows changed.
void ActiveWindowChanged();
bool InputPanelUp();
void SetInputPanel(bool up);
// Registers the shell's window classes (menu bar, pop-up menu, input panel).
void RegisterShellClasses();
// Whether a window belongs to the shell and must not take the activation.
bool IsShellWindow(HWND window);
// The open pop-up menu, which takes the keys before any program window; null
// when no menu is open.
HWND MenuTakingKeys();
// Whether a key is a soft key (VK_TSOFT1, VK_TSOFT2: F1 and F2 on the host),
// which the shell takes for the menu bar; with `press`, it presses the active
// bar's first or second button.
bool TakeSoftKey(int virtualKey, bool press);

}  // namespace ppc::shell
