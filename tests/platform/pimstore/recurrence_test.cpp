// Occurrences of each kind of pattern, at the calendar's awkward places:
// month ends, 29 February, the last weekday of a month, the end of a series.
#include <gtest/gtest.h>

#include "com/automation_date.h"
#include "pimstore/recurrence.h"

namespace ppc::pimstore {
namespace {

// Automation dates count days in the whole part and the time of day in the fraction, so 09:30 adds
// 9.5/24 and adding a whole number moves a date by that many days.
double Day(int year, int month, int day, int hour = 0, int minute = 0) {
    return com::AutomationDate(year, month, day, hour, minute);
}

// Fields other than these three keep Recurrence's defaults, so a caller must also set the day,
// month, instance or mask that its type reads.
Recurrence Pattern(RecurrenceType type, double start, int interval = 1) {
    Recurrence pattern;
    pattern.type = type;
    pattern.interval = interval;
    pattern.patternStart = start;
    return pattern;
}

struct OccurrenceCase {
    const char* what;
    Recurrence pattern;
    double asked;
    // Empty when the asked day has no occurrence. Only the day of `asked` matters: asking for 31
    // January at 23:59 still expects the 09:30 start.
    std::optional<double> expected;  // the occurrence's start
};

// The pattern is taken by value, so one base such as `daily` can be varied several times without
// being changed. The plain function pointer accepts only lambdas that capture nothing.
Recurrence With(Recurrence pattern, void (*change)(Recurrence&)) {
    change(pattern);
    return pattern;
}

TEST(Recurrence, OccurrenceOnADay) {
    const double start = Day(2024, 1, 31, 9, 30);  // a Wednesday
    const Recurrence daily = Pattern(RecurrenceType::Daily, start, 3);
    // Mask bits run from Sunday as 1 to Saturday as 64. With an interval of 2 the week of 31
    // January counts, the week of Monday 5 February is skipped, and Monday 12 February is the next
    // hit.
    const Recurrence weekly = With(Pattern(RecurrenceType::Weekly, start, 2),
                                   [](Recurrence& p) { p.dayOfWeekMask = 2 | 8; });  // Monday, Wednesday
    const Recurrence monthly31 = With(Pattern(RecurrenceType::Monthly, start), [](Recurrence& p) { p.dayOfMonth = 31; });
    const Recurrence lastFriday = With(Pattern(RecurrenceType::MonthNth, start), [](Recurrence& p) {
        // Instance 5 stands for the last such weekday. March 2024 has Fridays on 1, 8, 15, 22 and
        // 29, so the 29th is expected and the 22nd is not.
        p.instance = 5;
        p.dayOfWeekMask = 32;
    });
    const Recurrence secondTuesday = With(Pattern(RecurrenceType::MonthNth, start), [](Recurrence& p) {
        p.instance = 2;
        p.dayOfWeekMask = 4;
    });
    const Recurrence leapDay = With(Pattern(RecurrenceType::Yearly, Day(2024, 2, 29, 8)), [](Recurrence& p) {
        p.monthOfYear = 2;
        p.dayOfMonth = 29;
    });
    // The pattern starts at midnight, so the occurrence does too. In November 2024 the Thursdays
    // are 7, 14, 21 and 28, which makes the 28th the fourth.
    const Recurrence thanksgiving = With(Pattern(RecurrenceType::YearNth, Day(2020, 1, 1)), [](Recurrence& p) {
        p.monthOfYear = 11;
        p.instance = 4;
        p.dayOfWeekMask = 16;
    });
    // Every third day from 31 January gives 3 and 6 February as the second and third occurrences,
    // so 9 February is already past the count.
    const Recurrence threeTimes = With(daily, [](Recurrence& p) { p.occurrences = 3; });
    // The end is one minute past midnight, earlier than the 09:30 occurrence of the same day. That
    // occurrence is still expected, so the end has to be compared by day and not by time.
    const Recurrence untilFebruary = With(daily, [](Recurrence& p) { p.patternEnd = Day(2024, 2, 6, 0, 1); });
    // 3 February taken out: the third occurrence is still the last one.
    const Recurrence threeWithoutOne = With(threeTimes, [](Recurrence& p) {
        // 12 February would be the fifth day of the uncounted series. Deleting a day beyond the
        // count must not disturb the three that count.
        p.deletedDays = {com::DayNumber(2024, 2, 3), com::DayNumber(2024, 2, 12)};
    });

    // Two cases go a century ahead. 31 January 2124 is 36524 days after the start, which leaves 2
    // when divided by 3, so it has no occurrence. 3 * 12000 is a multiple of the interval, so that
    // day has one.
    const OccurrenceCase cases[] = {
        {"daily: the first day", daily, Day(2024, 1, 31, 23, 59), Day(2024, 1, 31, 9, 30)},
        {"daily: every third day", daily, Day(2024, 2, 3), Day(2024, 2, 3, 9, 30)},
        {"daily: between", daily, Day(2024, 2, 2), std::nullopt},
        {"daily: before the start", daily, Day(2024, 1, 28), std::nullopt},
        {"weekly: Monday of the second week after", weekly, Day(2024, 2, 12), Day(2024, 2, 12, 9, 30)},
        {"weekly: skipped week", weekly, Day(2024, 2, 5), std::nullopt},
        {"weekly: Monday before the start", weekly, Day(2024, 1, 29), std::nullopt},
        {"weekly: a Tuesday", weekly, Day(2024, 2, 13), std::nullopt},
        {"monthly 31: the last of February", monthly31, Day(2024, 2, 29), Day(2024, 2, 29, 9, 30)},
        {"monthly 31: not the 28th in a leap year", monthly31, Day(2024, 2, 28), std::nullopt},
        {"monthly 31: 30 April", monthly31, Day(2024, 4, 30), Day(2024, 4, 30, 9, 30)},
        {"monthly 31: 31 May", monthly31, Day(2024, 5, 31), Day(2024, 5, 31, 9, 30)},
        {"last Friday: March 2024", lastFriday, Day(2024, 3, 29), Day(2024, 3, 29, 9, 30)},
        {"last Friday: not the 4th of a 5-Friday month", lastFriday, Day(2024, 3, 22), std::nullopt},
        {"last Friday: January is before the start", lastFriday, Day(2024, 1, 26), std::nullopt},
        {"second Tuesday: 13 February", secondTuesday, Day(2024, 2, 13), Day(2024, 2, 13, 9, 30)},
        {"29 February: in a leap year", leapDay, Day(2028, 2, 29), Day(2028, 2, 29, 8)},
        {"29 February: the 28th in other years", leapDay, Day(2025, 2, 28), Day(2025, 2, 28, 8)},
        {"29 February: not 1 March", leapDay, Day(2025, 3, 1), std::nullopt},
        {"fourth Thursday of November", thanksgiving, Day(2024, 11, 28), Day(2024, 11, 28)},
        {"fourth Thursday: not the third", thanksgiving, Day(2024, 11, 21), std::nullopt},
        {"count 3: the third", threeTimes, Day(2024, 2, 6), Day(2024, 2, 6, 9, 30)},
        {"count 3: the fourth", threeTimes, Day(2024, 2, 9), std::nullopt},
        {"deleted: that day has none", threeWithoutOne, Day(2024, 2, 3), std::nullopt},
        {"deleted: the next still counts as third", threeWithoutOne, Day(2024, 2, 6), Day(2024, 2, 6, 9, 30)},
        {"deleted: the first stays", threeWithoutOne, Day(2024, 1, 31), Day(2024, 1, 31, 9, 30)},
        {"deleted: no fourth in its place", threeWithoutOne, Day(2024, 2, 9), std::nullopt},
        {"until 6 February: that day", untilFebruary, Day(2024, 2, 6, 22), Day(2024, 2, 6, 9, 30)},
        {"until 6 February: after", untilFebruary, Day(2024, 2, 9), std::nullopt},
        {"no end: far later", daily, Day(2124, 1, 31) + 0, std::nullopt},
        {"no end: a day of the series a century on", daily, Day(2024, 1, 31) + 3 * 12000, Day(2024, 1, 31, 9, 30) + 36000},
    };
    for (const OccurrenceCase& test : cases) {
        const auto found = OccurrenceOn(test.pattern, test.pattern.patternStart, test.asked);
        // A mismatch ends the test here, so below this line a found value always has an expected
        // one to be compared with.
        ASSERT_EQ(found.has_value(), test.expected.has_value()) << test.what;
        if (found) {
            // The tolerance is about a tenth of a second: wide enough for rounding in the day
            // fraction, far too narrow to let a wrong minute through.
            EXPECT_NEAR(*found, *test.expected, 1e-6) << test.what;
        }
    }
}

TEST(Recurrence, PatternsThatMakeNoSenseHaveNoOccurrences) {
    const double start = Day(2024, 1, 1, 10);
    // Each pattern is asked about its own start, 1 January 2024, a Monday. A lenient reading would
    // find an occurrence there, so a refusal has to come from the broken field.
    const Recurrence broken[] = {
        Pattern(RecurrenceType::Daily, start, 0),
        Pattern(RecurrenceType::Weekly, start),  // empty day mask
        With(Pattern(RecurrenceType::Monthly, start), [](Recurrence& p) { p.dayOfMonth = 32; }),
        With(Pattern(RecurrenceType::Yearly, start), [](Recurrence& p) {
            p.monthOfYear = 13;
            p.dayOfMonth = 1;
        }),
        With(Pattern(RecurrenceType::MonthNth, start), [](Recurrence& p) {
            p.instance = 6;
            p.dayOfWeekMask = 2;
        }),
        With(Pattern(RecurrenceType::Daily, start), [](Recurrence& p) { p.type = RecurrenceType(4); }),
    };
    for (const Recurrence& pattern : broken) {
        EXPECT_FALSE(OccurrenceOn(pattern, start, start)) << int(pattern.type);
    }
    // Here the pattern is sound and the asked date is the problem: 1e12 days lies far beyond the
    // year 9999, where automation dates end.
    EXPECT_FALSE(OccurrenceOn(Pattern(RecurrenceType::Daily, start), start, 1e12));
}

}  // namespace
}  // namespace ppc::pimstore
