// Occurrences of a recurring appointment.
#pragma once

#include <cstdint>
#include <optional>

#include "pimstore/item_record.h"

namespace ppc::pimstore {

// The start of the occurrence that falls on the calendar day of `day` (an
// automation date; its time of day is not used), given the series' start;
// nothing when the series has no occurrence that day or that day's
// occurrence was deleted. A pattern whose fields
// make no sense (interval below 1, an empty day mask, month 13) has none.
std::optional<double> OccurrenceOn(const Recurrence& pattern, double seriesStart, double day);

// Whether a pattern's fields describe occurrences at all.
bool IsUsablePattern(const Recurrence& pattern);

}  // namespace ppc::pimstore
