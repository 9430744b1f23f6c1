// The device lock: taken by the process's first thread before any device code
// runs, and by every thread the device starts, for as long as they run.
#include "kernel/device_lock.h"

#include <chrono>

namespace ppc::kernel {

namespace {
thread_local bool heldHere = false;

// The main thread runs device code from the start (WinMain, or a test's body).
struct MainThreadHoldsTheLock {
    MainThreadHoldsTheLock() { DeviceLock::Instance().lock(); }
} mainThreadHoldsTheLock;
}  // namespace

DeviceLock& DeviceLock::Instance() {
    // Never destroyed: other threads may still hold it while the process exits.
    static DeviceLock* lock = new DeviceLock;
    return *lock;
}

void DeviceLock::lock() {
    mutex_.lock();
    heldHere = true;
}

void DeviceLock::unlock() {
    heldHere = false;
    mutex_.unlock();
}

bool DeviceLock::HeldHere() const { return heldHere; }

UnlockedWhileBlocked::UnlockedWhileBlocked() {
    if (heldHere) {
        DeviceLock::Instance().unlock();
        released_ = true;
    }
}

UnlockedWhileBlocked::~UnlockedWhileBlocked() {
    if (released_) DeviceLock::Instance().lock();
}

bool WaitOnDeviceLock(std::condition_variable_any& condition, int milliseconds) {
    DeviceLock& lock = DeviceLock::Instance();
    if (milliseconds < 0) {
        condition.wait(lock);
        return true;
    }
    return condition.wait_for(lock, std::chrono::milliseconds(milliseconds)) == std::cv_status::no_timeout;
}

}  // namespace ppc::kernel
