// The one lock behind the device's shared state (windows, queues, focus, the
// display). A thread of the device holds it while it runs device code and
// lets go only where it blocks: waiting for messages, sleeping, waiting for a
// thread or for another thread to handle a sent message.
#pragma once

#include <condition_variable>
#include <mutex>

namespace ppc::kernel {

// The lock itself, for condition variables that wait on it.
class DeviceLock {
public:
    static DeviceLock& Instance();
    void lock();
    void unlock();
    // Whether the calling thread holds it.
    bool HeldHere() const;

private:
    std::mutex mutex_;
};

// Lets go of the device lock for the length of a blocking wait and takes it
// back afterwards; does nothing on a thread that does not hold it.
class UnlockedWhileBlocked {
public:
    UnlockedWhileBlocked();
    ~UnlockedWhileBlocked();
    UnlockedWhileBlocked(const UnlockedWhileBlocked&) = delete;
    UnlockedWhileBlocked& operator=(const UnlockedWhileBlocked&) = delete;

private:
    bool released_ = false;
};

// Waits on `condition` with the device lock released meanwhile; the caller
// holds the lock. Returns false when `milliseconds` (negative: no limit) ran out.
bool WaitOnDeviceLock(std::condition_variable_any& condition, int milliseconds);

}  // namespace ppc::kernel
