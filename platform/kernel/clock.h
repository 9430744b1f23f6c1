// The device clock: real or virtual time, set by PPC_CLOCK, shared by the device's programs.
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
// The device's local time now taken back through its zone, the host's.
LocalDateTime UniversalNow();
// The local time now as PPC_CLOCK gives it, seconds included: what the
// programs this one starts get, so that they share its clock.
std::string ClockSettingNow();
// Sets the clock so that LocalNow() is this time now (for tests).
void SetLocalNow(const LocalDateTime& time);
// From here on the clock is the device's, kept in the memory file that the
// device's screen handed out, so that every program of the device has the
// same tick count, local time and virtual time; the device's first program
// gives it its own clock as it stands. False when the file cannot serve.
bool ShareDeviceClock(int descriptor);

}  // namespace ppc::kernel
