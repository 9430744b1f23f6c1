// tessaly: carries out one PIM command given on its command line, without a
// window of its own on the screen, and ends.
#include <windows.h>

#include "helper_window.h"

int WINAPI WinMain(HINSTANCE instance, HINSTANCE previousInstance, LPWSTR commandLine, int showCommand) {
    CopyHelperCommand(commandLine);
    if (!CreateHelperWindow(instance)) return 0;
    // The program ships no such table: no keystroke is translated.
    HACCEL accelerators = LoadAccelerators(instance, HELPER_CLASS_NAME);
    MSG message;
    while (GetMessage(&message, NULL, 0, 0)) {
        if (!TranslateAccelerator(message.hwnd, accelerators, &message)) {
            TranslateMessage(&message);
            DispatchMessage(&message);
        }
    }
    return (int)message.wParam;
}
