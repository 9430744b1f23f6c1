// Appointments and tasks of the store as an iCalendar file, written through
// libical: times floating (the device keeps local times without a zone),
// all-day appointments as dates, the pattern as RRULE, deleted occurrences
// as EXDATE, each changed occurrence as a VEVENT of its own with the
// series' UID and a RECURRENCE-ID, notes as DESCRIPTION, a reminder as a
// VALARM.
#pragma once

#include <span>
#include <string>

#include "pimstore/item_record.h"

namespace ppc::pim {

// One VCALENDAR holding a VEVENT or VTODO for each item.
std::string CalendarOfItems(std::span<const pimstore::ItemRecord> items);

// Whether an appointment is an all-day one: from midnight to a later
// midnight, as the store keeps them.
bool IsAllDay(const pimstore::ItemRecord& appointment);

}  // namespace ppc::pim
