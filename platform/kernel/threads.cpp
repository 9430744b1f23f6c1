// Threads of a program: CreateThread and a thread's exit code.
#include <atomic>
#include <memory>
#include <thread>

#include "ce/kernel.h"
#include "kernel/diagnostics.h"
#include "kernel/device_lock.h"
#include "kernel/waitable_objects.h"

namespace {

struct ThreadRecord : ppc::kernel::WaitableObject {
    ThreadRecord() : WaitableObject(Kind::Thread) {}
    std::atomic<DWORD> threadId{0};
};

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
    HANDLE handle = ppc::kernel::AddHandle(record);
    std::thread([record, start, parameter] {
        record->threadId = GetCurrentThreadId();
        record->threadId.notify_all();
        // It runs device code from here on: it waits until the creating thread blocks.
        auto& lock = ppc::kernel::DeviceLock::Instance();
        lock.lock();
        ppc::kernel::Finish(*record, start(parameter));
        lock.unlock();
    }).detach();
    // The identity is known before CreateThread returns, as on the device.
    record->threadId.wait(0);
    if (threadId) *threadId = record->threadId;
    return handle;
}

BOOL GetExitCodeThread(HANDLE handle, LPDWORD exitCode) {
    std::shared_ptr<ppc::kernel::WaitableObject> object = ppc::kernel::ObjectOf(handle);
    if (!object || object->kind != ppc::kernel::WaitableObject::Kind::Thread || !exitCode) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    *exitCode = object->exitCode;
    return TRUE;
}
