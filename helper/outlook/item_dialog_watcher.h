// A short-lived thread that turns the viewer of a new item into its editor:
// it waits for the item's dialog to come to the front and posts it the
// viewer's "Edit" command.
#pragma once

#include <windows.h>

// The viewer's command that opens the editor.
#define ITEM_DIALOG_COMMAND 105

// Looks at the foreground window about 0.5, 1.5, 2.5 and 3.5 seconds after
// its start; a window of class "Dialog" whose parent is `parameter` (the
// helper window) is brought to the top and sent the command. Returns 1.
DWORD ItemDialogWatcher(LPVOID parameter);
// Starts the watcher for the helper window and lets it run on its own.
void StartItemDialogWatcher(HWND window);
