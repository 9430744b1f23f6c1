/*
 * Opens the lock file through the folder's descriptor and waits in flock until the lock is
 * granted; the open descriptor is the lock, held until the destructor closes it.
 */
#include "registry/file_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace ppc::registry {

FileLock::FileLock(int folder, const std::string& name, const std::string& shown, Mode mode) {
    // Read-only is enough for flock; O_NOFOLLOW so that a planted link
    // creates nothing where it points.
    descriptor_ = ::openat(folder, name.c_str(), O_RDONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0644);
    if (descriptor_ < 0) {
        failure_ = errno == ELOOP ? "the lock file \"" + shown + "\" is a symbolic link; it is not followed"
                                  : "cannot open the lock file \"" + shown + "\": " + std::strerror(errno);
        return;
    }
    const int operation = mode == Mode::Exclusive ? LOCK_EX : LOCK_SH;
    // A signal can end the wait with EINTR, and the loop then asks again; other errors give up.
    while (::flock(descriptor_, operation) != 0) {
        if (errno != EINTR) {
            failure_ = "cannot lock \"" + shown + "\": " + std::strerror(errno);
            ::close(descriptor_);
            // Makes locked() false and keeps the destructor from closing the same number twice.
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
