// An advisory lock (flock) on a lock file of the device folder, held for the
// object's lifetime. Every process of the device session takes it around a
// change of the registry.
#pragma once

#include <string>

namespace ppc::registry {

class FileLock {
public:
    enum class Mode { Shared, Exclusive };
    // Waits for the lock on `name` in `folder` (created when missing, never
    // through a link). locked() is false, with the reason in failure(), if
    // it cannot be taken.
    FileLock(int folder, const std::string& name, const std::string& shown, Mode mode);
    ~FileLock();
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

    bool locked() const { return descriptor_ >= 0; }
    const std::string& failure() const { return failure_; }

private:
    int descriptor_ = -1;
    std::string failure_;
};

}  // namespace ppc::registry
