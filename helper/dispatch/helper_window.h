// The helper's hidden window: its first activation runs the command, and its
// destruction ends the program. Its class and title tell a running helper.
#pragma once

#include <windows.h>

#include "helper_command.h"

#define HELPER_CLASS_NAME TEXT("TESSALY_WIN")
#define HELPER_WINDOW_TITLE TEXT("Lanterra PIM Helper")

// The command line as the program received it, cut to 255 characters.
extern WCHAR HelperCommand[HELPER_COMMAND_SIZE];
// Set just before the command runs, so that the activations that its
// dialogs bring do not run it again.
extern bool CommandDone;

void CopyHelperCommand(const WCHAR* commandLine);
void RegisterHelperClass(HINSTANCE instance);
// False when another helper is running (its window is asked to go) or the
// window cannot be made: the program then ends at once.
bool CreateHelperWindow(HINSTANCE instance);
LRESULT CALLBACK HelperWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
