// LocalAlloc / LocalFree: fixed blocks on the host heap.
#include <cstdlib>
#include <string>

#include "ce/kernel.h"
#include "kernel/diagnostics.h"

HLOCAL LocalAlloc(UINT flags, size_t bytes) {
    if ((flags & ~static_cast<UINT>(LMEM_ZEROINIT)) != LMEM_FIXED) {
        // Movable blocks would need handle tables no program uses.
        ppc::kernel::NotImplemented("LocalAlloc", "flags=" + std::to_string(flags) + ", " + std::to_string(bytes));
        return nullptr;
    }
    // A zero-byte block is still a distinct, freeable block on the device.
    const size_t size = bytes == 0 ? 1 : bytes;
    void* block = (flags & LMEM_ZEROINIT) != 0 ? std::calloc(1, size) : std::malloc(size);
    if (block == nullptr) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    }
    return block;
}

HLOCAL LocalFree(HLOCAL block) {
    std::free(block);
    return nullptr;
}
