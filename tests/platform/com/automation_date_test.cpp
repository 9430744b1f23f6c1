// Automation dates against calendar times, both ways, at the edges that
// conversions get wrong: day 0, before it, leap days, rounding to midnight.
#include <gtest/gtest.h>

#include <objbase.h>

#include <limits>

#include "com/automation_date.h"

namespace ppc::com {
namespace {

// The same pair serves both directions, so each row has to be exact in both. The day of the week
// counts from Sunday as 0.
struct DateCase {
    double date;
    SYSTEMTIME time;  // year, month, day of week, day, hour, minute, second
};

// Before day 0 the whole part counts days backwards while the fraction still runs forward within
// the day: -1.25 is 29 December 1899 at 06:00, not 28 December at 18:00. The rows for the years
// 9999 and 100 are the last and first days accepted.
const DateCase Cases[] = {
    {0.0, {1899, 12, 6, 30, 0, 0, 0, 0}},
    {1.5, {1899, 12, 0, 31, 12, 0, 0, 0}},
    {-1.25, {1899, 12, 5, 29, 6, 0, 0, 0}},
    {36526.0, {2000, 1, 6, 1, 0, 0, 0, 0}},
    {36585.75, {2000, 2, 2, 29, 18, 0, 0, 0}},
    {949998.0, {4501, 1, 6, 1, 0, 0, 0, 0}},
    {2958465.0, {9999, 12, 5, 31, 0, 0, 0, 0}},
    {-657434.0, {100, 1, 5, 1, 0, 0, 0, 0}},
};

TEST(AutomationDate, ConvertsToSystemTime) {
    for (const DateCase& test : Cases) {
        SYSTEMTIME time{};
        ASSERT_TRUE(VariantTimeToSystemTime(test.date, &time)) << test.date;
        EXPECT_EQ(time.wYear, test.time.wYear) << test.date;
        EXPECT_EQ(time.wMonth, test.time.wMonth) << test.date;
        EXPECT_EQ(time.wDay, test.time.wDay) << test.date;
        EXPECT_EQ(time.wDayOfWeek, test.time.wDayOfWeek) << test.date;
        EXPECT_EQ(time.wHour, test.time.wHour) << test.date;
        EXPECT_EQ(time.wMinute, test.time.wMinute) << test.date;
    }
}

TEST(AutomationDate, ConvertsBackFromSystemTime) {
    for (const DateCase& test : Cases) {
        SYSTEMTIME time = test.time;
        double date = 0;
        ASSERT_TRUE(SystemTimeToVariantTime(&time, &date)) << test.date;
        // Compares within a few units of the last place, since a time of day is a fraction that
        // need not be exact in binary.
        EXPECT_DOUBLE_EQ(date, test.date);
    }
}

TEST(AutomationDate, RoundsToTheSecondAcrossMidnight) {
    SYSTEMTIME time{};
    ASSERT_TRUE(VariantTimeToSystemTime(36526.0 - 0.000001, &time));  // 0.09 s before 1 January 2000
    EXPECT_EQ(time.wYear, 2000);
    EXPECT_EQ(time.wDay, 1);
    EXPECT_EQ(time.wHour, 0);
}

TEST(AutomationDate, RefusesDatesOutsideTheCalendar) {
    SYSTEMTIME time{};
    // The first two lie one day beyond the accepted ends. A NaN compares false with everything, so
    // a test for "too small or too large" alone would let it through.
    for (double date : {-657435.0, 2958466.0, 1e300, std::numeric_limits<double>::quiet_NaN()}) {
        EXPECT_FALSE(VariantTimeToSystemTime(date, &time)) << date;
    }
    // The fields hold 29 February 2001, a day that year does not have.
    SYSTEMTIME february30 = {2001, 2, 0, 29, 0, 0, 0, 0};
    double date = 0;
    EXPECT_FALSE(SystemTimeToVariantTime(&february30, &date));
    EXPECT_FALSE(VariantTimeToSystemTime(0.0, nullptr));
}

TEST(AutomationDate, MonthLengths) {
    // 2000 is divisible by 400 and keeps its leap day, while 1900 is divisible by 100 but not by
    // 400 and has none.
    EXPECT_EQ(DaysInMonth(2000, 2), 29);
    EXPECT_EQ(DaysInMonth(1900, 2), 28);
    EXPECT_EQ(DaysInMonth(2024, 2), 29);
    EXPECT_EQ(DaysInMonth(2023, 4), 30);
    EXPECT_EQ(DaysInMonth(2023, 12), 31);
}

}  // namespace
}  // namespace ppc::com
