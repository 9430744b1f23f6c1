// What the shell remembers: its windows and the input panel's state.
#pragma once

#include "ce/user.h"

namespace ppc::shell {

struct ShellState {
    bool inputPanelUp = false;
    HWND inputPanel = nullptr;
    HWND openMenu = nullptr;  // a pop-up menu that is showing
};

ShellState& State();
// Opens a pop-up menu above the given screen point; choosing an item posts
// WM_COMMAND with its id to `owner`.
void OpenPopupMenu(HMENU menu, int popupIndex, POINT anchor, HWND owner);
void CloseOpenMenu();
void CreateInputPanel();

}  // namespace ppc::shell
