// Starting a program of the device: the host executable installed at its
// place in the device folder runs with the parameter text as its whole
// command line, handed over unchanged and never through a host shell. It
// runs on the same device (root, trace, clock, display kind) with the script
// that PPC_SCRIPTS names for it, never with its starter's own.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "ce/kernel.h"

namespace ppc::kernel {

struct StartedProgram {
    HANDLE process = nullptr;  // a new handle on it; null on failure
    DWORD processId = 0;
    DWORD error = ERROR_SUCCESS;  // ERROR_FILE_NOT_FOUND, ERROR_BAD_EXE_FORMAT, ERROR_ACCESS_DENIED, ...
};

// Starts the program at the device path `file` (a bare name: the program's
// own folder, then \Windows; ".exe" is added to a name without an extension).
StartedProgram StartDeviceProgram(std::u16string_view file, std::u16string_view parameters);

// Told of each program this one starts on the device, so that the device's
// screen waits for it to join as for one a script started: the program may
// start another and end before the next script command runs. Called with
// true before the start (the new program may join at once), and with false
// when that start then failed.
void SetProgramStartedHandler(std::function<void(bool started)> handler);

// Starts the device's service at the device path `file` (its shell) with
// `descriptor` as its descriptor 3 and "--listening" as its argument: the
// socket it serves, bound already by the program that starts it. The error,
// or ERROR_SUCCESS.
DWORD StartDeviceService(std::u16string_view file, int descriptor);

// The display kind the device chose ("window" or "headless"), which the
// programs it starts get; until told, they get this program's PPC_DISPLAY.
void SetDisplayKindForStartedPrograms(std::string_view kind);

// The script that `scripts` (PPC_SCRIPTS: NAME=FILE entries separated by ":")
// names for the program file `program` ("Notes.exe", or "Notes"), compared
// without regard to case.
std::optional<std::string> ScriptNamedFor(std::string_view scripts, std::u16string_view program);

}  // namespace ppc::kernel
