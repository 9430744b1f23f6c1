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

const DateCase Cases[] = {
    {0.0, {1899, 12, 6, 30, 0, 0, 0, 0}},
    {1.5, {1899, 12, 0, 31, 12, 0, 0, 0}},
    // Before day 0 the whole part is the day, the fraction's absolute value
    // the time of day.
    {-1.25, {1899, 12, 5, 29, 6, 0, 0, 0}},
    {-1 - 1800 / 86400.0, {1899, 12, 5, 29, 0, 30, 0, 0}},
    {-1 - 3600 / 86400.0, {1899, 12, 5, 29, 1, 0, 0, 0}},
    {-36522.5, {1800, 1, 3, 1, 12, 0, 0, 0}},
    {-657434.25, {100, 1, 5, 1, 6, 0, 0, 0}},
    {36526.0, {2000, 1, 6, 1, 0, 0, 0, 0}},
    {36585.75, {2000, 2, 2, 29, 18, 0, 0, 0}},
    {949998.0, {4501, 1, 6, 1, 0, 0, 0, 0}},
    {2958465.0, {9999, 12, 5, 31, 0, 0, 0, 0}},
    {-657434.0, {100, 1, 5, 1, 0, 0, 0, 0}},
    {401768 + 86340 / 86400.0, {2999, 12, 2, 31, 23, 59, 0, 0}},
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
    struct Case {
        double date;
        int year, month, day;
    } cases[] = {
        {36526.0 - 0.000001, 2000, 1, 1},  // 0.09 s before 1 January 2000
        // 29 December 1899 23:59:59.99 rounds to the next day, 30 December
        // (day 0), not to the day before.
        {-1.9999999, 1899, 12, 30},
        {-0.9999999, 1899, 12, 31},  // 30 December 23:59:59.99
    };
    for (const Case& test : cases) {
        SYSTEMTIME time{};
        ASSERT_TRUE(VariantTimeToSystemTime(test.date, &time)) << test.date;
        EXPECT_EQ(time.wYear, test.year) << test.date;
        EXPECT_EQ(time.wMonth, test.month) << test.date;
        EXPECT_EQ(time.wDay, test.day) << test.date;
        EXPECT_EQ(time.wHour, 0) << test.date;
        EXPECT_EQ(time.wSecond, 0) << test.date;
        EXPECT_EQ(DateOfDayNumber(DayOfDate(test.date)).day, test.day) << "the day agrees: " << test.date;
        EXPECT_EQ(SecondsOfDay(test.date), 0) << test.date;
    }
}

// Every date, also before day 0, comes back from its calendar time as it
// went, to the second.
TEST(AutomationDate, RoundTripsThroughSystemTime) {
    for (double date : {-1.25, -1 - 1800 / 86400.0, -0.5, -36522.75, -657434.5, -657433.999988, 0.25, 45400.5,
                        401768 + 86399 / 86400.0}) {
        SYSTEMTIME time{};
        ASSERT_TRUE(VariantTimeToSystemTime(date, &time)) << date;
        double back = 0;
        ASSERT_TRUE(SystemTimeToVariantTime(&time, &back)) << date;
        // -0.5 is read as 30 December 12:00, which is written 0.5.
        const double expected = date > -1 && date < 0 ? -date : date;
        EXPECT_NEAR(back, expected, 0.5 / 86400) << date;
    }
}

// Days that grow with time, as comparing and adding dates needs: before
// day 0 the time of day counts up from the day's midnight.
TEST(AutomationDate, ElapsedDaysGrowWithTime) {
    struct Case {
        double date, elapsed;
    } cases[] = {
        {-1.25, -0.75},
        {-1 - 1800 / 86400.0, -1 + 1800 / 86400.0},
        {-36522.5, -36521.5},
        {-2.0, -2.0},
        {0.25, 0.25},
        {45400.5, 45400.5},
    };
    for (const Case& test : cases) {
        EXPECT_DOUBLE_EQ(ElapsedDays(test.date), test.elapsed) << test.date;
        EXPECT_DOUBLE_EQ(DateOfElapsedDays(test.elapsed), test.date) << test.elapsed;
    }
    // An event on 29 December 1899 from 00:30 to 01:00 ends after it starts.
    const double start = AutomationDate(1899, 12, 29, 0, 30), end = AutomationDate(1899, 12, 29, 1, 0);
    EXPECT_LT(ElapsedDays(start), ElapsedDays(end));
    EXPECT_DOUBLE_EQ(DateOfElapsedDays(ElapsedDays(start) + 30 / 1440.0), end);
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
