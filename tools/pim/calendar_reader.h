// iCalendar files read through libical into appointments (VEVENT) and tasks
// (VTODO) of the store, their times moved into the device's time zone. A
// VEVENT with a RECURRENCE-ID becomes a changed occurrence (or, cancelled,
// a deleted one) of the series of its UID in the same file.
#pragma once

#include <functional>
#include <string_view>

#include "import_notes.h"
#include "text_source.h"

namespace ppc::pim {

// An item with a fault of its own (a line that is not a property, a value
// libical cannot read, no DTSTART, an END that closes another component, no
// END before the file's) is skipped and told to `notes`; a calendar cut
// short keeps its items that ended. A time zone named without a VTIMEZONE
// is the tz database's zone of that name (after a maker's globally unique
// prefix, "/freeassociation.sourceforge.net/"), else floating time, with a
// note. With strict notes each of these faults throws InputError instead,
// as does, always, a file that is not an iCalendar file or a time zone
// whose offset changes more than yearly. A recurrence rule the store cannot
// hold leaves the appointment's first occurrence, with a note.
ReadFile ReadCalendar(std::string_view fileBytes);
// The same, handing each item to `each` as soon as it is read, so that a
// large file is never held as items; a series with changed occurrences in
// the file comes last, with them. A fault of the file found late throws
// after the items before it were handed over.
void ForEachCalendarItem(std::string_view fileBytes, ImportNotes& notes, const std::function<void(ReadItem&)>& each);
// The same from a file read in pieces (twice: a first reading finds the
// time zones). Beyond the limits of read_limits.h (nesting, one property,
// one component) the file is refused.
void ForEachCalendarItem(TextSource& source, ImportNotes& notes, const std::function<void(ReadItem&)>& each);

bool LooksLikeCalendar(std::string_view fileBytes);

}  // namespace ppc::pim
