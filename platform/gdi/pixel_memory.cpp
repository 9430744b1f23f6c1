// Memory for surfaces' pixels: one reserved range, handed out first fit.
#include "gdi/pixel_memory.h"

#include <sanitizer/asan_interface.h>
#include <sys/mman.h>

#include <algorithm>
#include <atomic>
#include <iterator>
#include <map>
#include <mutex>
#include <new>

namespace ppc::gdi {

namespace {

constexpr size_t LargePage = 2 * 1024 * 1024;
constexpr size_t RangeBytes = PixelRangeBytes;
// Blocks start on page boundaries, so that a block's pages are its own.
constexpr size_t Granule = 4096;
// Freed memory below this stays with the process: a program that makes and
// drops a screen-sized bitmap for every line would otherwise have its pages
// cleared again each time.
constexpr size_t KeptBytes = 8 * LargePage;

// Under AddressSanitizer the range stays poisoned but for the pixels handed
// out, and each block has a poisoned page after it, so that a write past a
// surface's pixels is caught here as it would be on the heap.
#if defined(__SANITIZE_ADDRESS__)
constexpr size_t GuardBytes = Granule;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr size_t GuardBytes = Granule;
#else
constexpr size_t GuardBytes = 0;
#endif
#else
constexpr size_t GuardBytes = 0;
#endif

size_t RoundUp(size_t value, size_t unit) { return (value + unit - 1) / unit * unit; }

std::atomic<char*> rangeBase{nullptr};

struct Range {
    std::mutex mutex;
    char* base = nullptr;
    std::map<size_t, size_t> free;  // offset, length; no two adjacent
    size_t inUse = 0;
    size_t touchedEnd = 0;  // no block handed out since the last release reaches beyond this

    Range() {
        // Reserved with a large page to spare, so that it can start on one.
        const size_t reserved = RangeBytes + LargePage;
        void* memory = mmap(nullptr, reserved, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
        if (memory == MAP_FAILED) return;
        char* start = static_cast<char*>(memory);
        char* aligned = reinterpret_cast<char*>(RoundUp(reinterpret_cast<uintptr_t>(start), LargePage));
        if (aligned > start) munmap(start, size_t(aligned - start));
        char* end = start + reserved;
        if (end > aligned + RangeBytes) munmap(aligned + RangeBytes, size_t(end - (aligned + RangeBytes)));
        // The range's first large page holds what a program's start writes
        // (its windows' backing stores, the screen) and takes one fault
        // where the kernel gives large pages. Beyond it small pages only: a
        // large page holds its whole 2 MB however little of it a block uses.
        madvise(aligned, LargePage, MADV_HUGEPAGE);
        madvise(aligned + LargePage, RangeBytes - LargePage, MADV_NOHUGEPAGE);
        ASAN_POISON_MEMORY_REGION(aligned, RangeBytes);
        base = aligned;
        free.emplace(0, RangeBytes);
        rangeBase.store(base, std::memory_order_release);
    }
};

// Never destroyed: surfaces of static objects may be released as the process exits.
Range& TheRange() {
    static Range& range = *new Range;
    return range;
}

}  // namespace

void* AllocatePixels(size_t bytes) {
    if (bytes >= LargePixelBlock) {
        Range& range = TheRange();
        const size_t length = RoundUp(bytes, Granule) + GuardBytes;
        std::lock_guard lock(range.mutex);
        for (auto block = range.free.begin(); block != range.free.end(); ++block) {
            if (block->second < length) continue;
            const size_t offset = block->first, left = block->second - length;
            range.free.erase(block);
            if (left) range.free.emplace(offset + length, left);
            range.inUse += length;
            range.touchedEnd = std::max(range.touchedEnd, offset + length);
            ASAN_UNPOISON_MEMORY_REGION(range.base + offset, bytes);
            return range.base + offset;
        }
    }
    return ::operator new(bytes);
}

void ReleasePixels(void* memory, size_t bytes) noexcept {
    if (!InPixelRange(memory)) {
        ::operator delete(memory);
        return;
    }
    Range& range = TheRange();
    size_t offset = size_t(static_cast<char*>(memory) - range.base);
    size_t length = RoundUp(bytes, Granule) + GuardBytes;
    ASAN_POISON_MEMORY_REGION(memory, length);
    std::lock_guard lock(range.mutex);
    range.inUse -= length;
    auto next = range.free.lower_bound(offset);
    if (next != range.free.end() && offset + length == next->first) {
        length += next->second;
        next = range.free.erase(next);
    }
    if (next != range.free.begin()) {
        auto previous = std::prev(next);
        if (previous->first + previous->second == offset) {
            offset = previous->first;
            length += previous->second;
            range.free.erase(previous);
        }
    }
    range.free.emplace(offset, length);
    // Pages beyond what is kept go back to the kernel (all small there).
    const size_t touched = range.touchedEnd;
    const size_t from = std::max(offset, KeptBytes);
    const size_t to = std::min(offset + length, touched);
    if (from < to) {
        madvise(range.base + from, to - from, MADV_DONTNEED);
        if (to == touched) range.touchedEnd = from;
    }
}

size_t PixelRangeInUse() {
    if (!rangeBase.load(std::memory_order_acquire)) return 0;
    Range& range = TheRange();
    std::lock_guard lock(range.mutex);
    return range.inUse;
}

bool InPixelRange(const void* memory) {
    const char* base = rangeBase.load(std::memory_order_acquire);
    const char* address = static_cast<const char*>(memory);
    return base && address >= base && address < base + RangeBytes;
}

}  // namespace ppc::gdi
