// The field-by-field merge of a store item with its folder file.
#include "sync_merge.h"

#include <functional>

namespace ppc::pim::sync {

namespace {

using pimstore::ItemRecord;
using pimstore::TextField;

// NameOf indexes this by the numeric value of a TextField, so the order here must follow that
// enum. A name too many does not compile, but one too few leaves a null pointer at the end, which
// NameOf would turn into a std::string.
constexpr const char* TextNames[pimstore::TextFieldCount] = {
    "first name", "last name", "company", "job title", "file as", "mobile phone", "home phone", "home phone 2",
    "work phone", "e-mail 1", "e-mail 2", "e-mail 3", "categories", "subject", "location", "notes"};

// The list ChangedFields and Merge both walk: a MergeField left out here is neither compared nor
// merged. Its order is also the order in which changes and conflicts are listed.
std::vector<FieldName> AllFields() {
    std::vector<FieldName> fields;
    for (int text = 0; text < pimstore::TextFieldCount; ++text) fields.push_back({MergeField::Text, TextField(text)});
    for (MergeField field : {MergeField::Time, MergeField::Start, MergeField::Due, MergeField::Complete,
                             MergeField::Reminder, MergeField::Recurrence, MergeField::Kept}) {
        // The text member stays at its default, so an entry equals a plain
        // FieldName{MergeField::Kept}, which PatchedText searches for.
        fields.push_back({field});
    }
    return fields;
}

// Time and Start share the record's start, and the kind of `one` decides which of them looks at
// it; the kind of `other` is not checked.
bool Same(const FieldName& field, const ItemRecord& one, const ItemRecord& other) {
    switch (field.field) {
        case MergeField::Text:
            return one.Text(field.text) == other.Text(field.text);
        case MergeField::Time:
            // A task's start is its own field; an appointment's goes with its end.
            return one.kind != pimstore::ItemKind::Appointment || (one.start == other.start && one.end == other.end);
        case MergeField::Start:
            // Equal for an appointment whatever its start, or a moved appointment would be listed
            // under both Time and Start.
            return one.kind == pimstore::ItemKind::Appointment || one.start == other.start;
        case MergeField::Due:
            return one.due == other.due;
        case MergeField::Complete:
            return one.complete == other.complete;
        case MergeField::Reminder:
            // The minutes count only while the reminder is set: off with 15 and off with 30 are
            // the same, on with 15 and on with 30 are not.
            return one.reminderSet == other.reminderSet && (!one.reminderSet || one.reminderMinutes == other.reminderMinutes);
        case MergeField::Recurrence:
            return one.recurrence == other.recurrence;
        case MergeField::Kept:
            // Absent and empty properties compare equal, so going from one to the other is no
            // change.
            return one.keptProperties.value_or(std::u16string()) == other.keptProperties.value_or(std::u16string());
    }
    return true;
}

}  // namespace

void TakeField(const FieldName& field, const ItemRecord& from, ItemRecord& into) {
    switch (field.field) {
        case MergeField::Text:
            into.Text(field.text) = from.Text(field.text);
            break;
        case MergeField::Time:
            // Both ends are copied together, so a merge cannot pair one side's start with the
            // other side's end.
            into.start = from.start;
            into.end = from.end;
            break;
        case MergeField::Start:
            into.start = from.start;
            break;
        case MergeField::Due:
            into.due = from.due;
            break;
        case MergeField::Complete:
            into.complete = from.complete;
            break;
        case MergeField::Reminder:
            into.reminderSet = from.reminderSet;
            into.reminderMinutes = from.reminderMinutes;
            break;
        case MergeField::Recurrence:
            into.recurrence = from.recurrence;
            break;
        case MergeField::Kept:
            into.keptProperties = from.keptProperties;
            break;
    }
}

std::string NameOf(const FieldName& field) {
    switch (field.field) {
        case MergeField::Text: return TextNames[int(field.text)];
        case MergeField::Time: return "time";
        case MergeField::Start: return "start";
        case MergeField::Due: return "due date";
        case MergeField::Complete: return "complete";
        case MergeField::Reminder: return "reminder";
        case MergeField::Recurrence: return "recurrence";
        case MergeField::Kept: return "other properties";
    }
    return "";
}

std::vector<FieldName> ChangedFields(const ItemRecord& before, const ItemRecord& after) {
    std::vector<FieldName> changed;
    for (const FieldName& field : AllFields()) {
        if (!Same(field, before, after)) changed.push_back(field);
    }
    return changed;
}

// The result begins as a copy of the store's item, so only fields won by the folder are copied,
// and whatever TakeField does not touch stays the store's. With a base reminder of 15 minutes, 30
// in the store and 15 in the folder, the 30 stays; with 15 in the store and 30 in the folder, the
// 30 is taken.
MergeResult Merge(const ItemRecord* base, const ItemRecord& store, const ItemRecord& folder, bool storeWins) {
    MergeResult result{store, {}, {}};
    for (const FieldName& field : AllFields()) {
        // Both sides may have made the same change since the base; that is no conflict.
        if (Same(field, store, folder)) continue;
        // Without a base both flags are true, and the null check comes first so that the pointer
        // is not dereferenced.
        const bool storeChanged = base == nullptr || !Same(field, *base, store);
        const bool folderChanged = base == nullptr || !Same(field, *base, folder);
        if (storeChanged && folderChanged) {
            result.conflicts.push_back(field);
            // When the folder wins instead, control goes on to TakeField, and the field is listed
            // in both conflicts and fromFolder.
            if (storeWins) continue;
        } else if (!folderChanged) {
            continue;
        }
        TakeField(field, folder, result.merged);
        result.fromFolder.push_back(field);
    }
    return result;
}

}  // namespace ppc::pim::sync
