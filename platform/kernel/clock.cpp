// The device clock: the host's local time, or a time set by PPC_CLOCK that
// then runs on with the host's monotonic clock. AdvanceClock moves both the
// tick count and the local time, so timers and dates agree. A scripted
// headless run switches to virtual time, which stands still until advanced,
// so that its timers fire at the same moments on every run.
#include <sys/mman.h>
#include <time.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "kernel/clock.h"
#include "kernel/device_zone.h"
#include "kernel/diagnostics.h"

namespace ppc::kernel {
namespace {

using namespace std::chrono;

// The clock's state, of this process alone or shared by every program of a
// device in a memory file that its screen hands out: plain atomics, so that
// the processes need no lock between them.
struct ClockData {
    std::atomic<uint32_t> ready{0};    // a shared page: 0 new, 1 being filled, 2 in use
    // Programs that hold virtual time: virtual while any does.
    // FIXME: a holder killed before its script ended leaves the device's clock
    // virtual (it stands still) for the others; the shell could count holders.
    std::atomic<uint32_t> holders{0};
    // Real time: the host's monotonic clock plus this offset (moved by
    // AdvanceClock, and set on leaving virtual time so the clock never jumps).
    std::atomic<int64_t> offset{0};
    std::atomic<uint64_t> virtualMilliseconds{0};
    // Either the host's local time, or a fixed local time pinned to a moment
    // of the (advanced) monotonic clock.
    std::atomic<uint32_t> pinned{0};
    std::atomic<int64_t> pinnedLocal{0};
    std::atomic<uint64_t> pinnedMonotonic{0};
};
static_assert(std::atomic<int64_t>::is_always_lock_free && std::atomic<uint64_t>::is_always_lock_free,
              "the shared clock's atomics work between processes only when free of locks");

ClockData& LocalData() {
    // Never destroyed: programs' static objects may still call in while the process exits.
    static ClockData& data = *new ClockData;
    return data;
}
std::atomic<ClockData*> sharedData{nullptr};
ClockData& Data() {
    ClockData* shared = sharedData.load();
    return shared ? *shared : LocalData();
}
// Whether this program holds virtual time; changed under the mutex.
std::mutex holdMutex;
bool holding = false;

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

void Pin(const LocalDateTime& time);

// PPC_CLOCK is the time at process start, not at the first look at the clock.
[[maybe_unused]] const bool clockStarted = [] {
    const char* setting = std::getenv("PPC_CLOCK");
    if (setting == nullptr || *setting == '\0') return true;
    if (const auto time = ParseClock(setting))
        Pin(*time);
    else
        Warn(std::string("PPC_CLOCK=\"") + setting +
             "\" is not a time of the form YYYY-MM-DDTHH:MM[:SS]; using the host's local time");
    return true;
}();

}  // namespace

uint64_t MonotonicMilliseconds() {
    ClockData& data = Data();
    if (data.holders.load() > 0) return data.virtualMilliseconds.load();
    return uint64_t(int64_t(HostMonotonicMilliseconds()) + data.offset.load());
}

namespace {
void Pin(const LocalDateTime& time) {
    ClockData& data = Data();
    data.pinnedLocal.store(ToMilliseconds(time));
    data.pinnedMonotonic.store(MonotonicMilliseconds());
    data.pinned.store(1);
}
}  // namespace

void AdvanceClock(uint64_t milliseconds) {
    ClockData& data = Data();
    if (data.holders.load() > 0)
        data.virtualMilliseconds.fetch_add(milliseconds);
    else
        data.offset.fetch_add(int64_t(milliseconds));
}

void UseVirtualClock(bool on) {
    std::lock_guard lock(holdMutex);
    if (on == holding) return;
    holding = on;
    ClockData& data = Data();
    if (on) {
        if (data.holders.load() == 0) {
            // The local time follows the tick count from here, whatever the host's clock does.
            const uint64_t now = MonotonicMilliseconds();
            if (!data.pinned.load()) {
                data.pinnedLocal.store(HostLocalMilliseconds() + data.offset.load());
                data.pinnedMonotonic.store(now);
                data.pinned.store(1);
            }
            data.virtualMilliseconds.store(now);
        }
        data.holders.fetch_add(1);
    } else {
        // The last holder lets the clock run on in real time from where it stood.
        if (data.holders.load() == 1)
            data.offset.store(int64_t(data.virtualMilliseconds.load()) - int64_t(HostMonotonicMilliseconds()));
        data.holders.fetch_sub(1);
    }
}

bool ClockIsVirtual() { return Data().holders.load() > 0; }

LocalDateTime LocalNow() {
    ClockData& data = Data();
    if (data.pinned.load())
        return FromMilliseconds(data.pinnedLocal.load() + static_cast<int64_t>(MonotonicMilliseconds() - data.pinnedMonotonic.load()));
    return FromMilliseconds(HostLocalMilliseconds() + data.offset.load());
}

LocalDateTime UniversalNow() {
    const int64_t local = ToMilliseconds(LocalNow());
    const int64_t second = local >= 0 ? local / 1000 : (local - 999) / 1000;
    return FromMilliseconds(UniversalOfDeviceLocal(second) * 1000 + (local - second * 1000));
}

std::string ClockSettingNow() {
    const LocalDateTime now = LocalNow();
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d", now.year, now.month, now.day, now.hour,
                  now.minute, now.second);
    return text;
}

void SetLocalNow(const LocalDateTime& time) { Pin(time); }

bool ShareDeviceClock(int descriptor) {
    void* mapped = ::mmap(nullptr, sizeof(ClockData), PROT_READ | PROT_WRITE, MAP_SHARED, descriptor, 0);
    if (mapped == MAP_FAILED) return false;
    auto* shared = static_cast<ClockData*>(mapped);
    std::lock_guard lock(holdMutex);
    const bool held = holding;
    ClockData& own = Data();
    if (held) {
        // Let go of this program's own clock; it holds the device's instead.
        holding = false;
        own.holders.fetch_sub(1);
    }
    uint32_t fresh = 0;
    if (shared->ready.compare_exchange_strong(fresh, 1)) {
        // The device's first program: the device's clock is this program's clock as it stands.
        shared->offset.store(own.offset.load());
        shared->virtualMilliseconds.store(held ? own.virtualMilliseconds.load() : MonotonicMilliseconds());
        shared->pinnedLocal.store(own.pinnedLocal.load());
        shared->pinnedMonotonic.store(own.pinnedMonotonic.load());
        shared->pinned.store(own.pinned.load());
        shared->holders.store(held ? 1 : 0);
        holding = held;
        shared->ready.store(2);
    } else {
        for (int attempt = 0; attempt < 1000 && shared->ready.load() != 2; ++attempt)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        if (shared->ready.load() != 2) {
            ::munmap(mapped, sizeof(ClockData));
            if (held) {
                holding = true;
                own.holders.fetch_add(1);
            }
            return false;
        }
        if (held) {
            holding = true;
            shared->holders.fetch_add(1);
        }
    }
    // FIXME: a page an earlier device shared stays mapped (tests join several devices in turn).
    sharedData.store(shared);
    return true;
}

}  // namespace ppc::kernel
