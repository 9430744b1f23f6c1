// A program of the device for the tests of starting programs. Its window's
// title (which the trace shows as it comes to the front) tells what it got:
//   start FILE PARAMETERS  starts FILE with the rest as its parameters (title "starter")
//   clock                  the device's local time, "YYYY-MM-DD HH:MM:SS"
//   library NAME           "loaded NAME" or "not loaded NAME", by LoadLibrary
//   anything else          the command line itself, as it arrived
// It ends when its window is closed (its script's end, or the shell).
#include <windows.h>

namespace {

WCHAR title[1024];

bool StartsWith(const WCHAR* text, const WCHAR* prefix) {
    return wcsncmp(text, prefix, wcslen(prefix)) == 0;
}

LRESULT CALLBACK MainProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_DESTROY) {
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProc(window, message, wParam, lParam);
}

void Start(const WCHAR* request) {
    WCHAR file[MAX_PATH] = {};
    const WCHAR* blank = wcschr(request, u' ');
    size_t length = blank != nullptr ? size_t(blank - request) : wcslen(request);
    if (length >= MAX_PATH) return;
    wcsncpy(file, request, length);
    SHELLEXECUTEINFO info;
    ZeroMemory(&info, sizeof info);
    info.cbSize = sizeof info;
    info.lpVerb = u"open";
    info.lpFile = file;
    info.lpParameters = blank != nullptr ? blank + 1 : u"";
    ShellExecuteEx(&info);
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPWSTR commandLine, int show) {
    if (StartsWith(commandLine, u"start ")) {
        wcscpy(title, u"starter");
    } else if (wcscmp(commandLine, u"clock") == 0) {
        SYSTEMTIME now;
        GetLocalTime(&now);
        wsprintf(title, u"%04d-%02d-%02d %02d:%02d:%02d", now.wYear, now.wMonth, now.wDay, now.wHour, now.wMinute,
                 now.wSecond);
    } else if (StartsWith(commandLine, u"library ")) {
        HMODULE library = LoadLibrary(commandLine + 8);
        wsprintf(title, library != nullptr ? u"loaded %s" : u"not loaded %s", commandLine + 8);
        if (library != nullptr) FreeLibrary(library);
    } else if (wcslen(commandLine) < 1024) {
        wcscpy(title, commandLine);
    }

    WNDCLASS windowClass{};
    windowClass.lpfnWndProc = MainProcedure;
    windowClass.hInstance = instance;
    windowClass.lpszClassName = u"COMMANDLINE";
    RegisterClass(&windowClass);
    HWND window = CreateWindow(u"COMMANDLINE", title, WS_VISIBLE, 0, 26, 240, 268, nullptr, nullptr, instance, nullptr);
    ShowWindow(window, show);
    UpdateWindow(window);
    if (StartsWith(commandLine, u"start ")) Start(commandLine + 6);

    MSG message;
    while (GetMessage(&message, nullptr, 0, 0)) {
        TranslateMessage(&message);
        DispatchMessage(&message);
    }
    return 0;
}
