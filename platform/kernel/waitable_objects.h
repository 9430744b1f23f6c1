// What a handle names and WaitForSingleObject waits for: a thread, or a
// program this one started. A handle keeps its object until it is closed,
// so that a finished one's exit code can still be read. Behind the device
// lock, like everything a thread of the device touches.
#pragma once

#include <condition_variable>
#include <memory>

#include "ce/kernel.h"

namespace ppc::kernel {

struct WaitableObject {
    enum class Kind { Thread, Process };
    explicit WaitableObject(Kind kind) : kind(kind) {}
    virtual ~WaitableObject() = default;
    const Kind kind;
    std::condition_variable_any finishedCondition;
    bool finished = false;
    DWORD exitCode = STILL_ACTIVE;
};

// A new handle for the object (several may name one).
HANDLE AddHandle(std::shared_ptr<WaitableObject> object);
// The object a handle names, or null.
std::shared_ptr<WaitableObject> ObjectOf(HANDLE handle);
// The object has ended with this code; whoever waits for it goes on. The
// caller holds the device lock.
void Finish(WaitableObject& object, DWORD exitCode);

}  // namespace ppc::kernel
