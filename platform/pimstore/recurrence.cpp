/*
 * Works out on which days a recurrence pattern falls. EachOccurrenceDay steps through the pattern
 * from its start and hands each day to a visitor; PatternDaysAmong is that visitor's owner,
 * applying the end date or the count and matching the days against those asked for. The two
 * single-day questions go through it with a list of one day, and OccurrenceOn rules out deleted
 * days beforehand. IsUsablePattern guards the walk, whose loops rely on its ranges.
 */
#include "pimstore/recurrence.h"

#include <algorithm>
#include <cmath>

#include "com/automation_date.h"

namespace ppc::pimstore {
namespace {

using com::DateOfDayNumber;
using com::DayNumber;
using com::DaysInMonth;
using com::DayOfWeek;

// The day of the month's `instance`-th day (5 = last) among those in `mask`.
std::optional<int> NthDayOfMonth(int year, int month, int instance, int mask) {
    const int length = DaysInMonth(year, month);
    const int64_t first = DayNumber(year, month, 1);
    int found = 0;
    std::optional<int> last;
    for (int day = 1; day <= length; ++day) {
        // Bit 0 of the mask is Sunday. In a month that begins on a Wednesday, mask 4 (Tuesday)
        // matches 7, 14, 21 and 28: instance 2 gives 14 and instance 5 gives 28. With several bits
        // set the matching days are counted together, so mask 62 with instance 1 is the first day
        // from Monday to Friday.
        if ((mask >> DayOfWeek(first + day - 1)) & 1) {
            last = day;
            if (++found == instance && instance < 5) {
                return day;
            }
        }
    }
    return instance == 5 ? last : std::nullopt;
}

// Calls `visit` with each occurrence day of the pattern from its start, in
// order, until it returns false or the occurrences run out. Each step moves
// at least one day on, so a walk up to a day is bounded by the days between.
template <typename Visit>
void EachOccurrenceDay(const Recurrence& pattern, int64_t startDay, int64_t lastDay, Visit visit) {
    const int64_t interval = pattern.interval;
    const com::CivilDate start = DateOfDayNumber(startDay);
    // Days before the start are passed over without reaching the visitor, so they do not use up
    // the series' count.
    auto emit = [&](int64_t day) { return day < startDay || visit(day); };
    switch (pattern.type) {
    case RecurrenceType::Daily:
        for (int64_t day = startDay; day <= lastDay; day += interval) {
            if (!emit(day)) return;
        }
        return;
    case RecurrenceType::Weekly: {
        const int64_t weekStart = startDay - DayOfWeek(startDay);  // weeks begin on Sunday
        // Weeks are stepped from the Sunday on or before the start, so an interval of 2 skips
        // whole calendar weeks. For a start on a Wednesday with mask 10 (Monday and Wednesday),
        // the first week's Monday is passed over. Only the week's Sunday is held against lastDay,
        // so later days of that week can reach the visitor, which has to check them itself.
        for (int64_t week = weekStart; week <= lastDay; week += 7 * interval) {
            for (int weekday = 0; weekday < 7; ++weekday) {
                if (((pattern.dayOfWeekMask >> weekday) & 1) && !emit(week + weekday)) return;
            }
        }
        return;
    }
    case RecurrenceType::Monthly:
    case RecurrenceType::MonthNth:
    case RecurrenceType::Yearly:
    case RecurrenceType::YearNth: {
        const bool yearly = pattern.type == RecurrenceType::Yearly || pattern.type == RecurrenceType::YearNth;
        const bool nth = pattern.type == RecurrenceType::MonthNth || pattern.type == RecurrenceType::YearNth;
        const int64_t step = yearly ? 12 * interval : interval;
        // Occurrences before the start are passed over by `emit`.
        int64_t monthIndex = int64_t(start.year) * 12 + (yearly ? pattern.monthOfYear - 1 : start.month - 1);
        // Months are counted from year 0, so that a step carries over into the next year by
        // itself. November 2024 is 2024 * 12 + 10 = 24298; an interval of 3 gives 24301, which is
        // year 2025, remainder 1: February. As in the weekly case, a day handed out may lie past
        // lastDay, because only the month's first day is compared.
        for (;; monthIndex += step) {
            const int year = int(monthIndex / 12);
            const int month = int(monthIndex % 12) + 1;
            if (year > 9999 || DayNumber(year, month, 1) > lastDay) return;
            std::optional<int> day;
            if (nth) {
                day = NthDayOfMonth(year, month, pattern.instance, pattern.dayOfWeekMask);
            } else {
                // A day past the month's end (31 in April, 29 February in
                // other years) falls on the month's last day.
                day = std::min(pattern.dayOfMonth, DaysInMonth(year, month));
            }
            if (day && !emit(DayNumber(year, month, *day))) return;
        }
    }
    }
}

}  // namespace

bool IsUsablePattern(const Recurrence& pattern) {
    // An interval of 0 would keep the walk on the same day or month for ever.
    if (pattern.interval < 1 || pattern.interval > 999) {
        return false;
    }
    const bool maskUsed = pattern.type == RecurrenceType::Weekly || pattern.type == RecurrenceType::MonthNth ||
                          pattern.type == RecurrenceType::YearNth;
    // Seven weekday bits make 127 the largest mask. An empty mask would match no day at all. Types
    // that do not use the mask may hold anything in it.
    if (maskUsed && (pattern.dayOfWeekMask <= 0 || pattern.dayOfWeekMask > 127)) {
        return false;
    }
    switch (pattern.type) {
    case RecurrenceType::Daily:
    case RecurrenceType::Weekly:
        return true;
    case RecurrenceType::Monthly:
        return pattern.dayOfMonth >= 1 && pattern.dayOfMonth <= 31;
    case RecurrenceType::MonthNth:
        return pattern.instance >= 1 && pattern.instance <= 5;
    case RecurrenceType::Yearly:
        return pattern.monthOfYear >= 1 && pattern.monthOfYear <= 12 && pattern.dayOfMonth >= 1 &&
               pattern.dayOfMonth <= 31;
    case RecurrenceType::YearNth:
        return pattern.monthOfYear >= 1 && pattern.monthOfYear <= 12 && pattern.instance >= 1 && pattern.instance <= 5;
    }
    return false;
}

std::optional<double> OccurrenceOn(const Recurrence& pattern, double seriesStart, double day) {
    // Checked before the value is turned into a day number, so that a number that is no date gives
    // no occurrence.
    if (!com::CivilTimeOfDate(day)) {
        return std::nullopt;
    }
    const int64_t wanted = com::DayOfDate(day);
    // A deleted occurrence still counts towards the series' number of
    // occurrences; it is only not there.
    if (std::binary_search(pattern.deletedDays.begin(), pattern.deletedDays.end(), wanted)) {
        return std::nullopt;
    }
    return PatternOccurrenceOn(pattern, seriesStart, wanted);
}

std::optional<double> PatternOccurrenceOn(const Recurrence& pattern, double seriesStart, int64_t wanted) {
    if (!IsUsablePattern(pattern) || !com::CivilTimeOfDate(pattern.patternStart) || !com::CivilTimeOfDate(seriesStart)) {
        return std::nullopt;
    }
    // Deleted days are not considered here, so a deleted day of the pattern still gets an answer;
    // OccurrenceOn is the one that leaves them out.
    if (PatternDaysAmong(pattern, {wanted}).empty()) {
        return std::nullopt;
    }
    // The time of day comes from the series' start, whatever day was asked for.
    return com::DateOfDay(wanted, com::SecondsOfDay(seriesStart));
}

std::vector<int64_t> PatternDaysAmong(const Recurrence& pattern, const std::vector<int64_t>& days) {
    std::vector<int64_t> found;
    if (days.empty() || !IsUsablePattern(pattern) || !com::CivilTimeOfDate(pattern.patternStart)) {
        return found;
    }
    const int64_t startDay = com::DayOfDate(pattern.patternStart);
    // `days` must be in ascending order: its last entry bounds the walk, and `next` only moves
    // forward.
    int64_t lastDay = days.back();
    if (pattern.patternEnd) {
        lastDay = std::min(lastDay, com::DayOfDate(*pattern.patternEnd));
    }
    if (lastDay < startDay) {
        return found;
    }
    // An end date takes precedence over a count. With neither, the series has no end of its own
    // and the walk stops at the last day asked for.
    const bool byCount = !pattern.patternEnd && pattern.occurrences > 0;
    int64_t counted = 0;
    size_t next = 0;
    EachOccurrenceDay(pattern, startDay, lastDay, [&](int64_t occurrence) {
        if (occurrence > lastDay || (byCount && counted >= pattern.occurrences)) {
            return false;
        }
        // Every occurrence from the start counts, asked for or not. For every 7 days from day 3
        // with a count of 3, the days are 3, 10 and 17; asked about 10 and 24, this finds only 10,
        // as 24 would be the fourth.
        ++counted;
        while (next < days.size() && days[next] < occurrence) {
            ++next;
        }
        if (next < days.size() && days[next] == occurrence) {
            found.push_back(occurrence);
        }
        return next < days.size();
    });
    return found;
}

bool SameDays(const Recurrence& left, const Recurrence& right) {
    // Deleted days and exceptions are left out of the comparison, so patterns that differ only in
    // those count as the same. The start and end are compared exactly, any time of day included.
    return left.type == right.type && left.interval == right.interval && left.dayOfWeekMask == right.dayOfWeekMask &&
           left.dayOfMonth == right.dayOfMonth && left.monthOfYear == right.monthOfYear &&
           left.instance == right.instance && left.patternStart == right.patternStart &&
           left.patternEnd == right.patternEnd && left.occurrences == right.occurrences;
}

}  // namespace ppc::pimstore
