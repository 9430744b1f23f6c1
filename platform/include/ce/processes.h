// Starting other programs of the device: CreateProcess, and a started
// program's exit code. The command line is the parameters alone, as the
// device hands it to the program's WinMain.
#pragma once

#include "ce/kernel.h"

typedef struct _PROCESS_INFORMATION {
    HANDLE hProcess;
    HANDLE hThread;
    DWORD dwProcessId;
    DWORD dwThreadId;
} PROCESS_INFORMATION, *LPPROCESS_INFORMATION;

// The device takes no start-up information: the pointer must be null.
typedef struct _STARTUPINFOW* LPSTARTUPINFOW;
typedef LPSTARTUPINFOW LPSTARTUPINFO;

BOOL CreateProcess(LPCWSTR imageName, LPCWSTR commandLine, LPSECURITY_ATTRIBUTES processAttributes,
                   LPSECURITY_ATTRIBUTES threadAttributes, BOOL inheritHandles, DWORD creationFlags,
                   LPVOID environment, LPCWSTR currentDirectory, LPSTARTUPINFOW startupInfo,
                   LPPROCESS_INFORMATION processInformation);
BOOL GetExitCodeProcess(HANDLE process, LPDWORD exitCode);
