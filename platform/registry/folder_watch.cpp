/*
 * Turns the folder's queued inotify events into one yes or no, without looking at which file they
 * concern. The constructor sets up the watch, and a failure there leaves watching_ false, so
 * Changed() answers true from then on.
 */
#include "registry/folder_watch.h"

#include <errno.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <string>

namespace ppc::registry {

FolderWatch::FolderWatch(int folder) : events_(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
    if (!events_.valid()) return;
    constexpr uint32_t Events = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_MODIFY | IN_CLOSE_WRITE |
                                IN_ATTRIB | IN_DELETE_SELF | IN_MOVE_SELF;
    const std::string self = "/proc/self/fd/" + std::to_string(folder);
    watching_ = ::inotify_add_watch(events_.get(), self.c_str(), Events | IN_ONLYDIR) >= 0;
}

bool FolderWatch::Changed() {
    if (!watching_) return true;
    alignas(inotify_event) char buffer[4096];
    // Nothing is known of the time before the watch began.
    bool changed = !looked_;
    looked_ = true;
    // Empties the queue, so that a burst of events counts as one change and is not reported again
    // next time.
    for (;;) {
        const ssize_t read = ::read(events_.get(), buffer, sizeof buffer);
        if (read > 0) {
            changed = true;
            continue;
        }
        if (read < 0 && errno == EINTR) continue;
        // EAGAIN: nothing more. Anything else: the watch cannot be trusted.
        if (read < 0 && errno != EAGAIN) {
            // Stays false: later calls return true without reading.
            watching_ = false;
            return true;
        }
        return changed;
    }
}

}  // namespace ppc::registry
