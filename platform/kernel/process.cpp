// Thread and process identities.
#include <sys/syscall.h>
#include <unistd.h>

#include "ce/kernel.h"

// The kernel's thread number; in the main thread it equals the process id.
DWORD GetCurrentThreadId() { return static_cast<DWORD>(::gettid()); }

DWORD GetCurrentProcessId() { return static_cast<DWORD>(::getpid()); }
