// The items table's columns, binding a record to them and reading one back;
// the rows beside it for kept properties and appointment times.
#include "pimstore/item_rows.h"

#include <sqlite3.h>

#include <cstdio>

#include "com/automation_date.h"
#include "kernel/unicode_text.h"

namespace ppc::pimstore {
namespace {

// Column of each TextField, in the enumeration's order.
constexpr const char* TextColumns[TextFieldCount] = {
    "first_name", "last_name", "company", "job_title", "file_as",    "mobile",  "home",     "home2",
    "business",   "email1",    "email2",  "email3",    "categories", "subject", "location", "body",
};

// Result columns count from 0 and oid and kind take the first two. Bound parameters count from 1,
// so the parameter of a column is its index plus one.
constexpr int FirstTextColumn = 2;

// The text fields a kind has, as a range of TextField values: contacts from
// first name to categories, the others categories to body.
std::pair<int, int> TextFieldsOf(ItemKind kind) {
    // Both ends are inclusive: 0 to 12 for a contact, 12 to 15 for the others. Categories closes
    // one range and opens the other, so these values depend on the enumeration's order.
    if (kind == ItemKind::Contact) {
        return {int(TextField::FirstName), int(TextField::Categories)};
    }
    return {int(TextField::Categories), int(TextField::Body)};
}
// With 16 texts the positions come out as start 18 to 21, recurrence 22 to 30, UID 31, deleted
// days 32 and reminder 33 to 34, 35 columns in all. These must agree with the order in ColumnList:
// a column added there shifts each constant after it.
constexpr int StartColumn = FirstTextColumn + TextFieldCount;
constexpr int RecurrenceColumn = StartColumn + 4;
constexpr int UidColumn = RecurrenceColumn + 9;
constexpr int DeletedDaysColumn = UidColumn + 1;
constexpr int ReminderColumn = DeletedDaysColumn + 1;
constexpr int ColumnCount = ReminderColumn + 2;

// Reads back what DeletedDaysText writes. Each day takes ten characters and a blank, so the step
// is 11: a text of 21 characters gives days at 0 and 11. The fixed step means a malformed day is
// dropped without shifting those behind it, and a tail shorter than ten characters is ignored. The
// order of the text is kept, not sorted.
std::vector<int64_t> DeletedDaysOfText(std::u16string_view text) {
    std::vector<int64_t> days;
    for (size_t at = 0; at + 10 <= text.size(); at += 11) {
        if (const auto day = DayOfText(text.substr(at, 10))) days.push_back(*day);
    }
    return days;
}

std::string ColumnList() {
    std::string columns = "oid, kind";
    for (const char* column : TextColumns) {
        columns += ", ";
        columns += column;
    }
    // The groups stand in the order that the column constants count and ReadOtherColumns reads.
    // The separator must stay a comma and one blank, because UpdateItemSqlText splits the list on
    // exactly that.
    columns += ", start, end_, due, complete, recur_type, recur_interval, recur_mask, recur_day, recur_month, "
               "recur_instance, recur_start, recur_end, recur_count, uid, recur_deleted, reminder_set, reminder_minutes";
    return columns;
}

// A contact's kept properties, selected after ItemColumns' columns where an
// item is read whole.
constexpr const char* KeptPropertiesColumn = "(SELECT lines FROM kept_properties WHERE item = items.oid)";
// An appointment's zone and all-day flag, selected after the kept properties.
constexpr const char* AppointmentTimesColumns = "(SELECT zone FROM appointment_times WHERE item = items.oid), "
                                                "(SELECT all_day FROM appointment_times WHERE item = items.oid)";

std::string UpdateItemSqlText() {
    std::string sql = "UPDATE items SET kind = ?2";
    const std::string& columns = ItemColumns();
    // Every column after oid and kind, numbered as ItemColumns numbers them,
    // but the UID: an item keeps the one it was created with, so that a
    // record read by a walk (which leaves it out) saves without losing it.
    size_t at = columns.find(", ", columns.find("kind"));
    // Parameters 1 and 2 are the oid and the kind, so first_name, the first column after them, is
    // ?3.
    int parameter = 3;
    while (at != std::string::npos) {
        const size_t next = columns.find(", ", at + 2);
        const std::string column = columns.substr(at + 2, next == std::string::npos ? std::string::npos : next - at - 2);
        if (column != "uid") {
            sql += ", " + column + " = ?" + std::to_string(parameter);
        }
        // Advances for the skipped UID too, so that recur_deleted is still ?33, as BindRecord
        // binds it. The UID's ?32 goes unused in the statement but can still be bound, since
        // SQLite counts parameters up to the highest number used.
        ++parameter;
        at = next;
    }
    // The kind is part of the condition: a record whose kind differs from its row's matches
    // nothing, and the row stays as it was.
    return sql + " WHERE oid = ?1 AND kind = ?2";
}

std::string InsertItemSqlText() {
    std::string sql = "INSERT INTO items(" + ItemColumns() + ") VALUES (?1";
    // Runs from ?2 to ?35, one parameter for each column, so the list of values grows with
    // ColumnCount and must match ColumnList in length.
    for (int parameter = 2; parameter <= ColumnCount; ++parameter) {
        sql += ", ?" + std::to_string(parameter);
    }
    return sql + ")";
}

}  // namespace

// Built at the first call and kept for the life of the program, so callers may hold the reference.
const std::string& ItemColumns() {
    static const std::string columns = ColumnList();
    return columns;
}

// Builds the selection and the map to read it by in one pass, so the two cannot disagree. A task
// walk asked for just the subject gets "oid, subject" and one text entry, field 13 at column 1;
// with the times added, start is column 2 and complete column 5. Bits for text fields the kind
// does not have are ignored.
WalkLayout WalkLayoutOf(ItemKind kind, ColumnSet columns) {
    WalkLayout layout;
    layout.kind = kind;
    layout.columns = ReadableColumns(columns);
    layout.sql = "oid";
    int next = 1;
    // Appends a column and returns the index it will have in the row. Counting starts at 1 because
    // the oid is already in column 0.
    auto add = [&](const char* column) {
        layout.sql += ", ";
        layout.sql += column;
        return next++;
    };
    const auto [firstField, lastField] = TextFieldsOf(kind);
    for (int field = firstField; field <= lastField; ++field) {
        if ((layout.columns & TextColumn(TextField(field))) != 0) {
            layout.texts[layout.textCount++] = {int8_t(field), int8_t(add(TextColumns[field]))};
        }
    }
    if (kind == ItemKind::Contact) {
        return layout;  // a contact has none of the others
    }
    // The UID is left out: no walk needs it, and saving never rewrites it.
    if ((layout.columns & TimeColumns) != 0) {
        // The layout records just the first column of the group: ReadOtherColumns finds end, due
        // and complete at the next three, so these four must be added together and in this order.
        layout.start = add("start");
        add("end_"), add("due"), add("complete");
    }
    if ((layout.columns & RecurrenceColumns) != 0) {
        // The eight columns after the type are read by their distance from it, so their order here
        // must be that of ReadOtherColumns.
        layout.recurrence = add("recur_type");
        for (const char* column : {"recur_interval", "recur_mask", "recur_day", "recur_month", "recur_instance",
                                   "recur_start", "recur_end", "recur_count"}) {
            add(column);
        }
        // Has an index of its own because its distance from the pattern differs: here it follows
        // recur_count directly, while in ItemColumns the UID stands between them.
        layout.deletedDays = add("recur_deleted");
    }
    if ((layout.columns & ReminderColumns) != 0) {
        layout.reminder = add("reminder_set");
        add("reminder_minutes");
    }
    return layout;
}

// Gives three columns whichever tables exist, so ReadKeptColumns finds them at 35, 36 and 37 in
// either case.
std::string KeptColumns(bool keptPropertiesTable, bool appointmentTimesTable) {
    return std::string(keptPropertiesTable ? KeptPropertiesColumn : "NULL") + ", " +
           (appointmentTimesTable ? AppointmentTimesColumns : "NULL, NULL");
}

const std::string& InsertItemSql() {
    static const std::string sql = InsertItemSqlText();
    return sql;
}

const std::string& UpdateItemSql() {
    static const std::string sql = UpdateItemSqlText();
    return sql;
}

std::u16string NewUid() {
    unsigned char bytes[16];
    sqlite3_randomness(sizeof bytes, bytes);
    // The high half of byte 6 becomes 4, the version, and the low half stays random: 0xAB becomes
    // 0x4B.
    bytes[6] = (bytes[6] & 0x0F) | 0x40;
    // The top two bits of byte 8 become 10, the standard variant, so the fourth group begins with
    // 8, 9, a or b: 0xFF becomes 0xBF.
    bytes[8] = (bytes[8] & 0x3F) | 0x80;
    static constexpr char16_t Digits[] = u"0123456789abcdef";
    std::u16string text;
    text.reserve(36);
    for (int index = 0; index < 16; ++index) {
        text += Digits[bytes[index] >> 4];
        text += Digits[bytes[index] & 15];
        // Hyphens after bytes 4, 6, 8 and 10 give groups of 8, 4, 4, 4 and 12 digits, 36
        // characters with the hyphens.
        if (index == 3 || index == 5 || index == 7 || index == 9) text += u'-';
    }
    return text;
}

std::string DayText(int64_t day) {
    const com::CivilDate date = com::DateOfDayNumber(day);
    char text[16];
    // Zero padding gives a year of up to four digits exactly ten characters, the width
    // DeletedDaysOfText steps by; it also makes the texts sort in date order.
    std::snprintf(text, sizeof text, "%04d-%02d-%02d", date.year, date.month, date.day);
    return text;
}

// Looks at the first ten characters and ignores what follows, so a day with a time behind it gives
// the day. The characters at positions 4 and 7 are not examined.
std::optional<int64_t> DayOfText(std::u16string_view text) {
    if (text.size() < 10) return std::nullopt;
    bool digits = true;
    auto number = [&](size_t from, size_t count) {
        int value = 0;
        for (size_t index = from; index < from + count; ++index) {
            // Clears the shared flag and lets the loop run on; the number is then meaningless, but
            // the flag is tested before any of the three is used.
            if (text[index] < u'0' || text[index] > u'9') digits = false;
            value = value * 10 + (text[index] - u'0');
        }
        return value;
    };
    const int year = number(0, 4), month = number(5, 2), day = number(8, 2);
    if (!digits || !com::IsValidDate(year, month, day)) return std::nullopt;
    return com::DayNumber(year, month, day);
}

// Writes the days in the order given, such as "2024-01-05 2024-01-12". No days give an empty text,
// which reads back as no days.
std::u16string DeletedDaysText(const std::vector<int64_t>& days) {
    std::string text;
    for (const int64_t day : days) {
        text += (text.empty() ? "" : " ") + DayText(day);
    }
    return kernel::ToUtf16(text);
}

void BindRecord(Statement& statement, const ItemRecord& record) {
    statement.BindInteger(2, int(record.kind));
    // The record outlives the statement's step: its texts are not copied.
    for (int field = 0; field < TextFieldCount; ++field) {
        statement.BindTextInPlace(1 + FirstTextColumn + field, record.texts[size_t(field)]);
    }
    statement.BindTextInPlace(1 + UidColumn, record.uid);
    statement.BindOptionalReal(1 + StartColumn, record.start);
    statement.BindOptionalReal(1 + StartColumn + 1, record.end);
    statement.BindOptionalReal(1 + StartColumn + 2, record.due);
    statement.BindInteger(1 + StartColumn + 3, record.complete ? 1 : 0);
    // Parameter 23, the type; the other eight of the pattern follow it in ColumnList's order.
    const int first = 1 + RecurrenceColumn;
    if (const auto& pattern = record.recurrence) {
        statement.BindInteger(first, int(pattern->type));
        statement.BindInteger(first + 1, pattern->interval);
        statement.BindInteger(first + 2, pattern->dayOfWeekMask);
        statement.BindInteger(first + 3, pattern->dayOfMonth);
        statement.BindInteger(first + 4, pattern->monthOfYear);
        statement.BindInteger(first + 5, pattern->instance);
        statement.BindOptionalReal(first + 6, pattern->patternStart);
        statement.BindOptionalReal(first + 7, pattern->patternEnd);
        statement.BindInteger(first + 8, pattern->occurrences);
        // Bound with BindText, not in place as the record's own texts are: this string is a
        // temporary that is gone before the statement is stepped.
        statement.BindText(1 + DeletedDaysColumn, DeletedDaysText(pattern->deletedDays));
    }  // otherwise the recurrence parameters stay NULL
    if (record.kind != ItemKind::Contact) {
        statement.BindInteger(1 + ReminderColumn, record.reminderSet ? 1 : 0);
        statement.BindInteger(1 + ReminderColumn + 1, record.reminderMinutes);
    }
}

// Needs a statement that selects ItemColumns from column 0. The texts are read into a block of
// their own first and then moved into the record. The kept columns are not read here;
// ReadKeptColumns does that.
ItemRecord RecordOfRow(const Statement& statement) {
    ItemRecord record;
    ItemTexts texts;
    ReadRow(statement, record, texts);
    texts.MoveInto(record);
    return record;
}

namespace {

// Every field of ItemRecord reset, one by one: assigning a new record costs
// fifteen string moves a row.
void ResetRecord(ItemRecord& record) {
    // A walked item's texts stay in its row's block, so these are mostly
    // empty already: only those that hold something are cleared.
    for (std::u16string& text : record.texts) {
        if (!text.empty()) text.clear();
    }
    record.start.reset();
    record.end.reset();
    record.due.reset();
    record.complete = false;
    record.reminderSet = false;
    record.reminderMinutes = 0;
    record.recurrence.reset();
    record.uid.clear();
}

// The columns after the texts, each group from its first column (-1: left
// out, as it is for a contact).
void ReadOtherColumns(const Statement& statement, ItemRecord& record, int start, int reminder, int recurrence,
                      int deletedDays) {
    // The times come first because a pattern without a start of its own takes record.start below.
    // A group left out keeps the values ResetRecord gave it.
    if (start >= 0) {
        record.start = statement.OptionalReal(start);
        record.end = statement.OptionalReal(start + 1);
        record.due = statement.OptionalReal(start + 2);
        record.complete = statement.Integer(start + 3) != 0;
    }
    if (reminder >= 0) {
        record.reminderSet = statement.Integer(reminder) != 0;
        record.reminderMinutes = int32_t(statement.Integer(reminder + 1));
    }
    // A NULL type is what marks an item without a pattern. Zero cannot serve for that, as it is
    // the daily type.
    if (recurrence >= 0 && !statement.IsNull(recurrence)) {
        Recurrence pattern;
        pattern.type = RecurrenceType(statement.Integer(recurrence));
        pattern.interval = int32_t(statement.Integer(recurrence + 1));
        pattern.dayOfWeekMask = int32_t(statement.Integer(recurrence + 2));
        pattern.dayOfMonth = int32_t(statement.Integer(recurrence + 3));
        pattern.monthOfYear = int32_t(statement.Integer(recurrence + 4));
        pattern.instance = int32_t(statement.Integer(recurrence + 5));
        // Falls back from the pattern's own start to the item's, then to 0. This is why
        // ReadableColumns adds the times whenever the recurrence is asked for.
        pattern.patternStart = statement.OptionalReal(recurrence + 6).value_or(record.start.value_or(0));
        pattern.patternEnd = statement.OptionalReal(recurrence + 7);
        pattern.occurrences = int32_t(statement.Integer(recurrence + 8));
        if (deletedDays >= 0 && !statement.IsNull(deletedDays)) {
            pattern.deletedDays = DeletedDaysOfText(statement.Text(deletedDays));
        }
        record.recurrence = std::move(pattern);
    }
}

}  // namespace

void ReadRow(const Statement& statement, ItemRecord& record, ItemTexts& texts, ColumnSet columns) {
    columns = ReadableColumns(columns);
    ResetRecord(record);
    record.oid = uint32_t(statement.Integer(0));
    // A number that is no known kind reads as a contact, so the row is then read with a contact's
    // columns.
    record.kind = KindOfNumber(statement.Integer(1)).value_or(ItemKind::Contact);
    // Only the kind's own columns: a walk reads thousands of rows, and every
    // column read costs a call into SQLite.
    const auto [firstField, lastField] = TextFieldsOf(record.kind);
    texts.Read(statement.Handle(), FirstTextColumn, firstField, lastField);
    const int count = sqlite3_column_count(statement.Handle());
    // The count is checked first, so a statement that selects fewer columns leaves the UID empty
    // instead of reading past the row's end.
    if (count > UidColumn && !statement.IsNull(UidColumn)) {
        record.uid = statement.Text(UidColumn);
    }
    if (record.kind == ItemKind::Contact) {
        return;
    }
    ReadOtherColumns(statement, record, (columns & TimeColumns) != 0 ? StartColumn : -1,
                     (columns & ReminderColumns) != 0 ? ReminderColumn : -1,
                     (columns & RecurrenceColumns) != 0 ? RecurrenceColumn : -1, DeletedDaysColumn);
}

void ReadWalkedRow(const Statement& statement, const WalkLayout& layout, ItemRecord& record, ItemTexts& texts) {
    ResetRecord(record);
    record.oid = uint32_t(statement.Integer(0));
    // The row does not select its kind, so the walk's query must itself be limited to the layout's
    // kind. The UID stays empty here, which is harmless to a later save because the update leaves
    // that column out.
    record.kind = layout.kind;
    texts.Read(statement.Handle(), std::span(layout.texts.data(), layout.textCount));
    ReadOtherColumns(statement, record, layout.start, layout.reminder, layout.recurrence, layout.deletedDays);
}

void ReadKeptColumns(const Statement& statement, ItemRecord& record) {
    // ResetRecord does not touch these three, so they are cleared before the early return;
    // otherwise a record reused for another row would carry the previous item's values into a
    // save.
    record.keptProperties.reset();
    record.timeZone.reset();
    record.allDay.reset();
    // All three columns must be there, 38 in total; a statement with fewer was not built with
    // KeptColumns.
    if (sqlite3_column_count(statement.Handle()) <= ColumnCount + 2) {
        return;
    }
    // NULL becomes an empty text, not nothing: empty means read and found to have none, nothing
    // means not read. The writers below depend on the difference, one clearing what is stored and
    // the other leaving it.
    record.keptProperties = statement.IsNull(ColumnCount) ? std::u16string() : statement.Text(ColumnCount);
    if (record.kind == ItemKind::Appointment) {
        record.timeZone = statement.IsNull(ColumnCount + 1) ? std::u16string() : statement.Text(ColumnCount + 1);
        if (!statement.IsNull(ColumnCount + 2)) record.allDay = statement.Integer(ColumnCount + 2) != 0;
    }
}

HRESULT SideRowWriter::WriteKeptProperties(ItemRecord& record, bool stored) {
    if (!record.keptProperties && !stored) {
        record.keptProperties.emplace();  // a new contact without them has none
    }
    // Nothing to do when the properties were not read, or when a new item has none and so has no
    // row to remove. An empty text on a stored item goes on, to delete the row it may have.
    if (!record.keptProperties || (record.keptProperties->empty() && !stored)) {
        return S_OK;
    }
    const bool none = record.keptProperties->empty();
    // A reference to the member, so the statement prepared below stays for the next save. Deleting
    // a row that does not exist also ends in SQLITE_DONE and counts as success.
    Statement& statement = none ? forgetKeptProperties_ : keepProperties_;
    if (!statement.Valid()) {
        statement = Statement(connection_, none ? "DELETE FROM kept_properties WHERE item = ?1"
                                                : "INSERT OR REPLACE INTO kept_properties(item, lines) "
                                                  "VALUES (?1, ?2)");
        if (!statement.Valid()) {
            return E_FAIL;
        }
    }
    statement.BindInteger(1, record.oid);
    if (!none) {
        statement.BindText(2, *record.keptProperties);
    }
    const int result = statement.Step();
    // Reset before the result is examined, so that the statement can be bound again after a
    // failure as well.
    statement.Reset();
    return result == SQLITE_DONE ? S_OK : ResultOfSqlite(result);
}

HRESULT SideRowWriter::WriteAppointmentTimes(ItemRecord& record, bool stored) {
    if (record.kind != ItemKind::Appointment) {
        return S_OK;
    }
    if (!record.timeZone && !stored) {
        record.timeZone.emplace();  // a new appointment without one is floating
    }
    // False both for a floating appointment and for a zone that was not read; parameter 4 below
    // tells the two apart.
    const bool zoned = record.timeZone && !record.timeZone->empty();
    // Reading an appointment without a row gives the same empty zone and unset flag, so a new one
    // needs no row for them. A stored one goes on, since its row may hold older values to replace.
    if (!stored && !zoned && !record.allDay) {
        return S_OK;  // what no row says
    }
    if (!appointmentTimes_.Valid()) {
        // Each of the two is written only when the record carries it.
        appointmentTimes_ = Statement(connection_,
                                      "INSERT INTO appointment_times(item, zone, all_day) VALUES (?1, ?2, ?3) "
                                      "ON CONFLICT(item) DO UPDATE SET zone = CASE WHEN ?4 THEN excluded.zone ELSE zone END, "
                                      "all_day = CASE WHEN ?5 THEN excluded.all_day ELSE all_day END");
        if (!appointmentTimes_.Valid()) {
            return E_FAIL;
        }
    }
    Statement& statement = appointmentTimes_;
    statement.BindInteger(1, record.oid);
    statement.BindText(2, zoned ? std::u16string_view(*record.timeZone) : std::u16string_view());  // empty: NULL
    statement.BindOptionalReal(3, record.allDay ? std::optional<double>(*record.allDay ? 1 : 0) : std::nullopt);
    // Parameters 4 and 5 say which values the record carries. An empty zone with ?4 = 1 sets the
    // stored zone to NULL, while a zone that was not read gives ?4 = 0 and keeps it. They matter
    // when the row exists; a fresh insert takes parameters 2 and 3 as they are.
    statement.BindInteger(4, record.timeZone ? 1 : 0);
    statement.BindInteger(5, record.allDay ? 1 : 0);
    const int result = statement.Step();
    statement.Reset();
    return result == SQLITE_DONE ? S_OK : ResultOfSqlite(result);
}

}  // namespace ppc::pimstore
