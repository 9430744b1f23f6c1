// The helper's one-line command: "P", the target, the action and the kind at
// positions 0, 1, 3 and 5, then from position 7 two fields split by the
// first "|"; and the numbers read from them.
#pragma once

#include <windows.h>

// 255 characters and the terminator.
#define HELPER_COMMAND_SIZE 256
// The command from position 7 on: at most 248 characters and the terminator.
#define ARGUMENT_TEXT_SIZE (HELPER_COMMAND_SIZE - 7)
// The shortest command that carries an argument text of 3 characters.
#define HELPER_COMMAND_MIN_LENGTH 10

// The double nearest to 1/1440 (bit pattern 0x3F46C16C16C16C17); minutes
// become days by multiplying with it, never by dividing.
static const double MINUTES_TO_DAYS = 0x1.6C16C16C16C17p-11;

// Minutes since 30 December 1899 00:00 as the store's day value.
double Days(LONG minutes);
// The day value cut to its whole day, toward zero.
double Whole(double days);

// Parses the command and runs the one operation its letters name, if any,
// with COM started for the thread meanwhile.
void DispatchHelperCommand(HWND window, const WCHAR* command);
