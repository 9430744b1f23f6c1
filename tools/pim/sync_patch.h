// An item file brought up to date with a changed item without losing what
// the store has no field for: only the properties of the changed fields are
// replaced, every other line stays as it was written.
#pragma once

#include <string>
#include <string_view>

#include "pimstore/item_record.h"

namespace ppc::pim::sync {

// `oldText` is the file as it stands and `oldRecord` what it reads as;
// `freshText` is the writer's text of `newRecord`. Lines of the fields that
// differ between the two records are taken from `freshText`, in the place of
// the old ones; an event's or task's SEQUENCE goes up and its DTSTAMP is
// the fresh one. A file that cannot be patched (vCard 2.1, no item in it)
// gives `freshText`.
std::string PatchedText(std::string_view oldText, const pimstore::ItemRecord& oldRecord,
                        const pimstore::ItemRecord& newRecord, std::string_view freshText);

// The file with its UID (every UID line, of the item and its changed
// occurrences) replaced: the copy that keeps a conflicting version as an item
// of its own.
std::string WithUid(std::string_view text, std::string_view uid);

}  // namespace ppc::pim::sync
