// Automation dates (days since 30 December 1899, time of day as the
// fraction) and calendar arithmetic shared by the layer.
#pragma once

#include <cstdint>
#include <optional>

namespace ppc::com {

struct CivilDate {
    int year, month, day;
};
struct CivilTime {
    int year, month, day, hour, minute, second, dayOfWeek;  // dayOfWeek 0 = Sunday
};

// Day number counted from 30 December 1899 (day 0), proleptic Gregorian.
int64_t DayNumber(int year, int month, int day);
CivilDate DateOfDayNumber(int64_t dayNumber);
int DayOfWeek(int64_t dayNumber);  // 0 = Sunday
int DaysInMonth(int year, int month);
bool IsValidDate(int year, int month, int day);

// Every conversion of a date goes through these. The whole part of a date
// is its day and the fraction's absolute value its time of day, also before
// day 0: -1.25 is 29 December 1899 06:00 (and -0.25, like 0.25, 30 December
// 06:00). Dates are rounded to the second; rounding up to midnight gives
// the next day. The platform converts years 100 to 9999.
struct DayAndSeconds {
    int64_t day;
    int seconds;  // 0 to 86399
};
std::optional<DayAndSeconds> SplitDate(double date);
// The date of a day and a time of day in seconds (0 to 86399).
double DateOfDay(int64_t day, int seconds);

std::optional<CivilTime> CivilTimeOfDate(double date);  // rounded to the second
double AutomationDate(int year, int month, int day, int hour = 0, int minute = 0, int second = 0);
// The calendar day of a date, and its time of day in seconds, as SplitDate
// gives them (0 for a value that is no date).
int64_t DayOfDate(double date);
int SecondsOfDay(double date);

// A date as days that grow steadily with time, for comparing and adding:
// -1.25 (29 December 1899 06:00) is -0.75. From 30 December 1899 on the
// two are the same.
double ElapsedDays(double date);
double DateOfElapsedDays(double elapsed);

}  // namespace ppc::com
