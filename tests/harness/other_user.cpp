// Runs a step as another local user.
#include "other_user.h"

#include <grp.h>
#include <unistd.h>

#include "program.h"

namespace ppc::testing {

bool CanActAsAnotherUser() { return ::geteuid() == 0; }

bool AsAnotherUser(const std::function<bool()>& step) {
    StartedProgram child([&] {
        if (::setgroups(0, nullptr) != 0 || ::setgid(kOtherUser) != 0 || ::setuid(kOtherUser) != 0) return 2;
        return step() ? 0 : 1;
    });
    return child.Wait() == 0;
}

}  // namespace ppc::testing
