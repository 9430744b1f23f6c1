/*
 * Polls the foreground window from a second thread, so that it can act while the helper's own
 * thread is busy, and posts one command to the item dialog if it appears in time.
 */
#include "item_dialog_watcher.h"

#define WATCH_FIRST_WAIT 500
#define WATCH_NEXT_WAIT 1000
#define WATCH_LOOKS 4
#define CLASS_NAME_SIZE 256

static HWND ItemDialogInFront(HWND window) {
    HWND front = GetForegroundWindow();
    if (!front) return NULL;
    WCHAR className[CLASS_NAME_SIZE];
    className[0] = 0;
    GetClassName(front, className, CLASS_NAME_SIZE);
    if (GetParent(front) == window && _wcsicmp(className, TEXT("Dialog")) == 0) return front;
    return NULL;
}

DWORD ItemDialogWatcher(LPVOID parameter) {
    HWND window = (HWND)parameter;
    Sleep(WATCH_FIRST_WAIT);
    HWND dialog = ItemDialogInFront(window);
    // The first look is already done, so at most three more follow: 500 + 3 x 1000 ms in all.
    for (int look = 1; !dialog && look < WATCH_LOOKS; ++look) {
        Sleep(WATCH_NEXT_WAIT);
        dialog = ItemDialogInFront(window);
    }
    if (dialog) {
        BringWindowToTop(dialog);
        PostMessage(dialog, WM_COMMAND, ITEM_DIALOG_COMMAND, 0);
    }
    return 1;
}

void StartItemDialogWatcher(HWND window) {
    HANDLE thread = CreateThread(NULL, 0, ItemDialogWatcher, (LPVOID)window, 0, NULL);
    // Closing the handle does not stop the thread; it only gives up a reference that nobody waits
    // on.
    if (thread) CloseHandle(thread);
}
