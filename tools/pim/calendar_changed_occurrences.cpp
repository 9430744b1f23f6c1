// Changed and cancelled occurrences (RECURRENCE-ID) made exceptions of their series in the same file.
#include "calendar_changed_occurrences.h"

#include <algorithm>

#include "pimstore/occurrence_times.h"
#include "pimstore/occurrences.h"
#include "pimstore/recurrence.h"

namespace ppc::pim {
namespace {

using pimstore::ItemKind;
using pimstore::ItemRecord;
using pimstore::TextField;

}  // namespace

// Changes are applied in the order they are held, straight into the matching record in `series`.
// Of two for the same day the later one wins, except that after a cancellation the day counts as
// deleted and a further change to it is only noted.
void ApplyChangedOccurrences(std::vector<ChangedOccurrence>& changes, std::vector<ReadItem>& series,
                             ImportNotes& notes) {
    for (ChangedOccurrence& change : changes) {
        auto found = std::find_if(series.begin(), series.end(), [&](const ReadItem& item) {
            return item.record.kind == ItemKind::Appointment && item.record.uid == change.record.uid;
        });
        if (found == series.end()) {
            notes.Add(change.line, "a changed occurrence (RECURRENCE-ID) whose series is not in the file is not kept");
            continue;
        }
        ItemRecord& master = found->record;
        // ReadRule leaves an event without a recurrence when the store cannot hold its rule, so
        // there is no pattern to attach an exception to.
        if (!master.recurrence || !master.start) {
            notes.Add(change.line, "a changed occurrence of an event kept without its rule is not kept");
            continue;
        }
        // The day its pattern gave it, on the series' own clock.
        const int64_t day = pimstore::OccurrenceTimes(master).DayOfStart(change.recurrenceId);
        pimstore::Recurrence& pattern = *master.recurrence;
        auto& deleted = pattern.deletedDays;
        // The binary search relies on deletedDays being ascending, as ReadExceptions leaves it.
        if (std::binary_search(deleted.begin(), deleted.end(), day) ||
            !pimstore::PatternOccurrenceOn(pattern, *master.start, day)) {
            notes.Add(change.line, "a changed occurrence on a day its series does not have is not kept");
            continue;
        }
        // Dropping an earlier exception for this day first keeps at most one per day, and leaves
        // none beside a deleted day.
        std::erase_if(pattern.exceptions,
                      [&](const pimstore::OccurrenceException& exception) { return exception.originalDay == day; });
        if (change.cancelled) {
            // Inserted in place to keep the order: 15 into {10, 20} gives {10, 15, 20}.
            deleted.insert(std::upper_bound(deleted.begin(), deleted.end(), day), day);
            continue;
        }
        const std::u16string& categories = change.record.Text(TextField::Categories);
        // Only the categories are lost here; the rest of the change still goes on to become an
        // exception.
        if (!categories.empty() && categories != master.Text(TextField::Categories)) {
            notes.Add(change.line, "CATEGORIES of a changed occurrence are not kept (its series' hold)");
        }
        if (auto exception = pimstore::ExceptionOf(master, day, change.record)) {
            // Goes before the first later day, or at the end, since Agenda steps through
            // exceptions once in ascending originalDay.
            const auto at = std::find_if(pattern.exceptions.begin(), pattern.exceptions.end(),
                                         [&](const pimstore::OccurrenceException& kept) { return kept.originalDay > day; });
            pattern.exceptions.insert(at, std::move(*exception));
        }
    }
}

}  // namespace ppc::pim
