// What the shell remembers: its windows and the input panel's state.
#pragma once

#include "ce/user.h"
#include "gdi/surface.h"

namespace ppc::shell {

struct ShellState {
    bool inputPanelUp = false;
    HWND inputPanel = nullptr;
    HWND openMenu = nullptr;  // a pop-up menu that is showing
    bool emptyMenuBarShown = false;  // for an active window without a bar of its own
    HWND lastActive = nullptr;       // the active window that the menu bars were shown for
};

ShellState& State();
// Opens a pop-up menu above the given screen point; choosing an item posts
// WM_COMMAND with its id to `owner`. Opened from a key, its first item is
// highlighted.
void OpenPopupMenu(HMENU menu, int popupIndex, POINT anchor, HWND owner, bool highlightFirst);
void CloseOpenMenu();
void CreateInputPanel();
// Shows the menu bar of the active window alone, or the empty bar when the
// active window has none of its own. The empty bar is the shell's drawing,
// not a window: it draws over the screen's bottom rows and takes their taps.
void ShowActiveMenuBar();
void DrawEmptyMenuBar(gdi::Surface& screen);
// A tap that the empty bar takes (any tap on it while it shows).
bool TapEmptyMenuBar(int x, int y);
// Whether the bottom bar shows empty, for a window in front that has no menu bar.
bool EmptyMenuBarShown();

}  // namespace ppc::shell
