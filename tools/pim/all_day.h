// pim's --all-day yes|no on an appointment: all-day as the store keeps it,
// from a midnight to a later one.
#pragma once

#include <string>

#include "pimstore/item_record.h"

namespace ppc::pim {

// "yes" or "no", else UsageError.
bool ReadAllDay(const std::string& value);

// yes: from the midnight that begins the start's day to the midnight that
// ends the end's day (with `lastDayGiven`, the end given by the user is the
// last day, whole). no: an all-day appointment becomes one hour at 09:00 on
// its first day, unless `timesGiven` (the user's times stand). A series'
// pattern moves with its start.
void MakeAllDay(pimstore::ItemRecord& appointment, bool allDay, bool lastDayGiven, bool timesGiven);

}  // namespace ppc::pim
