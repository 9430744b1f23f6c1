// Occurrences of a recurring appointment.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "pimstore/item_record.h"

namespace ppc::pimstore {

// The start of the occurrence that falls on the calendar day of `day` (an
// automation date; its time of day is not used), given the series' start;
// nothing when the series has no occurrence that day or that day's
// occurrence was deleted. A pattern whose fields
// make no sense (interval below 1, an empty day mask, month 13) has none.
std::optional<double> OccurrenceOn(const Recurrence& pattern, double seriesStart, double day);

// The same for the calendar day `day` (a com::DayNumber), as the pattern
// makes its days: deleted occurrences count as days of the series here.
std::optional<double> PatternOccurrenceOn(const Recurrence& pattern, double seriesStart, int64_t day);

// The days among `days` (ascending day numbers) that are days of the
// pattern, deleted or not, found in one walk up to the last of them.
std::vector<int64_t> PatternDaysAmong(const Recurrence& pattern, const std::vector<int64_t>& days);

// Whether two patterns make the same days: every field but the deleted and
// changed occurrences.
bool SameDays(const Recurrence& left, const Recurrence& right);

// Whether a pattern's fields describe occurrences at all.
bool IsUsablePattern(const Recurrence& pattern);

}  // namespace ppc::pimstore
