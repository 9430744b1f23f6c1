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

// Years 100 to 9999, as the platform converts them.
inline constexpr double EarliestDate = -657434.0;
inline constexpr double LatestDate = 2958465.99999;

std::optional<CivilTime> CivilTimeOfDate(double date);  // rounded to the second
double AutomationDate(int year, int month, int day, int hour = 0, int minute = 0, int second = 0);
// The calendar day of a date, and its time of day in seconds.
int64_t DayOfDate(double date);
int SecondsOfDay(double date);

}  // namespace ppc::com
