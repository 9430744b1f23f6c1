// Runs a step as another local user (nobody), as an attacker on the same
// machine would act. Needs root to change user; callers skip otherwise.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "program.h"

namespace ppc::testing {

inline constexpr unsigned kOtherUser = 65534;  // nobody

bool CanActAsAnotherUser();
// Runs `step` in a child process as kOtherUser; true when it returned true.
bool AsAnotherUser(const std::function<bool()>& step);
// Runs the program as RunProgram does: as kOtherUser when this process may
// change user, else (not root, so bound by permissions anyway) as itself.
ProgramRun RunProgramAsAnotherUser(const std::string& program, const std::vector<std::string>& arguments,
                                   const Variables& variables);

}  // namespace ppc::testing
