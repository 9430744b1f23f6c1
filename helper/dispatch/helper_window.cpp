/*
 * Runs the stored command from inside a window procedure, and lets the window's life decide the
 * program's. CopyHelperCommand must fill the buffer before CreateHelperWindow, because activation
 * may come while the window is still being created. The first WM_ACTIVATE dispatches the command
 * and destroys the window, which posts the quit message that ends the message loop.
 */
#include "helper_window.h"

WCHAR HelperCommand[HELPER_COMMAND_SIZE];
bool CommandDone = false;

void CopyHelperCommand(const WCHAR* commandLine) {
    // A null command line is stored as empty text, which the dispatcher later drops as too short.
    wcsncpy(HelperCommand, commandLine ? commandLine : TEXT(""), HELPER_COMMAND_SIZE - 1);
    HelperCommand[HELPER_COMMAND_SIZE - 1] = 0;
}

void RegisterHelperClass(HINSTANCE instance) {
    WNDCLASS windowClass;
    windowClass.style = CS_HREDRAW | CS_VREDRAW;
    windowClass.lpfnWndProc = HelperWindowProc;
    windowClass.cbClsExtra = 0;
    windowClass.cbWndExtra = 0;
    windowClass.hInstance = instance;
    windowClass.hIcon = NULL;
    windowClass.hCursor = NULL;
    windowClass.hbrBackground = (HBRUSH)GetStockObject(WHITE_BRUSH);
    windowClass.lpszMenuName = NULL;
    windowClass.lpszClassName = HELPER_CLASS_NAME;
    RegisterClass(&windowClass);
}

bool CreateHelperWindow(HINSTANCE instance) {
    HWND running = FindWindow(HELPER_CLASS_NAME, HELPER_WINDOW_TITLE);
    if (running) {
        // Another helper is still at its command: this one's is dropped.
        DestroyWindow(running);
        return false;
    }
    RegisterHelperClass(instance);
    // Visible, so that the platform activates it at once; 1 x 1 off the
    // screen, so that nobody sees it.
    HWND window = CreateWindowEx(0, HELPER_CLASS_NAME, HELPER_WINDOW_TITLE, WS_VISIBLE, -10, -10, 1, 1, NULL, NULL,
                                 instance, NULL);
    return window != NULL;
}

LRESULT CALLBACK HelperWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_CREATE:
        CommandDone = false;
        return 0;
    case WM_ACTIVATE:
        // wParam is not looked at, so a deactivation counts as well; the flag also covers the one
        // that destroying the window can bring.
        if (!CommandDone) {
            CommandDone = true;
            DispatchHelperCommand(window, HelperCommand);
            // Reached only once the operation has returned, so a command that shows a dialog keeps
            // its owner window until then.
            DestroyWindow(window);
        }
        return 0;
    case WM_DESTROY:
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProc(window, message, wParam, lParam);
}
