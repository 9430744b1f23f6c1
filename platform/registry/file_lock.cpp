#include "registry/file_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "kernel/device.h"

namespace ppc::registry {

FileLock::FileLock(const std::filesystem::path& file, Mode mode) {
    descriptor_ = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (descriptor_ < 0) {
        kernel::Warn("cannot open the lock file \"" + file.string() + "\": " + std::strerror(errno));
        return;
    }
    const int operation = mode == Mode::Exclusive ? LOCK_EX : LOCK_SH;
    while (::flock(descriptor_, operation) != 0) {
        if (errno != EINTR) {
            kernel::Warn("cannot lock \"" + file.string() + "\": " + std::strerror(errno));
            ::close(descriptor_);
            descriptor_ = -1;
            return;
        }
    }
}

FileLock::~FileLock() {
    if (descriptor_ >= 0) {
        ::close(descriptor_);  // releases the lock
    }
}

}  // namespace ppc::registry
