// How much of a vCard or iCalendar file pim import reads: limits well above
// what real address books and calendars hold, so that a hostile file is
// refused with its line instead of taking the tool's stack, time or memory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace ppc::pim {

// Components or cards open inside each other (a calendar's event's alarm is
// 3 deep; a card's AGENT card 2). libical frees a nesting by recursion, and
// ran out of stack at 300,000.
inline constexpr size_t kDeepestNesting = 32;
// A whole file: read in pieces, so this bounds the time an import holds the
// store's lock, not its memory.
inline constexpr uint64_t kLargestFile = uint64_t(1) << 30;
#ifdef PPC_PIM_SMALL_READ_LIMITS
// The fuzz targets' inputs are a few KB: their limits are small too, so that
// the mutations reach them.
inline constexpr size_t kLongestProperty = 600;
inline constexpr size_t kLargestItem = 2000;
#else
// One property, unfolded: a card's photo of a few MB is written as one.
inline constexpr size_t kLongestProperty = size_t(16) << 20;
// One card, or one component of a calendar with what it holds (an event and
// its alarms; the time zones of one calendar together): what is held in
// memory at once.
inline constexpr size_t kLargestItem = size_t(64) << 20;
#endif

// A limit as the help and the refusals say it: "16 MB" (of 2^20 bytes), "600 bytes".
inline std::string SizeText(uint64_t bytes) {
    if (bytes >= (uint64_t(1) << 30) && bytes % (uint64_t(1) << 30) == 0) return std::to_string(bytes >> 30) + " GB";
    if (bytes >= (uint64_t(1) << 20) && bytes % (uint64_t(1) << 20) == 0) return std::to_string(bytes >> 20) + " MB";
    return std::to_string(bytes) + " bytes";
}

}  // namespace ppc::pim
