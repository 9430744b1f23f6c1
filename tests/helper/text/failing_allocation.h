// The runtime's malloc, wrapped for the helper string's tests: the size of
// each block asked for, and an allocation made to fail on purpose.
#pragma once

#include <cstddef>
#include <vector>

namespace ppc::testing {

// Sizes asked of malloc since the last call, in bytes.
std::vector<size_t> TakeAllocationSizes();
// The next `count` allocations fail.
void FailNextAllocations(int count);

}  // namespace ppc::testing
