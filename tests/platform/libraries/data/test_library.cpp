// A device library for the loader's tests. Its calls into the layer
// (SetLastError, LoadString, GetModuleHandle) must reach the program's.
#include <windows.h>

extern "C" {

int PlainExport() { return 5; }

int FirstDecorated() { return 1; }

int SecondDecorated() { return 2; }

int OrdinalOnly() { return 40; }

void SetErrorInProgram(DWORD error) { SetLastError(error); }

// A string of this library's own table, found through its own handle.
int LoadOwnString(UINT id, LPWSTR buffer, int size) {
    return LoadString(GetModuleHandle(u"test_library.dll"), id, buffer, size);
}
}
