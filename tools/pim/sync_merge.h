// Two versions of an item, one from the store and one from a folder, merged
// field by field against the version both had when last in step.
#pragma once

#include <string>
#include <vector>

#include "pimstore/item_record.h"

namespace ppc::pim::sync {

// The fields a merge goes by, each named as a conflict names it: a contact's
// texts one by one, and the properties it keeps without a field as one; an
// event's time (start and end together), reminder and pattern (with its
// deleted and changed occurrences) each as one.
enum class MergeField { Text, Time, Start, Due, Complete, Reminder, Recurrence, Kept };

struct FieldName {
    MergeField field;
    pimstore::TextField text = pimstore::TextField::FirstName;  // for MergeField::Text
    bool operator==(const FieldName&) const = default;
};

std::string NameOf(const FieldName& field);

// The fields whose values differ between the two versions.
std::vector<FieldName> ChangedFields(const pimstore::ItemRecord& before, const pimstore::ItemRecord& after);

struct MergeResult {
    pimstore::ItemRecord merged;  // the store's oid and UID
    std::vector<FieldName> conflicts;
    std::vector<FieldName> fromFolder;  // the fields that take the folder's value
};

// Sets the field of `into` to its value in `from`.
void TakeField(const FieldName& field, const pimstore::ItemRecord& from, pimstore::ItemRecord& into);

// A field changed on one side only takes that side's value; changed on both
// to different values it is a conflict, and takes the store's value when
// `storeWins`, else the folder's. Without a base every field in which the
// two differ is a conflict.
MergeResult Merge(const pimstore::ItemRecord* base, const pimstore::ItemRecord& store,
                  const pimstore::ItemRecord& folder, bool storeWins);

}  // namespace ppc::pim::sync
