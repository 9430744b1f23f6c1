// What the viewer shows and the editor edits of each kind, and how dates
// are written in both.
#pragma once

#include <optional>
#include <span>
#include <string>

#include "pimstore/item_record.h"

namespace ppc::pimstore {

struct FieldRow {
    const char16_t* label;
    std::optional<TextField> text;  // a text field, or else one of the dates, or else the reminder
    enum class Date { None, Start, End, Due } date = Date::None;
    bool reminder = false;
};

// The rows of a kind; an occurrence of a series has no categories of its
// own, so its rows leave them out.
std::span<const FieldRow> FieldRowsOf(ItemKind kind, bool occurrence = false);
const char16_t* KindTitle(ItemKind kind);  // "Contact", "Appointment", "Task"

std::optional<double>& DateOf(ItemRecord& record, FieldRow::Date date);
const std::optional<double>& DateOf(const ItemRecord& record, FieldRow::Date date);

// "YYYY-MM-DD HH:MM", or "YYYY-MM-DD" for a whole-day date, as the editor
// shows dates and reads them back.
std::u16string EditableDate(const std::optional<double>& date);
// Nothing for a malformed date; an empty text gives `none`.
std::optional<std::optional<double>> ParseEditableDate(std::u16string_view text);

// "15 minutes before" for a reminder that is set, or nothing.
std::u16string ReminderText(const ItemRecord& record);
// The reminder as the editor shows it ("15 min", or nothing when it is
// off) and reads it back: nothing for a malformed text; an empty text
// turns the reminder off.
std::u16string EditableReminder(const ItemRecord& record);
struct EditedReminder {
    bool set = false;
    int32_t minutes = 0;  // when set
};
std::optional<EditedReminder> ParseEditableReminder(std::u16string_view text);

// "Every 2 weeks on Mon, Wed until 12/31/2024" and the like.
std::u16string DescribeRecurrence(const Recurrence& pattern);

}  // namespace ppc::pimstore
