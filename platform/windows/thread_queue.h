// A thread's message queue: what is posted and sent to its windows, its
// timers, its quit request, and the active window and focus it sees.
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <vector>

#include "windows.h"

namespace ppc::windows {

struct Timer {
    HWND window = nullptr;
    UINT_PTR id = 0;
    UINT interval = 0;
    uint64_t due = 0;
    TIMERPROC procedure = nullptr;
};

struct ThreadQueue {
    DWORD threadId = 0;
    std::deque<MSG> posted;
    // Work other threads sent here (a sent message, raising a window): it runs
    // on this thread, the owner of the windows it touches.
    std::deque<std::function<void()>> sent;
    std::vector<Timer> timers;
    bool quitPosted = false;
    int quitCode = 0;
    MSG lastMessage{};
    HWND active = nullptr;  // this thread's active top-level window
    HWND focus = nullptr;   // this thread's window with the keyboard focus
    // Signalled, under the device lock, when something arrives.
    std::condition_variable_any arrived;
};

// The calling thread's queue, made when the thread first needs one. Its
// threadId is the thread's identity for every ownership question (a forked
// test process keeps the identity of the thread that forked).
ThreadQueue& CurrentQueue();
// Another thread's queue, or null when it has none.
ThreadQueue* QueueOfThread(DWORD threadId);
// Every queue, for clearing a window's traces when it goes.
std::vector<ThreadQueue*> AllQueues();

// Wakes the thread of `queue` if it waits for messages.
void WakeQueue(ThreadQueue& queue);

// Carries out `work` on `threadId`: at once on that thread, otherwise by
// handing it over and waiting, while still carrying out what other threads
// send to this one, as a sent message waits on the platform. A thread that has
// gone gives `fallback`.
LRESULT RunOnThread(DWORD threadId, std::function<LRESULT()> work, LRESULT fallback = 0);
// Carries out the work sent to the calling thread. Returns whether there was any.
bool ServeSentWork();

// For tests: forgets every queue's messages, timers and windows.
void ClearQueuesForTests();

}  // namespace ppc::windows
