// Memory for surfaces' pixels: all but the smallest come from one reserved
// range, whose first 2 MB the kernel may back with a large page.
#pragma once

#include <cstddef>
#include <cstdint>
#include <new>
#include <utility>
#include <vector>

namespace ppc::gdi {

// A new window's backing store is written whole at once (filled, then
// painted); in small pages that costs a fault for every 4 KB, which is most
// of what a program's start costs on a virtual machine. Requests from
// LargePixelBlock bytes up come from the range; smaller ones, and any the
// range cannot hold, from the heap.
constexpr size_t LargePixelBlock = 16 * 1024;
// The range's size: address space only, pages are taken as they are written.
constexpr size_t PixelRangeBytes = 64 * 1024 * 1024;

void* AllocatePixels(size_t bytes);
void ReleasePixels(void* memory, size_t bytes) noexcept;

// How much of the range is handed out, and whether `memory` lies in it.
size_t PixelRangeInUse();
bool InPixelRange(const void* memory);

template <class T>
struct PixelAllocator {
    using value_type = T;
    PixelAllocator() noexcept = default;
    template <class Other>
    PixelAllocator(const PixelAllocator<Other>&) noexcept {}
    T* allocate(size_t count) { return static_cast<T*>(AllocatePixels(count * sizeof(T))); }
    void deallocate(T* memory, size_t count) noexcept { ReleasePixels(memory, count * sizeof(T)); }
    // New pixels are left as they come (a resize writes nothing): whoever
    // makes them fills them, many at a time, instead of one by one here.
    template <class U>
    void construct(U* place) noexcept {
        ::new (static_cast<void*>(place)) U;
    }
    template <class U, class... Arguments>
    void construct(U* place, Arguments&&... arguments) {
        ::new (static_cast<void*>(place)) U(std::forward<Arguments>(arguments)...);
    }
    friend bool operator==(const PixelAllocator&, const PixelAllocator&) noexcept { return true; }
};

using PixelVector = std::vector<uint32_t, PixelAllocator<uint32_t>>;

}  // namespace ppc::gdi
