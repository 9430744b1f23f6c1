// The device clock runs on from a set time, and advancing it moves both the
// date and the tick count; virtual time moves only when advanced.
#include <gtest/gtest.h>

#include <time.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "ce/kernel.h"
#include "kernel/clock.h"

namespace {

// Thirty seconds before midnight plus sixty gives 00:00:30 on the first day of 2024. The seconds
// are not checked, because the real clock keeps running during the test.
TEST(ClockTest, AdvancingCrossesDaysAndYears) {
    ppc::kernel::SetLocalNow({2023, 12, 31, 23, 59, 30, 0, 0});
    const DWORD ticks = GetTickCount();
    ppc::kernel::AdvanceClock(60 * 1000);
    SYSTEMTIME now{};
    GetLocalTime(&now);
    EXPECT_EQ(now.wYear, 2024);
    EXPECT_EQ(now.wMonth, 1);
    EXPECT_EQ(now.wDay, 1);
    EXPECT_EQ(now.wHour, 0);
    EXPECT_EQ(now.wMinute, 0);
    EXPECT_EQ(now.wDayOfWeek, 1);  // Monday
    // The unsigned difference stays right even if the tick count wraps between the two readings.
    EXPECT_GE(GetTickCount() - ticks, 60u * 1000);
}

// The system time is universal time: the local time taken back through the device's zone, the host's.
TEST(ClockTest, SystemTimeIsTheLocalTimeInUniversalTime) {
    struct Case {
        const char* zone;
        SYSTEMTIME expected;  // year, month, day of week, day, hour, minute
    };
    // Each row is 00:30 on 1 January 2024 taken back through its zone. Berlin is one hour ahead,
    // which gives 23:30 on Sunday 31 December; Kolkata is five and a half hours ahead, which gives
    // 19:00; New York is five hours behind, which gives 05:30.
    const Case cases[] = {
        {"UTC", {2024, 1, 1, 1, 0, 30, 0, 0}},
        {"Europe/Berlin", {2023, 12, 0, 31, 23, 30, 0, 0}},
        {"America/New_York", {2024, 1, 1, 1, 5, 30, 0, 0}},
        {"Asia/Kolkata", {2023, 12, 0, 31, 19, 0, 0, 0}},
    };
    const char* before = std::getenv("TZ");
    // Copied, because setenv may overwrite the text that getenv pointed to.
    const std::string saved = before ? before : "";
    for (const Case& test : cases) {
        setenv("TZ", test.zone, 1);
        tzset();
        // Virtual time keeps the minute from passing between setting the clock and reading it. The
        // zone must already be in place, as the local time is read through it.
        ppc::kernel::UseVirtualClock(true);
        ppc::kernel::SetLocalNow({2024, 1, 1, 0, 30, 0, 0, 0});
        SYSTEMTIME system{};
        GetSystemTime(&system);
        ppc::kernel::UseVirtualClock(false);
        const SYSTEMTIME& expected = test.expected;
        EXPECT_EQ(std::vector<int>({system.wYear, system.wMonth, system.wDayOfWeek, system.wDay, system.wHour, system.wMinute}),
                  std::vector<int>({expected.wYear, expected.wMonth, expected.wDayOfWeek, expected.wDay, expected.wHour,
                                    expected.wMinute}))
            << test.zone;
    }
    // An empty TZ means UTC while an absent one means the host's zone, so a variable that was
    // absent is removed again.
    if (before)
        setenv("TZ", saved.c_str(), 1);
    else
        unsetenv("TZ");
    tzset();
}

TEST(ClockTest, LeapDayAndDayOfWeek) {
    ppc::kernel::SetLocalNow({2024, 2, 28, 12, 0, 0, 0, 0});
    ppc::kernel::AdvanceClock(24 * 3600 * 1000);
    auto now = ppc::kernel::LocalNow();
    EXPECT_EQ(now.month, 2);
    EXPECT_EQ(now.day, 29);
    // The clock was set without a weekday of its own, so this one is worked out from the date.
    EXPECT_EQ(now.dayOfWeek, 4);  // Thursday
    ppc::kernel::AdvanceClock(24 * 3600 * 1000);
    now = ppc::kernel::LocalNow();
    EXPECT_EQ(now.month, 3);
    EXPECT_EQ(now.day, 1);
}

TEST(ClockTest, VirtualTimeStandsStillUntilAdvancedAndRunsOnWithoutAJump) {
    ppc::kernel::SetLocalNow({2026, 12, 16, 9, 30, 0, 0, 0});
    ppc::kernel::UseVirtualClock(true);
    ASSERT_TRUE(ppc::kernel::ClockIsVirtual());
    const DWORD ticks = GetTickCount();
    const auto before = ppc::kernel::LocalNow();
    // Twenty milliseconds of real time pass here; Sleep would not do, as it moves virtual time
    // itself.
    timespec pause{0, 20 * 1000 * 1000};
    nanosleep(&pause, nullptr);
    EXPECT_EQ(GetTickCount(), ticks);
    EXPECT_EQ(ppc::kernel::LocalNow().millisecond, before.millisecond);
    ppc::kernel::AdvanceClock(70);
    EXPECT_EQ(GetTickCount() - ticks, 70u);
    Sleep(30);  // a sleeping program moves virtual time on by what it slept
    EXPECT_EQ(GetTickCount() - ticks, 100u);
    const auto later = ppc::kernel::LocalNow();
    // Starting at 9:30:00 leaves the minute far from its end, so seconds and milliseconds are
    // enough for the difference.
    EXPECT_EQ((later.second * 1000 + later.millisecond) - (before.second * 1000 + before.millisecond), 100);

    ppc::kernel::UseVirtualClock(false);
    EXPECT_FALSE(ppc::kernel::ClockIsVirtual());
    const DWORD resumed = GetTickCount() - ticks;
    EXPECT_GE(resumed, 100u);
    // The upper bound leaves a slow machine a minute and still catches a jump.
    EXPECT_LT(resumed, 100u + 60 * 1000) << "real time runs on from where virtual time stood";
}

}  // namespace
