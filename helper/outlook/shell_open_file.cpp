/*
 * Fills a zeroed request for the shell and turns its answer into TRUE or FALSE.
 */
#include "shell_open_file.h"

#include <shellapi.h>

BOOL ShellOpenFile(const WCHAR* program, const WCHAR* parameters, HWND window) {
    SHELLEXECUTEINFO info;
    memset(&info, 0, sizeof(info));
    info.cbSize = sizeof(info);
    // Without mask flags no process handle comes back to be closed.
    info.fMask = 0;
    info.hwnd = window;
    info.lpVerb = TEXT("open");
    info.lpFile = program;
    info.lpParameters = parameters;
    info.lpDirectory = program;
    info.nShow = SW_HIDE;
    return ShellExecuteEx(&info) ? TRUE : FALSE;
}
