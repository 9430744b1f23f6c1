/*
 * Turns item records into text for the terminal: one line for a listing, or a line of
 * tab-separated name and value per field for the full view. Text values pass through a helper that
 * removes tabs and line breaks, and dates through one fixed format, so that a value cannot break
 * the line structure. A recurring item adds its pattern, its deleted days and a line per changed
 * occurrence.
 */
#include "item_text.h"

#include <cstdio>

#include "com/automation_date.h"
#include "kernel/unicode_text.h"
#include "pimstore/item_fields.h"

namespace ppc::pim {

using pimstore::ItemKind;
using pimstore::TextField;

namespace {

// The order must match the numbering of the record's texts, because ShowText uses one index for
// both. A new text field needs its name at the same place; a missing one would be a null pointer
// there.
constexpr const char* FieldNames[pimstore::TextFieldCount] = {
    "FirstName",     "LastName",      "CompanyName",   "JobTitle",   "FileAs",  "MobileTelephoneNumber",
    "HomeTelephoneNumber", "Home2TelephoneNumber", "BusinessTelephoneNumber", "Email1Address", "Email2Address",
    "Email3Address", "Categories", "Subject", "Location", "Body",
};

// Tabs and line breaks would break the one-line, tab-separated output.
std::string OneLine(const std::u16string& text) {
    std::string line = kernel::ToUtf8(text);
    // Replacing single bytes is fine in UTF-8, where these codes do not occur inside a longer
    // character. A CR LF pair becomes two blanks.
    for (char& character : line) {
        if (character == '\t' || character == '\n' || character == '\r') character = ' ';
    }
    return line;
}

}  // namespace

std::string IsoDate(double date) {
    const auto civil = com::CivilTimeOfDate(date);
    // A date with no calendar form is shown as "?" so that the rest of the item still prints.
    if (!civil) return "?";
    char text[24];
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d", civil->year, civil->month, civil->day, civil->hour,
                  civil->minute);
    return text;
}

namespace {

std::string MinutesBefore(int32_t minutes) {
    return std::to_string(minutes) + (minutes == 1 ? " minute before" : " minutes before");
}

// One line per changed occurrence: its original day, then name <tab> value
// for its start, end and each field it changed.
std::string ExceptionLine(const pimstore::OccurrenceException& exception) {
    // The first ten characters are the day: "2024-03-05T00:00" gives "2024-03-05". A "?" is
    // shorter and comes through whole.
    std::string line = "Exception\t" + IsoDate(double(exception.originalDay)).substr(0, 10) + "\tStart\t" +
                       IsoDate(exception.start) + "\tEnd\t" + IsoDate(exception.end);
    auto text = [&](const char* name, const std::optional<std::u16string>& value) {
        // A changed text that is empty is still written, with nothing after its tab; an unchanged
        // one is left out.
        if (value) line += std::string("\t") + name + "\t" + OneLine(*value);
    };
    text("Subject", exception.subject);
    text("Location", exception.location);
    text("Body", exception.body);
    // The order matters: a reminder turned off is told as none even when minutes are held, and
    // "on" is left for one set without minutes of its own.
    if (exception.reminderSet == false) {
        line += "\tReminder\tnone";
    } else if (exception.reminderMinutes) {
        line += "\tReminder\t" + MinutesBefore(*exception.reminderMinutes);
    } else if (exception.reminderSet) {
        line += "\tReminder\ton";
    }
    return line + "\n";
}

}  // namespace

std::string ListText(const pimstore::ItemRecord& record) {
    if (record.kind == ItemKind::Contact) {
        return OneLine(record.Text(TextField::FirstName) + u" " + record.Text(TextField::LastName));
    }
    return OneLine(record.Text(TextField::Subject));
}

std::string ShowText(const pimstore::ItemRecord& record) {
    std::string text = "Oid\t" + std::to_string(record.oid) + "\nKind\t" + std::string(pimstore::KindName(record.kind)) + "\n";
    for (int field = 0; field < pimstore::TextFieldCount; ++field) {
        if (!record.texts[size_t(field)].empty()) {
            text += std::string(FieldNames[field]) + "\t" + OneLine(record.texts[size_t(field)]) + "\n";
        }
    }
    const bool task = record.kind == ItemKind::Task;
    if (record.start) text += std::string(task ? "StartDate\t" : "Start\t") + IsoDate(*record.start) + "\n";
    if (record.end) text += "End\t" + IsoDate(*record.end) + "\n";
    if (record.due) text += "DueDate\t" + IsoDate(*record.due) + "\n";
    // A task has this line in either state, unlike the fields above, which appear only when they
    // hold something.
    if (task) text += std::string("Complete\t") + (record.complete ? "yes" : "no") + "\n";
    if (record.kind == ItemKind::Appointment && record.reminderSet) {
        text += "Reminder\t" + MinutesBefore(record.reminderMinutes) + "\n";
    }
    if (record.recurrence) {
        text += "Recurrence\t" + kernel::ToUtf8(pimstore::DescribeRecurrence(*record.recurrence)) + "\n";
        std::string deleted;
        // Deleted days share one line, parted by blanks, as in "2024-03-05 2024-03-12".
        for (const int64_t day : record.recurrence->deletedDays) {
            deleted += (deleted.empty() ? "" : " ") + IsoDate(double(day)).substr(0, 10);
        }
        if (!deleted.empty()) text += "DeletedOccurrences\t" + deleted + "\n";
        for (const pimstore::OccurrenceException& exception : record.recurrence->exceptions) {
            text += ExceptionLine(exception);
        }
    }
    if (!record.uid.empty()) text += "Uid\t" + OneLine(record.uid) + "\n";
    return text;
}

}  // namespace ppc::pim
