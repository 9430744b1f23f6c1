// Message queues per thread, all behind the device lock.
#include "windows/thread_queue.h"

#include <map>
#include <memory>

#include "kernel/device_lock.h"
#include "windows/device_state.h"

namespace ppc::windows {

namespace {
// Never destroyed: other threads may still post while the process exits.
std::map<DWORD, std::unique_ptr<ThreadQueue>>& Queues() {
    // A function-local static is made on first use, so a queue can be asked for before this file's
    // own globals would have been set up.
    static auto* queues = new std::map<DWORD, std::unique_ptr<ThreadQueue>>;
    return *queues;
}
}  // namespace

// The map is searched on a thread's first call; after that the thread_local pointer answers. It
// stays valid because each queue is held by its own unique_ptr and entries are not erased here.
ThreadQueue& CurrentQueue() {
    thread_local ThreadQueue* mine = nullptr;
    if (!mine) {
        DWORD id = GetCurrentThreadId();
        auto& slot = Queues()[id];
        if (!slot) {
            slot = std::make_unique<ThreadQueue>();
            slot->threadId = id;
        }
        mine = slot.get();
    }
    return *mine;
}

ThreadQueue* QueueOfThread(DWORD threadId) {
    auto found = Queues().find(threadId);
    return found == Queues().end() ? nullptr : found->second.get();
}

std::vector<ThreadQueue*> AllQueues() {
    std::vector<ThreadQueue*> all;
    for (auto& [id, queue] : Queues()) all.push_back(queue.get());
    return all;
}

void WakeQueue(ThreadQueue& queue) {
    queue.arrived.notify_all();
    // The thread that shows the screen waits for the host, not on its condition.
    DeviceState& device = Device();
    if (queue.threadId == device.displayThread && device.display) device.display->Wake();
}

bool ServeSentWork() {
    ThreadQueue& queue = CurrentQueue();
    if (queue.sent.empty()) return false;
    while (!queue.sent.empty()) {
        // The item is moved out and popped before it runs, because the work may itself send and
        // wait, which enters this loop again. Left at the front, it would run twice.
        std::function<void()> work = std::move(queue.sent.front());
        queue.sent.pop_front();
        work();
    }
    return true;
}

LRESULT RunOnThread(DWORD threadId, std::function<LRESULT()> work, LRESULT fallback) {
    ThreadQueue& mine = CurrentQueue();
    // Queueing to oneself and then waiting would depend on this same thread, so the work runs
    // directly.
    if (threadId == mine.threadId) return work();
    ThreadQueue* owner = QueueOfThread(threadId);
    if (!owner) return fallback;
    struct Request {
        bool done = false;
        LRESULT result = 0;
    };
    // Shared by the waiting call and the queued closure, so the answer has a place to live for as
    // long as either holds it.
    auto request = std::make_shared<Request>();
    ThreadQueue* sender = &mine;
    owner->sent.push_back([request, sender, work = std::move(work)] {
        request->result = work();
        request->done = true;
        WakeQueue(*sender);
    });
    WakeQueue(*owner);
    while (!request->done) {
        // Serving comes before waiting: if A sends to B while B sends to A, each carries out the
        // other's work instead of both blocking. Afterwards the loop looks at done again, since
        // the answer may have come meanwhile.
        if (ServeSentWork()) continue;
        kernel::WaitOnDeviceLock(mine.arrived, -1);
    }
    return request->result;
}

void ClearQueuesForTests() {
    // The queues are emptied but kept, because threads hold cached pointers to them from
    // CurrentQueue.
    for (auto& [id, queue] : Queues()) {
        queue->posted.clear();
        queue->sent.clear();
        queue->timers.clear();
        queue->quitPosted = false;
        queue->quitCode = 0;
        queue->active = queue->focus = nullptr;
    }
}

}  // namespace ppc::windows
