// Changed and cancelled occurrences (RECURRENCE-ID) made exceptions of their series in the same file.
#pragma once

#include <vector>

#include "import_notes.h"
#include "pimstore/item_record.h"

namespace ppc::pim {

// A changed or cancelled occurrence, kept until its series has been read.
struct ChangedOccurrence {
    pimstore::ItemRecord record;
    double recurrenceId;  // the start of the occurrence it changes, in the device's time
    bool cancelled;
    int line;
};

// Makes each changed occurrence an exception (or, cancelled, a deleted
// occurrence) of its series in the file, found by its UID among the series
// held back for them; one that fits none is told to `notes`.
void ApplyChangedOccurrences(std::vector<ChangedOccurrence>& changes, std::vector<ReadItem>& series,
                             ImportNotes& notes);

}  // namespace ppc::pim
