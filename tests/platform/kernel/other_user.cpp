/*
 * Runs a step in a forked child under another user's ids, so the parent keeps its own and learns
 * only from the exit status whether the step succeeded.
 */
#include "other_user.h"

#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

namespace ppc::testing {

bool CanActAsAnotherUser() { return ::geteuid() == 0; }

bool AsAnotherUser(const std::function<bool()>& step) {
    const pid_t child = ::fork();
    if (child < 0) return false;
    if (child == 0) {
        // The groups must change before the user, since after setuid the child has no right to
        // change them.
        if (::setgroups(0, nullptr) != 0 || ::setgid(kOtherUser) != 0 || ::setuid(kOtherUser) != 0) ::_exit(2);
        ::_exit(step() ? 0 : 1);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace ppc::testing
