// The table of handles, CloseHandle and WaitForSingleObject.
#include "kernel/waitable_objects.h"

#include <chrono>
#include <map>

#include "kernel/device_lock.h"

namespace ppc::kernel {
namespace {

// Maps handle numbers to shared objects and lets a thread wait until such an object is finished.
// AddHandle enters an object, Finish stores its exit code and wakes the waiters, and CloseHandle
// drops the table's reference. Nothing here locks the table, so callers must hold the device lock.
struct HandleTable {
    std::map<uintptr_t, std::shared_ptr<WaitableObject>> handles;
    uintptr_t next = 0x5000;
};

HandleTable& Table() {
    // Never destroyed: threads may still end while the process exits.
    static HandleTable* table = new HandleTable;
    return *table;
}

}  // namespace

HANDLE AddHandle(std::shared_ptr<WaitableObject> object) {
    HandleTable& table = Table();
    // Numbers go up by 4 (0x5000, 0x5004, ...) and a closed one is not handed out again, so a
    // stale handle does not name a newer object.
    HANDLE handle = reinterpret_cast<HANDLE>(table.next);
    table.next += 4;
    table.handles[reinterpret_cast<uintptr_t>(handle)] = std::move(object);
    return handle;
}

std::shared_ptr<WaitableObject> ObjectOf(HANDLE handle) {
    auto found = Table().handles.find(reinterpret_cast<uintptr_t>(handle));
    return found == Table().handles.end() ? nullptr : found->second;
}

void Finish(WaitableObject& object, DWORD exitCode) {
    object.exitCode = exitCode;
    object.finished = true;
    object.finishedCondition.notify_all();
}

}  // namespace ppc::kernel

BOOL CloseHandle(HANDLE handle) {
    // Closing a handle ends neither a thread nor a program.
    if (ppc::kernel::Table().handles.erase(reinterpret_cast<uintptr_t>(handle)) == 0) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    return TRUE;
}

DWORD WaitForSingleObject(HANDLE handle, DWORD milliseconds) {
    // This reference keeps the object alive if another thread closes the handle during the wait.
    std::shared_ptr<ppc::kernel::WaitableObject> object = ppc::kernel::ObjectOf(handle);
    if (!object) {
        SetLastError(ERROR_INVALID_HANDLE);
        return WAIT_FAILED;
    }
    if (milliseconds == INFINITE) {
        while (!object->finished) ppc::kernel::WaitOnDeviceLock(object->finishedCondition, -1);
        return WAIT_OBJECT_0;
    }
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    while (!object->finished) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        // The remaining time is worked out anew after each wake-up, so early wake-ups do not
        // extend the wait. A timeout of 0 only tests the state.
        if (left.count() <= 0) return WAIT_TIMEOUT;
        ppc::kernel::WaitOnDeviceLock(object->finishedCondition, int(left.count()));
    }
    return WAIT_OBJECT_0;
}
