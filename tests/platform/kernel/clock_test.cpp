// The device clock runs on from a set time, and advancing it moves both the
// date and the tick count.
#include <gtest/gtest.h>

#include "ce/kernel.h"
#include "kernel/device.h"

namespace {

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
    EXPECT_GE(GetTickCount() - ticks, 60u * 1000);

    SYSTEMTIME system{};
    GetSystemTime(&system);
    EXPECT_EQ(system.wYear, 2024);  // no time zone: system time is local time
    EXPECT_EQ(system.wDay, 1);
}

TEST(ClockTest, LeapDayAndDayOfWeek) {
    ppc::kernel::SetLocalNow({2024, 2, 28, 12, 0, 0, 0, 0});
    ppc::kernel::AdvanceClock(24 * 3600 * 1000);
    auto now = ppc::kernel::LocalNow();
    EXPECT_EQ(now.month, 2);
    EXPECT_EQ(now.day, 29);
    EXPECT_EQ(now.dayOfWeek, 4);  // Thursday
    ppc::kernel::AdvanceClock(24 * 3600 * 1000);
    now = ppc::kernel::LocalNow();
    EXPECT_EQ(now.month, 3);
    EXPECT_EQ(now.day, 1);
}

}  // namespace
