// Kernel services: time, locale date formats, errors, threads and sleeping.
#pragma once

#include "ce/types.h"

typedef struct _SYSTEMTIME {
    WORD wYear;
    WORD wMonth;
    // Counts from 0 for Sunday, while wMonth counts from 1 for January.
    WORD wDayOfWeek;
    WORD wDay;
    WORD wHour;
    WORD wMinute;
    WORD wSecond;
    WORD wMilliseconds;
} SYSTEMTIME, *LPSYSTEMTIME;

typedef DWORD LCID;
#define LOCALE_SYSTEM_DEFAULT 0x0800
#define LOCALE_USER_DEFAULT 0x0400

#define DATE_SHORTDATE 0x00000001
#define DATE_LONGDATE 0x00000002

#define ERROR_SUCCESS 0L
#define ERROR_FILE_NOT_FOUND 2L
#define ERROR_ACCESS_DENIED 5L
#define ERROR_INVALID_HANDLE 6L
#define ERROR_NOT_ENOUGH_MEMORY 8L
#define ERROR_INVALID_DATA 13L
#define ERROR_OUTOFMEMORY 14L
#define ERROR_NOT_SUPPORTED 50L
#define ERROR_INVALID_PARAMETER 87L
#define ERROR_CALL_NOT_IMPLEMENTED 120L
#define ERROR_INSUFFICIENT_BUFFER 122L
#define ERROR_MOD_NOT_FOUND 126L
#define ERROR_PROC_NOT_FOUND 127L
#define ERROR_BAD_EXE_FORMAT 193L
#define ERROR_MORE_DATA 234L
#define ERROR_NO_MORE_ITEMS 259L
#define ERROR_RESOURCE_DATA_NOT_FOUND 1812L
#define ERROR_RESOURCE_TYPE_NOT_FOUND 1813L
#define ERROR_RESOURCE_NAME_NOT_FOUND 1814L
#define ERROR_INVALID_WINDOW_HANDLE 1400L
#define ERROR_CLASS_ALREADY_EXISTS 1410L
#define ERROR_CANNOT_FIND_WND_CLASS 1407L

void GetLocalTime(LPSYSTEMTIME time);
void GetSystemTime(LPSYSTEMTIME time);
// Milliseconds in 32 bits, which wrap to 0 after about 49.7 days. Subtract unsigned values to get
// a span: from 0xFFFFFFF0 to 0x10 is 0x20, or 32 ms.
DWORD GetTickCount();
void Sleep(DWORD milliseconds);
// The size counts characters, not bytes; a size of 0 asks for the length needed, closing null
// included.
int GetDateFormat(LCID locale, DWORD flags, const SYSTEMTIME* date, LPCWSTR picture, LPWSTR buffer, int size);
int GetTimeFormat(LCID locale, DWORD flags, const SYSTEMTIME* time, LPCWSTR picture, LPWSTR buffer, int size);
// The error is kept per thread and later calls may replace it, so read it straight after the
// failure.
DWORD GetLastError();
void SetLastError(DWORD error);
DWORD GetCurrentThreadId();

// Threads, and waiting for them.
typedef void* HANDLE;
// The structure is left incomplete, so callers can pass a pointer but cannot build one from this
// header. The registry header repeats the same typedef, which C++ allows while both agree.
typedef struct _SECURITY_ATTRIBUTES* LPSECURITY_ATTRIBUTES;
typedef DWORD (*LPTHREAD_START_ROUTINE)(LPVOID parameter);
#define INFINITE 0xFFFFFFFF
#define WAIT_OBJECT_0 0x00000000L
#define WAIT_TIMEOUT 258L
#define WAIT_FAILED 0xFFFFFFFF
// Equal to 259, so a thread that returns 259 itself looks as if it were still running.
#define STILL_ACTIVE 0x00000103L
#define CREATE_SUSPENDED 0x00000004
HANDLE CreateThread(LPSECURITY_ATTRIBUTES security, DWORD stackSize, LPTHREAD_START_ROUTINE start, LPVOID parameter,
                    DWORD flags, LPDWORD threadId);
// Gives up the handle only; a running thread goes on.
BOOL CloseHandle(HANDLE handle);
DWORD WaitForSingleObject(HANDLE handle, DWORD milliseconds);
BOOL GetExitCodeThread(HANDLE handle, LPDWORD exitCode);
DWORD GetCurrentProcessId();

// Heap, as the programs use it.
#define LMEM_FIXED 0x0000
#define LMEM_ZEROINIT 0x0040
#define LPTR (LMEM_FIXED | LMEM_ZEROINIT)
typedef void* HLOCAL;
HLOCAL LocalAlloc(UINT flags, size_t bytes);
// Returns null on success and the block itself on failure.
HLOCAL LocalFree(HLOCAL block);
