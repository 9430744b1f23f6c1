// The time zones of an iCalendar file: their rules checked, a TZID found, and times moved into the device's zone.
#pragma once

#include <libical/ical.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "content_lines.h"
#include "import_notes.h"

namespace ppc::pim {

// The TZID of a VTIMEZONE and the RRULEs of its STANDARD and DAYLIGHT,
// gathered as its lines are read and checked when it ends (the TZID may
// follow the rules).
struct ZoneRules {
    std::string zone;
    std::vector<std::pair<std::string, int>> rules;  // value, line

    void Clear();
    // A line of the VTIMEZONE, `depth` components deep (2 for its own, 3 for
    // its STANDARD's and DAYLIGHT's).
    void Take(const ContentLine& line, size_t depth);
    // Throws for a rule libical would take too long to expand: one that
    // repeats other than yearly, or changes the offset more than a dozen
    // times a year.
    void Check() const;
};

// The zone a TZID (not empty) names: the calendar's VTIMEZONE of that
// name, else the tz database's zone of that name (after a maker's globally
// unique prefix, "/freeassociation.sourceforge.net/"); nothing for one
// neither knows.
icaltimezone* ZoneNamed(icalcomponent* calendar, const char* tzid);
// A zone neither knows, named on `line`: its times are read as floating
// time, which `notes` are told; strict notes throw instead.
void NoteUnknownZone(const char* tzid, ImportNotes& notes, int line);

// The device's time (the host's local time) of an iCalendar time: dates as
// midnight, floating times as they stand, others through their zone;
// nothing for a time outside the dates the store holds there.
std::optional<double> DeviceTime(icaltimetype time, icaltimezone* zone);

// The VTIMEZONE of the zone a start was written in, as the store keeps it
// for the export: libical's text of it, named by the TZID the start gave
// (a tz database zone's own is libical's, with a prefix of its maker).
std::u16string ZoneDefinition(icaltimezone* zone, icalproperty* start);

}  // namespace ppc::pim
