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

// Throws InputError for a file that is not an iCalendar file, a broken line,
// text that is not UTF-8, a value libical cannot read, an unknown time zone
// or a date beyond the store's range. A recurrence rule the store cannot
// hold leaves the appointment's first occurrence, with a note.
ReadFile ReadCalendar(std::string_view fileBytes);
// The same, handing each item to `each` as soon as it is read, so that a
// large file is never held as items; a series with changed occurrences in
// the file comes last, with them. A fault later in the file throws after
// the items before it were handed over.
void ForEachCalendarItem(std::string_view fileBytes, ImportNotes& notes, const std::function<void(ReadItem&)>& each);
// The same from a file read in pieces (twice: a first reading finds the
// time zones). Beyond the limits of read_limits.h (nesting, one property,
// one component) the file is refused.
void ForEachCalendarItem(TextSource& source, ImportNotes& notes, const std::function<void(ReadItem&)>& each);

bool LooksLikeCalendar(std::string_view fileBytes);

}  // namespace ppc::pim
