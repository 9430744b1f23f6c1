// The programs a test starts through the device in its own process
// (ShellExecuteEx, CreateProcess), and those they start in turn: this process
// adopts every one whose starter ended (it is their subreaper), and the
// object ends each one still running when it goes.
#pragma once

#include <sys/types.h>

#include <vector>

namespace ppc::testing {

class AdoptedPrograms {
public:
    AdoptedPrograms();
    ~AdoptedPrograms();
    AdoptedPrograms(const AdoptedPrograms&) = delete;
    AdoptedPrograms& operator=(const AdoptedPrograms&) = delete;

    // After a moment's grace for those on their way out, ends (SIGTERM,
    // then SIGKILL) every program of this process still running and those
    // they started; returns how many had to be ended.
    int EndAll();
};

// This process's children that still run.
std::vector<pid_t> RunningChildren();

// Makes this process the subreaper of everything it starts (once).
void AdoptOrphans();

}  // namespace ppc::testing
