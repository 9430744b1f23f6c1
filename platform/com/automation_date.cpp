/*
 * Converts between automation dates, day numbers and civil dates, and builds the two SYSTEMTIME
 * conversions on top. A double is first split into a day and whole seconds; the day number then
 * goes through era arithmetic to give year, month and day. The way back joins a day number and
 * seconds with the sign rule for dates before day 0. Nothing here keeps state, so calls may come
 * in any order.
 */
#include "com/automation_date.h"

#include <cmath>

#include <objbase.h>

namespace ppc::com {
namespace {

// 1 January 1970 as a day number.
constexpr int64_t UnixEpochDay = 25569;

// Days from 1 March of year 0, the usual era arithmetic for the proleptic
// Gregorian calendar (400-year eras of 146097 days).
int64_t DaysFromCivil(int64_t year, int month, int day) {
    // Counting years from March puts the leap day last, so January and February belong to the year
    // before.
    year -= month <= 2;
    // Division truncates toward zero, so negative years are shifted by 399 to round down to their
    // era.
    const int64_t era = (year >= 0 ? year : year - 399) / 400;
    const int64_t yearOfEra = year - era * 400;
    // The 153/5 term gives the days before a March-based month: December is month 9, (153 * 9 + 2)
    // / 5 = 275, so 16 December is day 290.
    const int64_t dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    // Subtracting 719468 makes the count start at 1 January 1970; DayNumber moves it to day 0.
    return era * 146097 + dayOfEra - 719468;
}

constexpr int SecondsPerDay = 86400;

// The day and the rounded time of day of any date that the arithmetic
// holds, with the carry into the next day made.
std::optional<DayAndSeconds> SplitAny(double date) {
    // The bound also keeps the cast to int64_t defined, which it is not for NaN or huge values.
    if (!std::isfinite(date) || std::fabs(date) > 1e9) {
        return std::nullopt;
    }
    const double whole = std::trunc(date);
    int64_t day = int64_t(whole);
    // 1.999999 gives 86399.91, rounded to 86400, and so becomes day 2 at 0 seconds.
    int64_t seconds = std::llround(std::fabs(date - whole) * SecondsPerDay);
    if (seconds >= SecondsPerDay) {
        // Rounding reached the next midnight: the next calendar day, which
        // is the next day number before day 0 as well.
        seconds -= SecondsPerDay;
        ++day;
    }
    return DayAndSeconds{day, int(seconds)};
}

}  // namespace

int64_t DayNumber(int year, int month, int day) { return DaysFromCivil(year, month, day) + UnixEpochDay; }

CivilDate DateOfDayNumber(int64_t dayNumber) {
    const int64_t days = dayNumber - UnixEpochDay + 719468;
    const int64_t era = (days >= 0 ? days : days - 146096) / 146097;
    const int64_t dayOfEra = days - era * 146097;
    // Takes out the leap days before dividing, so the last day of a leap year does not count as a
    // 366th day in the next year.
    const int64_t yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const int64_t monthIndex = (5 * dayOfYear + 2) / 153;
    const int day = int(dayOfYear - (153 * monthIndex + 2) / 5 + 1);
    const int month = int(monthIndex < 10 ? monthIndex + 3 : monthIndex - 9);
    return {int(yearOfEra + era * 400 + (month <= 2)), month, day};
}

// The second addition of 7 keeps days before day 0 in range: day -7 gives -1, then 6, Saturday.
int DayOfWeek(int64_t dayNumber) {
    // Day 0, 30 December 1899, was a Saturday.
    return int(((dayNumber + 6) % 7 + 7) % 7);
}

// The month must be 1 to 12, as it indexes the table; IsValidDate tests it before calling.
int DaysInMonth(int year, int month) {
    static constexpr int lengths[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month == 2) {
        const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
        return leap ? 29 : 28;
    }
    return lengths[month - 1];
}

bool IsValidDate(int year, int month, int day) {
    return year >= 100 && year <= 9999 && month >= 1 && month <= 12 && day >= 1 && day <= DaysInMonth(year, month);
}

std::optional<DayAndSeconds> SplitDate(double date) {
    const auto split = SplitAny(date);
    // The range is tested after rounding, so a time that rounds up past 31 December 9999 is
    // refused.
    if (!split || split->day < DayNumber(100, 1, 1) || split->day > DayNumber(9999, 12, 31)) {
        return std::nullopt;
    }
    return split;
}

double DateOfDay(int64_t day, int seconds) {
    const double fraction = double(seconds) / SecondsPerDay;
    // Before day 0 the time is subtracted: day -1 with 21600 seconds is -1.25.
    return day >= 0 ? double(day) + fraction : double(day) - fraction;
}

// The 0 for a value that is no date is also the number of 30 December 1899, so the result alone
// cannot tell them apart.
int64_t DayOfDate(double date) {
    const auto split = SplitAny(date);
    return split ? split->day : 0;
}

int SecondsOfDay(double date) {
    const auto split = SplitAny(date);
    return split ? split->seconds : 0;
}

double ElapsedDays(double date) {
    // Written as a negation so that NaN is returned unchanged too.
    if (!(date < 0)) {
        return date;
    }
    const double whole = std::trunc(date);
    return whole + std::fabs(date - whole);
}

double DateOfElapsedDays(double elapsed) {
    if (!(elapsed < 0)) {
        return elapsed;
    }
    // Undoes ElapsedDays: -0.75 has floor -1 and a time of 0.25, giving -1.25.
    const double day = std::floor(elapsed);
    return day - (elapsed - day);
}

std::optional<CivilTime> CivilTimeOfDate(double date) {
    const auto split = SplitDate(date);
    if (!split) {
        return std::nullopt;
    }
    const CivilDate civil = DateOfDayNumber(split->day);
    const int seconds = split->seconds;
    return CivilTime{civil.year, civil.month, civil.day, seconds / 3600, seconds / 60 % 60, seconds % 60,
                     DayOfWeek(split->day)};
}

double AutomationDate(int year, int month, int day, int hour, int minute, int second) {
    return DateOfDay(DayNumber(year, month, day), hour * 3600 + minute * 60 + second);
}

}  // namespace ppc::com

INT VariantTimeToSystemTime(DOUBLE variantTime, LPSYSTEMTIME systemTime) {
    if (systemTime == nullptr) {
        return FALSE;
    }
    const auto civil = ppc::com::CivilTimeOfDate(variantTime);
    if (!civil) {
        return FALSE;
    }
    systemTime->wYear = WORD(civil->year);
    systemTime->wMonth = WORD(civil->month);
    systemTime->wDayOfWeek = WORD(civil->dayOfWeek);
    systemTime->wDay = WORD(civil->day);
    systemTime->wHour = WORD(civil->hour);
    systemTime->wMinute = WORD(civil->minute);
    systemTime->wSecond = WORD(civil->second);
    systemTime->wMilliseconds = 0;
    return TRUE;
}

INT SystemTimeToVariantTime(LPSYSTEMTIME systemTime, DOUBLE* variantTime) {
    if (systemTime == nullptr || variantTime == nullptr) {
        return FALSE;
    }
    const SYSTEMTIME& time = *systemTime;
    // The day of the week and the milliseconds are not read, and a refused time leaves the output
    // untouched.
    if (!ppc::com::IsValidDate(time.wYear, time.wMonth, time.wDay) || time.wHour > 23 || time.wMinute > 59 ||
        time.wSecond > 59) {
        return FALSE;
    }
    *variantTime = ppc::com::AutomationDate(time.wYear, time.wMonth, time.wDay, time.wHour, time.wMinute, time.wSecond);
    return TRUE;
}
