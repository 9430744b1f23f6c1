// The device clock: the host's local time, or a time set by PPC_CLOCK that
// then runs on with the host's monotonic clock. AdvanceClock moves both the
// tick count and the local time, so timers and dates agree. A scripted
// headless run switches to virtual time, which stands still until advanced,
// so that its timers fire at the same moments on every run.
#include <time.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <optional>
#include <string>

#include "kernel/clock.h"
#include "kernel/diagnostics.h"

namespace ppc::kernel {
namespace {

using namespace std::chrono;

// Real time: the host's monotonic clock plus this offset (moved by
// AdvanceClock, and set on leaving virtual time so the clock never jumps).
std::atomic<int64_t> offsetMilliseconds{0};
std::atomic<bool> virtualTime{false};
std::atomic<uint64_t> virtualMilliseconds{0};

uint64_t HostMonotonicMilliseconds() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<uint64_t>(now.tv_sec) * 1000 + static_cast<uint64_t>(now.tv_nsec) / 1000000;
}

// Milliseconds since 1970-01-01 00:00 of the local (zone-less) calendar.
int64_t HostLocalMilliseconds() {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    tm local{};
    localtime_r(&now.tv_sec, &local);
    return (static_cast<int64_t>(now.tv_sec) + local.tm_gmtoff) * 1000 + now.tv_nsec / 1000000;
}

int64_t ToMilliseconds(const LocalDateTime& time) {
    const sys_days days = year_month_day(year(time.year), month(static_cast<unsigned>(time.month)),
                                         day(static_cast<unsigned>(time.day)));
    return ((static_cast<int64_t>(days.time_since_epoch().count()) * 24 + time.hour) * 60 + time.minute) * 60000 +
           time.second * 1000LL + time.millisecond;
}

LocalDateTime FromMilliseconds(int64_t milliseconds) {
    const int64_t millisecondsPerDay = 86400000;
    int64_t dayCount = milliseconds / millisecondsPerDay;
    int64_t withinDay = milliseconds % millisecondsPerDay;
    if (withinDay < 0) {
        withinDay += millisecondsPerDay;
        --dayCount;
    }
    const sys_days days{std::chrono::days(dayCount)};
    const year_month_day date(days);
    LocalDateTime time{};
    time.year = static_cast<int>(date.year());
    time.month = static_cast<int>(static_cast<unsigned>(date.month()));
    time.day = static_cast<int>(static_cast<unsigned>(date.day()));
    time.hour = static_cast<int>(withinDay / 3600000);
    time.minute = static_cast<int>(withinDay / 60000 % 60);
    time.second = static_cast<int>(withinDay / 1000 % 60);
    time.millisecond = static_cast<int>(withinDay % 1000);
    time.dayOfWeek = static_cast<int>(weekday(days).c_encoding());
    return time;
}

std::optional<LocalDateTime> ParseClock(std::string_view text) {
    int yearValue, monthValue, dayValue, hourValue, minuteValue, secondValue = 0, consumed = 0;
    const std::string copy(text);
    const int fields = std::sscanf(copy.c_str(), "%4d-%2d-%2dT%2d:%2d%n:%2d%n", &yearValue, &monthValue, &dayValue,
                                   &hourValue, &minuteValue, &consumed, &secondValue, &consumed);
    // With seconds (as a program hands its clock to the programs it starts) or without.
    const bool withSeconds = fields == 6 && copy.size() == 19;
    if ((fields != 5 && !withSeconds) || static_cast<size_t>(consumed) != copy.size() ||
        (fields == 5 && copy.size() != 16)) {
        return std::nullopt;
    }
    const year_month_day date(year(yearValue), month(static_cast<unsigned>(monthValue)),
                              day(static_cast<unsigned>(dayValue)));
    if (!date.ok() || hourValue < 0 || hourValue > 23 || minuteValue < 0 || minuteValue > 59 || secondValue < 0 ||
        secondValue > 59) {
        return std::nullopt;
    }
    return LocalDateTime{yearValue, monthValue, dayValue, hourValue, minuteValue, secondValue, 0, 0};
}

// Either the host's local time, or a fixed local time pinned to a moment of
// the (advanced) monotonic clock.
struct ClockState {
    std::mutex mutex;
    bool pinned = false;
    int64_t pinnedLocal = 0;
    uint64_t pinnedMonotonic = 0;

    ClockState() {
        const char* setting = std::getenv("PPC_CLOCK");
        if (setting == nullptr || *setting == '\0') {
            return;
        }
        if (const auto time = ParseClock(setting)) {
            Pin(*time);
        } else {
            Warn(std::string("PPC_CLOCK=\"") + setting +
                 "\" is not a time of the form YYYY-MM-DDTHH:MM[:SS]; using the host's local time");
        }
    }

    void Pin(const LocalDateTime& time) {
        pinned = true;
        pinnedLocal = ToMilliseconds(time);
        pinnedMonotonic = MonotonicMilliseconds();
    }
};

ClockState& Clock() {
    // Never destroyed: programs' static objects may still call in while the process exits.
    static ClockState& state = *new ClockState;
    return state;
}

// PPC_CLOCK is the time at process start, not at the first look at the clock.
[[maybe_unused]] const bool clockStarted = (Clock(), true);

}  // namespace

uint64_t MonotonicMilliseconds() {
    if (virtualTime.load()) return virtualMilliseconds.load();
    return uint64_t(int64_t(HostMonotonicMilliseconds()) + offsetMilliseconds.load());
}

void AdvanceClock(uint64_t milliseconds) {
    if (virtualTime.load())
        virtualMilliseconds.fetch_add(milliseconds);
    else
        offsetMilliseconds.fetch_add(int64_t(milliseconds));
}

void UseVirtualClock(bool on) {
    ClockState& clock = Clock();
    std::lock_guard lock(clock.mutex);
    if (on == virtualTime.load()) return;
    const uint64_t now = MonotonicMilliseconds();
    if (on) {
        // The local time follows the tick count from here, whatever the host's clock does.
        if (!clock.pinned) {
            clock.pinned = true;
            clock.pinnedLocal = HostLocalMilliseconds() + offsetMilliseconds.load();
            clock.pinnedMonotonic = now;
        }
        virtualMilliseconds.store(now);
        virtualTime.store(true);
    } else {
        offsetMilliseconds.store(int64_t(now) - int64_t(HostMonotonicMilliseconds()));
        virtualTime.store(false);
    }
}

bool ClockIsVirtual() { return virtualTime.load(); }

LocalDateTime LocalNow() {
    ClockState& clock = Clock();
    std::lock_guard lock(clock.mutex);
    if (clock.pinned) {
        return FromMilliseconds(clock.pinnedLocal +
                                static_cast<int64_t>(MonotonicMilliseconds() - clock.pinnedMonotonic));
    }
    return FromMilliseconds(HostLocalMilliseconds() + offsetMilliseconds.load());
}

std::string ClockSettingNow() {
    const LocalDateTime now = LocalNow();
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d", now.year, now.month, now.day, now.hour,
                  now.minute, now.second);
    return text;
}

void SetLocalNow(const LocalDateTime& time) {
    ClockState& clock = Clock();
    std::lock_guard lock(clock.mutex);
    clock.Pin(time);
}

}  // namespace ppc::kernel
