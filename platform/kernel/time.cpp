// Time services of ce/kernel.h, from the device clock.
#include <time.h>

#include <cerrno>

#include "ce/kernel.h"
#include "kernel/clock.h"
#include "kernel/device_lock.h"

namespace {

SYSTEMTIME ToSystemTime(const ppc::kernel::LocalDateTime& time) {
    SYSTEMTIME result{};
    result.wYear = static_cast<WORD>(time.year);
    result.wMonth = static_cast<WORD>(time.month);
    result.wDayOfWeek = static_cast<WORD>(time.dayOfWeek);
    result.wDay = static_cast<WORD>(time.day);
    result.wHour = static_cast<WORD>(time.hour);
    result.wMinute = static_cast<WORD>(time.minute);
    result.wSecond = static_cast<WORD>(time.second);
    result.wMilliseconds = static_cast<WORD>(time.millisecond);
    return result;
}

}  // namespace

void GetLocalTime(LPSYSTEMTIME time) {
    if (time != nullptr) {
        *time = ToSystemTime(ppc::kernel::LocalNow());
    }
}

void GetSystemTime(LPSYSTEMTIME time) {
    if (time != nullptr) {
        *time = ToSystemTime(ppc::kernel::UniversalNow());
    }
}

// Wraps after 49.7 days, as on the device.
DWORD GetTickCount() { return static_cast<DWORD>(ppc::kernel::MonotonicMilliseconds()); }

void Sleep(DWORD milliseconds) {
    // Virtual time passes only when told: a sleeping program moves it on.
    if (ppc::kernel::ClockIsVirtual()) ppc::kernel::AdvanceClock(milliseconds);
    // Other threads of the device run while this one sleeps.
    ppc::kernel::UnlockedWhileBlocked unlocked;
    if (milliseconds == 0) {
        sched_yield();
        return;
    }
    timespec remaining{static_cast<time_t>(milliseconds / 1000), static_cast<long>(milliseconds % 1000) * 1000000};
    while (nanosleep(&remaining, &remaining) != 0 && errno == EINTR) {
    }
}
