// An item's row: the columns of the items table, binding a record to them
// and reading one back, and the rows beside it that hold a contact's kept
// properties and an appointment's times.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <objbase.h>

#include "pimstore/item_record.h"
#include "pimstore/item_texts.h"
#include "pimstore/sqlite_statement.h"

struct sqlite3;

namespace ppc::pimstore {

// Which of an item's columns a read holds: one bit per text field (1 <<
// TextField), and one for each group of the other columns.
using ColumnSet = uint32_t;
constexpr ColumnSet TextColumn(TextField field) { return ColumnSet(1) << int(field); }
inline constexpr ColumnSet TimeColumns = ColumnSet(1) << TextFieldCount;  // start, end, due, complete
inline constexpr ColumnSet ReminderColumns = TimeColumns << 1;
inline constexpr ColumnSet RecurrenceColumns = TimeColumns << 2;  // the pattern and its deleted days
inline constexpr ColumnSet EveryColumn = (TimeColumns << 3) - 1;
// The columns with those reading them needs: a pattern's start defaults to the item's.
constexpr ColumnSet ReadableColumns(ColumnSet columns) {
    return (columns & RecurrenceColumns) != 0 ? columns | TimeColumns : columns;
}

// The columns every item query selects, in the order ReadRow reads them.
const std::string& ItemColumns();
// Where a walk over one kind finds what it selects of each row: the oid in
// column 0, then each column it reads, in ItemColumns' order with nothing
// between them (SQLite computes every selected column at each step, so the
// columns the kind has no use for and those not asked for are left out).
struct WalkLayout {
    ItemKind kind = ItemKind::Contact;
    ColumnSet columns = 0;  // what it reads, those reading them needs included
    // The text fields it reads, each with its column, the first textCount.
    std::array<ItemTexts::FieldColumn, TextFieldCount> texts{};
    size_t textCount = 0;
    // The first column of each group of the other columns, or -1.
    int start = -1, recurrence = -1, deletedDays = -1, reminder = -1;
    // What the walk selects, for "SELECT ... FROM items".
    std::string sql;
};
WalkLayout WalkLayoutOf(ItemKind kind, ColumnSet columns = EveryColumn);
// What selects an item's kept properties, its zone and all-day flag, after
// ItemColumns' columns where an item is read whole: NULL for a table that a
// store opened for reading is older than.
std::string KeptColumns(bool keptPropertiesTable, bool appointmentTimesTable);
// The statements that add an item's row (its oid as parameter 1, then
// ItemColumns' order) and replace one (the same parameters; the UID is kept).
const std::string& InsertItemSql();
const std::string& UpdateItemSql();

// Binds everything but the oid, from parameter 2 on, in ItemColumns' order.
// The record's texts are bound where they stand: it must stay unchanged
// until the statement is reset.
void BindRecord(Statement& statement, const ItemRecord& record);
// Everything but the texts into `record` (which it resets), the texts into
// `texts`; of the columns after the texts only those in `columns`.
void ReadRow(const Statement& statement, ItemRecord& record, ItemTexts& texts, ColumnSet columns = EveryColumn);
// The same from a walk's row as `layout` places it: what it left out reads
// as ReadRow reads a column selected as NULL.
void ReadWalkedRow(const Statement& statement, const WalkLayout& layout, ItemRecord& record, ItemTexts& texts);
ItemRecord RecordOfRow(const Statement& statement);
// A contact's kept properties, an appointment's zone and all-day flag, from
// the columns after ItemColumns' ones when the statement selects them
// (KeptColumns); nothing otherwise, so that a record read by a walk saves
// without touching them.
void ReadKeptColumns(const Statement& statement, ItemRecord& record);

// A day as the store keeps it: "YYYY-MM-DD", readable with any SQLite shell.
std::string DayText(int64_t day);
std::optional<int64_t> DayOfText(std::u16string_view text);
// Deleted occurrences as their column keeps them: days separated by blanks.
std::u16string DeletedDaysText(const std::vector<int64_t>& days);

// A random (version 4) UUID, as other calendars and address books give
// their items: what an item made on the device is known by elsewhere.
std::u16string NewUid();

// Writes the rows beside an item's own: its kept properties and its
// appointment's times. Prepared at the first write and kept: a transaction
// of many saves prepares each once.
class SideRowWriter {
public:
    explicit SideRowWriter(sqlite3* connection) : connection_(connection) {}
    // Keeps a contact's kept properties when the record carries them
    // (`stored`: it was saved before); a new contact without them is left
    // with none.
    HRESULT WriteKeptProperties(ItemRecord& record, bool stored);
    // Keeps an appointment's zone and all-day flag the same way, each when
    // the record carries it.
    HRESULT WriteAppointmentTimes(ItemRecord& record, bool stored);

private:
    sqlite3* connection_;
    Statement keepProperties_, forgetKeptProperties_;
    Statement appointmentTimes_;
};

}  // namespace ppc::pimstore
