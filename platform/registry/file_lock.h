// An advisory lock (flock) on a lock file, held for the object's lifetime.
// Every process of the device session takes it around registry access.
#pragma once

#include <filesystem>

namespace ppc::registry {

class FileLock {
public:
    enum class Mode { Shared, Exclusive };
    // Waits for the lock; locked() is false if the lock file cannot be opened.
    FileLock(const std::filesystem::path& file, Mode mode);
    ~FileLock();
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

    bool locked() const { return descriptor_ >= 0; }

private:
    int descriptor_ = -1;
};

}  // namespace ppc::registry
