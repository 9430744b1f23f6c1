// Time services of ce/kernel.h, from the device clock.
#include <time.h>

#include <cerrno>
#include <chrono>

#include "ce/kernel.h"
#include "kernel/clock.h"
#include "kernel/device_lock.h"
#include "kernel/device_zone.h"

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

// Universal time: the device's local time taken back through its zone, the host's.
void GetSystemTime(LPSYSTEMTIME time) {
    if (time == nullptr) return;
    using namespace std::chrono;
    const ppc::kernel::LocalDateTime local = ppc::kernel::LocalNow();
    const sys_days localDay{year(local.year) / month(unsigned(local.month)) / day(unsigned(local.day))};
    const int64_t localSeconds =
        int64_t(localDay.time_since_epoch().count()) * 86400 + local.hour * 3600 + local.minute * 60 + local.second;
    const int64_t universal = ppc::kernel::UniversalOfDeviceLocal(localSeconds);
    const sys_days universalDay{days(universal >= 0 ? universal / 86400 : (universal - 86399) / 86400)};
    const int64_t secondOfDay = universal - int64_t(universalDay.time_since_epoch().count()) * 86400;
    const year_month_day date{universalDay};
    *time = SYSTEMTIME{};
    time->wYear = static_cast<WORD>(int(date.year()));
    time->wMonth = static_cast<WORD>(unsigned(date.month()));
    time->wDayOfWeek = static_cast<WORD>(weekday(universalDay).c_encoding());
    time->wDay = static_cast<WORD>(unsigned(date.day()));
    time->wHour = static_cast<WORD>(secondOfDay / 3600);
    time->wMinute = static_cast<WORD>(secondOfDay / 60 % 60);
    time->wSecond = static_cast<WORD>(secondOfDay % 60);
    time->wMilliseconds = static_cast<WORD>(local.millisecond);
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
