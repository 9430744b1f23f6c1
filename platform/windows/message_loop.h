// The heart of GetMessage, PeekMessage and modal loops.
#pragma once

#include <cstdint>

#include "windows.h"

namespace ppc::windows {

// Waits for and returns the next message of the calling thread. Returns false
// only for WM_QUIT. Without `wait`, an empty message (WM_NULL to no window)
// says that nothing waits.
bool NextMessage(MSG& message, bool remove, bool wait);

// How many times any thread of the process went for its next message: what
// happened before one turn and after it may see another program's change.
uint64_t MessageTurn();

// Waits up to `timeout` milliseconds for input from the host (or a wake-up).
void WaitForHost(int timeout);

// When the calling thread's next timer is due (UINT64_MAX: none).
uint64_t NextTimerDue();

}  // namespace ppc::windows
