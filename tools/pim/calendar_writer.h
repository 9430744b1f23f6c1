// Appointments and tasks of the store as an iCalendar file, written through
// libical: times in the zone the appointment came in (its TZID, with its
// VTIMEZONE written once before the first item in it), floating for one
// without (the device keeps local times), all-day appointments as dates, the pattern as RRULE, deleted occurrences
// as EXDATE, each changed occurrence as a VEVENT of its own with the
// series' UID and a RECURRENCE-ID, notes as DESCRIPTION, a reminder as a
// VALARM.
#pragma once

#include <libical/ical.h>

#include <map>
#include <memory>
#include <ostream>
#include <span>
#include <string>

#include "pimstore/item_record.h"

namespace ppc::pim {

// One VCALENDAR written to `out` an item at a time, as the items are read,
// so that no more than one item is held: the text CalendarOfItems makes.
class CalendarOutput {
public:
    // Writes the VCALENDAR's head.
    explicit CalendarOutput(std::ostream& out);
    // A VEVENT or VTODO for the item, and one for each changed occurrence
    // of a series.
    void Add(const pimstore::ItemRecord& record);
    // Writes the VCALENDAR's end.
    void Finish();

private:
    struct ZoneFree {
        void operator()(icaltimezone* zone) const { icaltimezone_free(zone, 1); }
    };
    std::ostream& out_;
    icaltimetype stamp_;  // every item's DTSTAMP
    std::string end_;
    // The zones written so far, by their VTIMEZONE as the store keeps it;
    // nothing for one libical cannot read.
    std::map<std::u16string, std::unique_ptr<icaltimezone, ZoneFree>> zones_;
};

// One VCALENDAR holding a VEVENT or VTODO for each item.
std::string CalendarOfItems(std::span<const pimstore::ItemRecord> items);

// Whether an appointment is an all-day one: from midnight to a later
// midnight, as the store keeps them, unless it is said to be timed.
bool IsAllDay(const pimstore::ItemRecord& appointment);

}  // namespace ppc::pim
