// Linked with -Wl,--wrap=malloc: the test program's own calls of malloc come
// here (the C++ allocator inside the host's library does not).
#include "failing_allocation.h"

#include <atomic>
#include <cstdlib>
#include <mutex>

extern "C" void* __real_malloc(size_t size);

namespace {
std::atomic<int> failures{0};
std::mutex sizesLock;
std::vector<size_t> sizes;
}  // namespace

extern "C" void* __wrap_malloc(size_t size) {
    {
        std::lock_guard guard(sizesLock);
        sizes.push_back(size);
    }
    if (failures > 0) {
        --failures;
        return nullptr;
    }
    return __real_malloc(size);
}

namespace ppc::testing {

std::vector<size_t> TakeAllocationSizes() {
    std::lock_guard guard(sizesLock);
    std::vector<size_t> taken;
    taken.swap(sizes);
    return taken;
}

void FailNextAllocations(int count) { failures = count; }

}  // namespace ppc::testing
