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
    std::optional<TextField> text;  // a text field, or else one of the dates
    enum class Date { None, Start, End, Due } date = Date::None;
};

std::span<const FieldRow> FieldRowsOf(ItemKind kind);
const char16_t* KindTitle(ItemKind kind);  // "Contact", "Appointment", "Task"

std::optional<double>& DateOf(ItemRecord& record, FieldRow::Date date);
const std::optional<double>& DateOf(const ItemRecord& record, FieldRow::Date date);

// "YYYY-MM-DD HH:MM", or "YYYY-MM-DD" for a whole-day date, as the editor
// shows dates and reads them back.
std::u16string EditableDate(const std::optional<double>& date);
// Nothing for a malformed date; an empty text gives `none`.
std::optional<std::optional<double>> ParseEditableDate(std::u16string_view text);

// "Every 2 weeks on Mon, Wed until 12/31/2024" and the like.
std::u16string DescribeRecurrence(const Recurrence& pattern);

}  // namespace ppc::pimstore
