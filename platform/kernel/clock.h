// The device clock: real or virtual time, set by PPC_CLOCK.
#pragma once

#include <cstdint>
#include <string>

namespace ppc::kernel {

// The device clock. PPC_CLOCK=YYYY-MM-DDTHH:MM[:SS] sets the local time at start;
// from there it runs with the host's monotonic clock. Tests may advance it.
uint64_t MonotonicMilliseconds();
void AdvanceClock(uint64_t milliseconds);
// Virtual time: the clock (tick count and local time) stands still and moves
// only by AdvanceClock; switched off, it runs on in real time from where it
// stood. What a scripted headless run uses, so that it repeats exactly.
void UseVirtualClock(bool on);
bool ClockIsVirtual();
struct LocalDateTime {
    int year, month, day, hour, minute, second, millisecond, dayOfWeek;
};
LocalDateTime LocalNow();
// The local time now as PPC_CLOCK gives it, seconds included: what the
// programs this one starts get, so that they share its clock.
std::string ClockSettingNow();
// Sets the clock so that LocalNow() is this time now (for tests).
void SetLocalNow(const LocalDateTime& time);

}  // namespace ppc::kernel
