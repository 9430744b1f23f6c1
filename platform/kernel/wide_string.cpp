// Copying, comparing and searching 16-bit strings.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>

// A build with the address sanitizer reads strings unit by unit, so that it
// still catches a text without its terminator.
#if defined(__SANITIZE_ADDRESS__)
#define PPC_UNIT_BY_UNIT 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define PPC_UNIT_BY_UNIT 1
#endif
#endif

#if defined(__SSE2__) && !defined(PPC_UNIT_BY_UNIT)
#include <emmintrin.h>
#endif

#include "ce/wstring.h"

namespace {

// One unit of a text that may lie at an odd address: copied, not loaded
// through a misaligned pointer (the compiler makes it one plain load).
WCHAR UnitAt(const WCHAR* text, size_t index = 0) {
    WCHAR unit;
    std::memcpy(&unit, reinterpret_cast<const unsigned char*>(text) + index * sizeof(WCHAR), sizeof unit);
    return unit;
}

// The same for a text at an odd address, which the device's processor would
// refuse: its units are read a byte at a time.
size_t UnalignedUnitsBefore(const WCHAR* text, size_t limit) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(text);
    size_t index = 0;
    while (index < limit && (bytes[2 * index] | bytes[2 * index + 1]) != 0) ++index;
    return index;
}

// How many units come before the terminator, at most `limit`.
#if defined(__SSE2__) && !defined(PPC_UNIT_BY_UNIT)
// Eight units at a time. A 16-byte load from a 16-byte boundary never
// crosses into another page, so reading the block's units beyond the
// terminator (or the limit) is harmless.
size_t UnitsBefore(const WCHAR* text, size_t limit) {
    const auto address = reinterpret_cast<uintptr_t>(text);
    if (limit == 0) return 0;
    if (address % sizeof(WCHAR) != 0) return UnalignedUnitsBefore(text, limit);
    const auto* block = reinterpret_cast<const __m128i*>(address & ~uintptr_t(15));
    const __m128i zero = _mm_setzero_si128();
    // Bytes of the first block before the text are not the text's.
    const unsigned skipped = unsigned(address & 15);
    unsigned found = unsigned(_mm_movemask_epi8(_mm_cmpeq_epi16(_mm_load_si128(block), zero))) >> skipped;
    size_t index = 0;  // units of the text before the current block's rest
    if (found == 0) {
        index = (16 - skipped) / sizeof(WCHAR);
        for (;;) {
            if (index >= limit) return limit;
            ++block;
            found = unsigned(_mm_movemask_epi8(_mm_cmpeq_epi16(_mm_load_si128(block), zero)));
            if (found != 0) break;
            index += 8;
        }
    }
    index += unsigned(__builtin_ctz(found)) / sizeof(WCHAR);
    return index < limit ? index : limit;
}
#else
size_t UnitsBefore(const WCHAR* text, size_t limit) {
    if (reinterpret_cast<uintptr_t>(text) % sizeof(WCHAR) != 0) return UnalignedUnitsBefore(text, limit);
    size_t index = 0;
    while (index < limit && text[index] != 0) ++index;
    return index;
}
#endif

