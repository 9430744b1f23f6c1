// Threads of a program: CreateThread, waiting for one, its exit code, and the
// handles that name them.
#include <atomic>
#include <map>
#include <memory>
#include <thread>

#include "ce/kernel.h"
#include "kernel/diagnostics.h"
#include "kernel/device_lock.h"

namespace {

struct ThreadRecord {
    std::condition_variable_any finishedCondition;
    bool finished = false;
    DWORD exitCode = STILL_ACTIVE;
    std::atomic<DWORD> threadId{0};
};

// Handles of threads, behind the device lock. A handle keeps its record until
// closed, so that a finished thread's exit code can still be read.
struct ThreadTable {
    std::map<uintptr_t, std::shared_ptr<ThreadRecord>> handles;
    uintptr_t next = 0x5000;
};

ThreadTable& Table() {
    static ThreadTable* table = new ThreadTable;
    return *table;
}

std::shared_ptr<ThreadRecord> Find(HANDLE handle) {
    auto found = Table().handles.find(reinterpret_cast<uintptr_t>(handle));
    return found == Table().handles.end() ? nullptr : found->second;
}

}  // namespace

HANDLE CreateThread(LPSECURITY_ATTRIBUTES, DWORD, LPTHREAD_START_ROUTINE start, LPVOID parameter, DWORD flags,
                    LPDWORD threadId) {
    if (!start) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    if (flags & CREATE_SUSPENDED) {
        ppc::kernel::NotImplemented("CreateThread", "CREATE_SUSPENDED");
        return nullptr;
    }
    auto record = std::make_shared<ThreadRecord>();
    ThreadTable& table = Table();
    HANDLE handle = reinterpret_cast<HANDLE>(table.next);
    table.next += 4;
    table.handles[reinterpret_cast<uintptr_t>(handle)] = record;
    std::thread([record, start, parameter] {
        record->threadId = GetCurrentThreadId();
        record->threadId.notify_all();
        // It runs device code from here on: it waits until the creating thread blocks.
        auto& lock = ppc::kernel::DeviceLock::Instance();
        lock.lock();
        DWORD code = start(parameter);
        record->exitCode = code;
        record->finished = true;
        record->finishedCondition.notify_all();
        lock.unlock();
    }).detach();
    // The identity is known before CreateThread returns, as on the device.
    record->threadId.wait(0);
    if (threadId) *threadId = record->threadId;
    return handle;
}

BOOL CloseHandle(HANDLE handle) {
    // Closing a thread's handle does not end the thread.
    if (Table().handles.erase(reinterpret_cast<uintptr_t>(handle)) == 0) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    return TRUE;
}

DWORD WaitForSingleObject(HANDLE handle, DWORD milliseconds) {
    std::shared_ptr<ThreadRecord> record = Find(handle);
    if (!record) {
        SetLastError(ERROR_INVALID_HANDLE);
        return WAIT_FAILED;
    }
    if (milliseconds == INFINITE) {
        while (!record->finished) ppc::kernel::WaitOnDeviceLock(record->finishedCondition, -1);
        return WAIT_OBJECT_0;
    }
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    while (!record->finished) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) return WAIT_TIMEOUT;
        ppc::kernel::WaitOnDeviceLock(record->finishedCondition, int(left.count()));
    }
    return WAIT_OBJECT_0;
}

BOOL GetExitCodeThread(HANDLE handle, LPDWORD exitCode) {
    std::shared_ptr<ThreadRecord> record = Find(handle);
    if (!record || !exitCode) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    *exitCode = record->exitCode;
    return TRUE;
}
