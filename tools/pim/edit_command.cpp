/*
 * Edits one stored item by reading it whole, changing the record in memory and saving it back. The
 * kind of the item read decides which options are accepted, so the oid is resolved before the
 * fields are parsed. Text fields go through a table per kind, while dates, reminder, all-day and
 * completion have steps of their own. The save comes last, so an exception thrown on the way
 * leaves the stored item as it was.
 */
#include "edit_command.h"

#include <iostream>

#include <pimstore.h>

#include "all_day.h"
#include "command_line.h"
#include "item_text.h"
#include "kernel/unicode_text.h"
#include "pimstore/store_dates.h"
#include "store_access.h"

namespace ppc::pim {
namespace {

using pimstore::ItemKind;
using pimstore::ItemRecord;
using pimstore::TextField;

// Ties an option, named without its dashes, to the text field it sets. The tables below both list
// the accepted options and drive the assignment, so a new text field needs just a new row.
struct TextOption {
    const char* name;
    TextField field;
};

constexpr TextOption ContactTexts[] = {
    {"first", TextField::FirstName},
    {"last", TextField::LastName},
    {"company", TextField::CompanyName},
    {"job-title", TextField::JobTitle},
    {"file-as", TextField::FileAs},
    {"mobile", TextField::MobileTelephoneNumber},
    {"home", TextField::HomeTelephoneNumber},
    {"home2", TextField::Home2TelephoneNumber},
    {"work", TextField::BusinessTelephoneNumber},
    {"email1", TextField::Email1Address},
    {"email2", TextField::Email2Address},
    {"email3", TextField::Email3Address},
    {"categories", TextField::Categories},
};
constexpr TextOption AppointmentTexts[] = {
    {"subject", TextField::Subject},
    {"location", TextField::Location},
    {"body", TextField::Body},
    {"categories", TextField::Categories},
};
constexpr TextOption TaskTexts[] = {
    {"subject", TextField::Subject},
    {"categories", TextField::Categories},
};

// A kind that is neither contact nor appointment gets the task table.
std::span<const TextOption> TextsOf(ItemKind kind) {
    if (kind == ItemKind::Contact) return ContactTexts;
    if (kind == ItemKind::Appointment) return AppointmentTexts;
    return TaskTexts;
}

}  // namespace

int Edit(const std::vector<std::string>& arguments) {
    if (arguments.size() < 2) throw UsageError("edit needs an oid and fields to change");
    const uint32_t oid = uint32_t(ReadNumber(arguments[1], "an oid", 1, pimstore::HighestOid));
    auto store = OpenExistingStore();
    ItemRecord record;
    const HRESULT read = store->Read(oid, record);
    if (read == E_POOM_NOITEM) throw StoreError("no item has oid " + std::to_string(oid));
    Check(read, "reading the item");

    // Built from the record's kind, so that --due is known for a task but not for an appointment.
    std::vector<std::string> known;
    for (const TextOption& option : TextsOf(record.kind)) known.push_back(option.name);
    if (record.kind == ItemKind::Appointment) known.insert(known.end(), {"start", "end", "reminder", "all-day"});
    if (record.kind == ItemKind::Task) known.insert(known.end(), {"start", "due", "complete"});
    const auto options = ReadOptions(arguments, 2, known);
    if (options.empty()) throw UsageError("edit needs at least one field to change");
    for (const TextOption& option : TextsOf(record.kind)) {
        if (auto found = options.find(option.name); found != options.end()) {
            record.Text(option.field) = kernel::ToUtf16(found->second);
        }
    }
    // An option not given leaves its date untouched. An empty value removes the date where
    // `clearable` allows it; otherwise it goes to ReadDate like any other text.
    auto date = [&](const char* name, std::optional<double>& target, bool clearable) {
        auto found = options.find(name);
        if (found == options.end()) return;
        if (found->second.empty() && clearable) {
            target.reset();
        } else {
            target = ReadDate(found->second, std::string("--") + name);
        }
    };
    // An end moved with the start, or a date kept from before the store
    // kept to its range, named rather than left to the store's refusal
    // (and before the order of start and end, which it may upset).
    auto refuseOutsideStore = [&] {
        if (const auto outside = pimstore::FirstDateOutsideStore(record)) {
            throw UsageError("the item's " + outside->name + " would be " + IsoDate(outside->value) + ", " +
                             pimstore::OutsideStoreDates());
        }
    };
    if (record.kind == ItemKind::Appointment) {
        // Copied before the new start overwrites it, since the shift of the end is measured from
        // it: with start 100.0 and end 100.5, a new start of 103.0 puts the end at 103.5.
        const std::optional<double> oldStart = record.start;
        date("start", record.start, false);
        date("end", record.end, false);
        // A new start moves the end with it unless the end is given too.
        if (oldStart && record.start && *record.start != *oldStart && !options.count("end") && record.end) {
            *record.end += *record.start - *oldStart;
        }
        refuseOutsideStore();
        // Compares the merged record, so an --end given alone is held against the stored start.
        // Equal times pass.
        if (record.start && record.end && *record.end < *record.start) throw UsageError("--end is before --start");
        if (auto found = options.find("reminder"); found != options.end()) {
            // An empty value turns the reminder off and leaves the stored minutes alone; "0" keeps
            // it on with zero minutes.
            record.reminderSet = !found->second.empty();
            if (record.reminderSet) {
                record.reminderMinutes =
                    int32_t(ReadNumber(found->second, "--reminder", 0, pimstore::MostReminderMinutes));
            }
        }
        // The recurrence keeps its own copy of the start, which would otherwise stay at the old
        // date when the appointment moves.
        if (record.recurrence && record.start) record.recurrence->patternStart = *record.start;
        // Comes after the start and end are settled, because it works on the record's dates; the
        // two flags tell it whether the end, or either date, was given in this edit.
        if (auto found = options.find("all-day"); found != options.end()) {
            MakeAllDay(record, ReadAllDay(found->second), options.count("end") != 0,
                       options.count("start") != 0 || options.count("end") != 0);
        }
    } else if (record.kind == ItemKind::Task) {
        date("start", record.start, true);
        date("due", record.due, true);
        if (auto found = options.find("complete"); found != options.end()) {
            if (found->second != "yes" && found->second != "no") {
                throw UsageError("--complete must be yes or no, not \"" + found->second + "\"");
            }
            record.complete = found->second == "yes";
        }
    }
    // The first such check for tasks and contacts. An appointment is checked again because
    // MakeAllDay is handed the record after the earlier check.
    refuseOutsideStore();
    Check(store->Save(record), "saving the item");
    return 0;
}

}  // namespace ppc::pim
