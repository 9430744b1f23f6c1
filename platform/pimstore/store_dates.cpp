/*
 * Tests days and dates against the store's first and last year and finds the first value of an
 * item that falls outside them. A date is split by com::SplitDate to get a day number, which
 * IsStoreDay compares with both ends included. FirstDateOutsideStore runs the item's own dates,
 * then its recurrence pattern, through these two tests and stops at the first failure.
 */
#include "pimstore/store_dates.h"

#include "com/automation_date.h"

namespace ppc::pimstore {

std::string StoreDateRange() {
    return std::to_string(FirstStoreYear) + "-01-01 to " + std::to_string(LastStoreYear) + "-12-31";
}

std::string OutsideStoreDates() { return "outside the dates the store holds, " + StoreDateRange(); }

bool IsStoreDay(int64_t day) {
    return day >= com::DayNumber(FirstStoreYear, 1, 1) && day <= com::DayNumber(LastStoreYear, 12, 31);
}

bool IsStoreDate(double date) {
    const auto split = com::SplitDate(date);
    // A date that SplitDate cannot split counts as outside.
    return split && IsStoreDay(split->day);
}

std::optional<DateOutsideStore> FirstDateOutsideStore(const ItemRecord& record) {
    const bool task = record.kind == ItemKind::Task;
    const std::pair<const char*, const std::optional<double>*> own[] = {
        {task ? "StartDate" : "Start", &record.start},
        {"End", &record.end},
        {"DueDate", &record.due},
    };
    for (const auto& [name, date] : own) {
        // An unset date passes. When several dates fail, the array's order decides which one is
        // reported.
        if (*date && !IsStoreDate(**date)) return DateOutsideStore{name, **date};
    }
    if (!record.recurrence) return std::nullopt;
    const Recurrence& pattern = *record.recurrence;
    if (!IsStoreDate(pattern.patternStart)) return DateOutsideStore{"PatternStartDate", pattern.patternStart};
    if (pattern.patternEnd && !IsStoreDate(*pattern.patternEnd)) {
        return DateOutsideStore{"PatternEndDate", *pattern.patternEnd};
    }
    for (const int64_t day : pattern.deletedDays) {
        // This is already a day number, so it skips SplitDate and becomes a double only for the
        // report.
        if (!IsStoreDay(day)) return DateOutsideStore{"the day of a deleted occurrence", double(day)};
    }
    for (const OccurrenceException& exception : pattern.exceptions) {
        if (!IsStoreDay(exception.originalDay)) {
            return DateOutsideStore{"the day of a changed occurrence", double(exception.originalDay)};
        }
        if (!IsStoreDate(exception.start)) return DateOutsideStore{"the Start of a changed occurrence", exception.start};
        if (!IsStoreDate(exception.end)) return DateOutsideStore{"the End of a changed occurrence", exception.end};
    }
    return std::nullopt;
}

}  // namespace ppc::pimstore
