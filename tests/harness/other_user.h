// Runs a step as another local user (nobody), as an attacker on the same
// machine would act. Needs root to change user; callers skip otherwise.
#pragma once

#include <functional>

namespace ppc::testing {

inline constexpr unsigned kOtherUser = 65534;  // nobody

bool CanActAsAnotherUser();
// Runs `step` in a child process as kOtherUser; true when it returned true.
bool AsAnotherUser(const std::function<bool()>& step);

}  // namespace ppc::testing
