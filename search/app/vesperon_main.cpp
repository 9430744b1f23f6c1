// vesperon: searches the handheld's contacts, appointments and tasks.
#include <windows.h>

#include "../resources/resource.h"
#include "main_window.h"

int WINAPI WinMain(HINSTANCE instance, HINSTANCE previousInstance, LPWSTR commandLine, int showCommand) {
    if (!StartMainWindow(instance, showCommand)) return 0;
    HACCEL accelerators = LoadAccelerators(instance, MAKEINTRESOURCE(IDR_ACCELERATORS));
    MSG message;
    while (GetMessage(&message, NULL, 0, 0)) {
        // A keystroke that TranslateAccelerator has turned into a command is already handled, so
        // translating and dispatching it here would deliver it twice.
        if (!TranslateAccelerator(message.hwnd, accelerators, &message)) {
            TranslateMessage(&message);
            DispatchMessage(&message);
        }
    }
    // The loop ends on WM_QUIT, whose wParam is the exit code.
    return (int)message.wParam;
}
