/*
 * Sets and cancels timers as entries in a thread's queue: that of the window's owner or, without a
 * window, the caller's. Setting records when the timer is first due and wakes that thread.
 * Cancelling also drops WM_TIMER messages already posted, so both sides have to pick the same
 * queue.
 */
#include <algorithm>

#include "kernel/clock.h"
#include "windows/thread_queue.h"
#include "windows/window.h"

using namespace ppc::windows;

UINT_PTR SetTimer(HWND handle, UINT_PTR id, UINT elapse, TIMERPROC procedure) {
    if (handle && !FindWindowObject(handle)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    // A window's timers fire on the thread that owns it.
    ThreadQueue* queue = handle ? QueueOfThread(FindWindowObject(handle)->ownerThread) : &CurrentQueue();
    if (!queue) queue = &CurrentQueue();
    auto& timers = queue->timers;
    if (!handle) {
        // Timers without a window get an id of the system's choosing.
        static UINT_PTR next = 0x7000;
        // The id passed in is ignored without a window: two such timers get, say, 0x7000 and
        // 0x7001, so neither replaces the other.
        id = next++;
    }
    // An elapse of 0 is due after 1 ms, while the entry keeps the interval as given.
    uint64_t due = ppc::kernel::MonotonicMilliseconds() + std::max<UINT>(elapse, 1);
    WakeQueue(*queue);
    for (Timer& timer : timers)
        if (timer.window == handle && timer.id == id) {
            // The same window and id restart the existing timer, which keeps the pair unique;
            // KillTimer relies on that when it erases a single match.
            timer = Timer{handle, id, elapse, due, procedure};
            return handle && !id ? 1 : id;
        }
    timers.push_back(Timer{handle, id, elapse, due, procedure});
    // A window timer with id 0 reports 1, because a return of 0 means failure.
    return handle && !id ? 1 : id;
}

BOOL KillTimer(HWND handle, UINT_PTR id) {
    Window* window = FindWindowObject(handle);
    ThreadQueue* queue = window ? QueueOfThread(window->ownerThread) : &CurrentQueue();
    if (!queue) return FALSE;
    auto& timers = queue->timers;
    auto found = std::find_if(timers.begin(), timers.end(),
                              [&](const Timer& timer) { return timer.window == handle && timer.id == id; });
    if (found == timers.end()) return FALSE;
    timers.erase(found);
    // A WM_TIMER already queued for it does not arrive any more.
    std::erase_if(queue->posted,
                  [&](const MSG& message) { return message.message == WM_TIMER && message.hwnd == handle && message.wParam == id; });
    return TRUE;
}
