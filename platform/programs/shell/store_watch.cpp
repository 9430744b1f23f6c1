// An inotify watch on the device root: the shell lives long, so one watch
// costs no program's start, and a quiet store costs no wake-up.
#include "programs/shell/store_watch.h"

#include <sys/inotify.h>
#include <unistd.h>

#include <cstring>
#include <string_view>

#include "kernel/device_root.h"

namespace ppc::shell {

StoreWatch::StoreWatch() : watch_(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
    if (!watch_.valid()) return;
    const std::string root = kernel::DeviceRoot().string();
    if (::inotify_add_watch(watch_.get(), root.c_str(), IN_MODIFY | IN_CLOSE_WRITE | IN_CREATE | IN_MOVED_TO | IN_DELETE) < 0)
        watch_ = kernel::Descriptor();
}

bool StoreWatch::StoreChanged() {
    if (!watch_.valid()) return false;
    bool changed = false;
    alignas(inotify_event) char buffer[4096];
    for (;;) {
        const ssize_t length = ::read(watch_.get(), buffer, sizeof buffer);
        if (length <= 0) return changed;
        for (ssize_t offset = 0; offset + ssize_t(sizeof(inotify_event)) <= length;) {
            inotify_event event;
            std::memcpy(&event, buffer + offset, sizeof event);
            const char* name = buffer + offset + sizeof(inotify_event);
            // The store is "pim.vol" and its "-wal" beside it; device paths match without regard to case.
            if (event.len > 0 && ::strncasecmp(name, "pim.vol", 7) == 0) changed = true;
            offset += ssize_t(sizeof(inotify_event) + event.len);
        }
    }
}

}  // namespace ppc::shell