// The first place from `text` on that holds `unit` or the terminator.
#if defined(__SSE2__) && !defined(PPC_UNIT_BY_UNIT)
// Eight units at a time, from 16-byte boundaries as UnitsBefore reads.
const WCHAR* UnitOrEnd(const WCHAR* text, WCHAR unit) {
    const auto address = reinterpret_cast<uintptr_t>(text);
    if (address % sizeof(WCHAR) != 0) {
        while (UnitAt(text) != unit && UnitAt(text) != 0) ++text;
        return text;
    }
    const auto* block = reinterpret_cast<const __m128i*>(address & ~uintptr_t(15));
    const __m128i zero = _mm_setzero_si128();
    const __m128i wanted = _mm_set1_epi16(short(unit));
    auto places = [&](__m128i units) {
        return unsigned(_mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi16(units, zero), _mm_cmpeq_epi16(units, wanted))));
    };
    // Bytes of the first block before the text are not the text's.
    unsigned found = places(_mm_load_si128(block)) >> unsigned(address & 15);
    if (found != 0) return text + unsigned(__builtin_ctz(found)) / sizeof(WCHAR);
    for (;;) {
        ++block;
        found = places(_mm_load_si128(block));
        if (found != 0) {
            return reinterpret_cast<const WCHAR*>(block) + unsigned(__builtin_ctz(found)) / sizeof(WCHAR);
        }
    }
}
#else
const WCHAR* UnitOrEnd(const WCHAR* text, WCHAR unit) {
    while (UnitAt(text) != unit && UnitAt(text) != 0) ++text;
    return text;
}
#endif

}  // namespace

size_t wcslen(const WCHAR* text) { return UnitsBefore(text, SIZE_MAX); }

WCHAR* wcscpy(WCHAR* destination, const WCHAR* source) {
    WCHAR* out = destination;
    while ((*out++ = *source++) != 0) {
    }
    return destination;
}

WCHAR* wcsncpy(WCHAR* destination, const WCHAR* source, size_t count) {
    const size_t length = UnitsBefore(source, count);
    std::copy_n(source, length, destination);
    std::fill(destination + length, destination + count, WCHAR(0));
    return destination;
}

WCHAR* wcscat(WCHAR* destination, const WCHAR* source) {
    wcscpy(destination + wcslen(destination), source);
    return destination;
}

WCHAR* wcsncat(WCHAR* destination, const WCHAR* source, size_t count) {
    WCHAR* out = destination + wcslen(destination);
    for (size_t index = 0; index < count && source[index] != 0; ++index) {
        *out++ = source[index];
    }
    *out = 0;
    return destination;
}

int wcscmp(const WCHAR* left, const WCHAR* right) { return wcsncmp(left, right, static_cast<size_t>(-1)); }

int wcsncmp(const WCHAR* left, const WCHAR* right, size_t count) {
    for (size_t index = 0; index < count; ++index) {
        if (left[index] != right[index]) {
            return left[index] < right[index] ? -1 : 1;
        }
        if (left[index] == 0) {
            break;
        }
    }
    return 0;
}

WCHAR* wcschr(const WCHAR* text, WCHAR character) {
    for (;; ++text) {
        if (*text == character) {
            return const_cast<WCHAR*>(text);
        }
        if (*text == 0) {
            return nullptr;
        }
    }
}

WCHAR* wcsrchr(const WCHAR* text, WCHAR character) {
    const WCHAR* found = nullptr;
    for (;; ++text) {
        if (*text == character) {
            found = text;
        }
        if (*text == 0) {
            return const_cast<WCHAR*>(found);
        }
    }
}

WCHAR* wcsstr(const WCHAR* text, const WCHAR* part) {
    if (UnitAt(part) == 0) {
        return const_cast<WCHAR*>(text);
    }
    for (;; ++text) {
        // To the next place the part's first unit is, then the rest there; a
        // unit of the part never matches the text's terminator.
        text = UnitOrEnd(text, UnitAt(part));
        if (UnitAt(text) == 0) {
            return nullptr;
        }
        size_t index = 1;
        while (UnitAt(part, index) != 0 && UnitAt(text, index) == UnitAt(part, index)) {
            ++index;
        }
        if (UnitAt(part, index) == 0) {
            return const_cast<WCHAR*>(text);
        }
    }
}

// Freed with free(), as the run-time library's strings are.
WCHAR* _wcsdup(const WCHAR* text) {
    const size_t bytes = (wcslen(text) + 1) * sizeof(WCHAR);
    auto* copy = static_cast<WCHAR*>(std::malloc(bytes));
    if (copy != nullptr) {
        std::memcpy(copy, text, bytes);
    }
    return copy;
}
