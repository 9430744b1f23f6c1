// A program of the device that does nothing: what starting the device layer
// costs before a program's own work.
#include <windows.h>

int WINAPI WinMain(HINSTANCE instance, HINSTANCE previousInstance, LPWSTR commandLine, int showCommand) { return 0; }
