// A series' changed occurrences in the exceptions table, one row each.
#include "pimstore/occurrence_exceptions.h"

#include <sqlite3.h>

#include <algorithm>
#include <string>

#include "kernel/unicode_text.h"
#include "pimstore/item_rows.h"
#include "pimstore/occurrences.h"

namespace ppc::pimstore {
namespace {

// The order is shared: ExceptionOfRow reads these columns by index 0 to 7, and WriteException
// binds them as parameters 2 to 9, after the series. A change here has to be made in both.
constexpr const char* ExceptionColumns =
    "original_day, start, end_, subject, location, body, reminder_set, reminder_minutes";

// NULL means the occurrence has no value of its own and shows the series'; an empty text is a
// value of its own and hides the series'.
std::optional<std::u16string> OptionalText(const Statement& statement, int column) {
    if (statement.IsNull(column)) return std::nullopt;
    return statement.Text(column);
}

// The changed occurrence of the statement's row, selected as ExceptionColumns
// names them; nothing for a row whose day cannot be read.
std::optional<OccurrenceException> ExceptionOfRow(const Statement& statement) {
    const auto day = DayOfText(statement.Text(0));
    if (!day) return std::nullopt;
    OccurrenceException exception;
    exception.originalDay = *day;
    exception.start = statement.OptionalReal(1).value_or(0);
    // A row without an end gets its start as end, so it reads as an occurrence of no length.
    exception.end = statement.OptionalReal(2).value_or(exception.start);
    exception.subject = OptionalText(statement, 3);
    exception.location = OptionalText(statement, 4);
    exception.body = OptionalText(statement, 5);
    if (!statement.IsNull(6)) exception.reminderSet = statement.Integer(6) != 0;
    if (!statement.IsNull(7)) exception.reminderMinutes = int32_t(statement.Integer(7));
    return exception;
}

}  // namespace

// The series is left unbound: ReadExceptionsInto binds it on each call, so one prepared statement
// can serve many series.
Statement ExceptionsStatement(sqlite3* connection) {
    return Statement(connection, std::string("SELECT ") + ExceptionColumns +
                                     " FROM exceptions WHERE series = ?1 ORDER BY original_day");
}

HRESULT ReadExceptionsInto(Statement& statement, uint32_t series, std::vector<OccurrenceException>& exceptions) {
    exceptions.clear();
    if (!statement.Valid()) return E_FAIL;
    // SQLite refuses to bind to a statement that has been stepped and not reset, so the reset
    // comes before the binding.
    statement.Reset();
    statement.BindInteger(1, series);
    int result;
    while ((result = statement.Step()) == SQLITE_ROW) {
        // A row whose day cannot be read is skipped without failing the others.
        if (auto exception = ExceptionOfRow(statement)) exceptions.push_back(std::move(*exception));
    }
    // Ends the read at once instead of leaving the statement open until its next use; the outcome
    // is already in result. After an error, exceptions holds the rows read up to then.
    statement.Reset();
    return result == SQLITE_DONE ? S_OK : ResultOfSqlite(result);
}

// S_OK covers both a found row and none, so the caller has to look at exception as well as the
// result.
HRESULT ReadException(sqlite3* connection, uint32_t series, int64_t day, std::optional<OccurrenceException>& exception) {
    exception.reset();
    Statement statement(connection, std::string("SELECT ") + ExceptionColumns +
                                         " FROM exceptions WHERE series = ?1 AND original_day = ?2");
    if (!statement.Valid()) {
        return E_FAIL;
    }
    statement.BindInteger(1, series);
    statement.BindText(2, kernel::ToUtf16(DayText(day)));
    const int result = statement.Step();
    if (result == SQLITE_ROW) {
        exception = ExceptionOfRow(statement);
        return S_OK;
    }
    return result == SQLITE_DONE ? S_OK : ResultOfSqlite(result);
}

// Clears the series' rows first and then inserts what is left after simplifying, so exceptions
// dropped from the record vanish from the table too. It opens no transaction itself: undoing a
// failure midway is up to the caller.
HRESULT WriteExceptions(sqlite3* connection, ItemRecord& record) {
    Statement clear(connection, "DELETE FROM exceptions WHERE series = ?1");
    if (!clear.Valid()) {
        return E_FAIL;
    }
    clear.BindInteger(1, record.oid);
    if (const int result = clear.Step(); result != SQLITE_DONE) {
        return ResultOfSqlite(result);
    }
    // An item that no longer recurs ends here, with its former exceptions deleted.
    if (!record.recurrence) {
        return S_OK;
    }
    std::vector<OccurrenceException> written;
    for (const OccurrenceException& exception : record.recurrence->exceptions) {
        const auto& deleted = record.recurrence->deletedDays;
        // The binary search needs deletedDays in ascending order.
        if (std::binary_search(deleted.begin(), deleted.end(), exception.originalDay)) {
            continue;  // a deleted day has no occurrence to change
        }
        // Simplified works on a copy, so the record's own list stays unchanged while the loop runs
        // over it. An exception that turns out equal to the plain occurrence gets no row.
        if (auto kept = Simplified(record, exception)) {
            if (const HRESULT result = WriteException(connection, record.oid, *kept); FAILED(result)) {
                return result;
            }
            written.push_back(std::move(*kept));
        }
    }
    // The record says what the store now holds, in the order it reads it.
    std::sort(written.begin(), written.end(), [](const OccurrenceException& left, const OccurrenceException& right) {
        return left.originalDay < right.originalDay;
    });
    // Replaced only after the loop, which iterates over this same vector; on an early error return
    // the record keeps its original list.
    record.recurrence->exceptions = std::move(written);
    return S_OK;
}

// OR REPLACE lets a new exception take the place of a row with the same unique key instead of
// failing on it.
HRESULT WriteException(sqlite3* connection, uint32_t series, const OccurrenceException& exception) {
    Statement insert(connection, std::string("INSERT OR REPLACE INTO exceptions(series, ") + ExceptionColumns +
                                      ") VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9)");
    if (!insert.Valid()) {
        return E_FAIL;
    }
    insert.BindInteger(1, series);
    insert.BindText(2, kernel::ToUtf16(DayText(exception.originalDay)));
    insert.BindOptionalReal(3, exception.start);
    insert.BindOptionalReal(4, exception.end);
    insert.BindOptionalText(5, exception.subject);
    insert.BindOptionalText(6, exception.location);
    insert.BindOptionalText(7, exception.body);
    // A parameter left unbound is NULL in SQLite, which ExceptionOfRow reads back as unset, so the
    // series' reminder applies.
    if (exception.reminderSet) insert.BindInteger(8, *exception.reminderSet ? 1 : 0);
    if (exception.reminderMinutes) insert.BindInteger(9, *exception.reminderMinutes);
    const int result = insert.Step();
    return result == SQLITE_DONE ? S_OK : ResultOfSqlite(result);
}

HRESULT RemoveException(sqlite3* connection, uint32_t series, int64_t day) {
    Statement remove(connection, "DELETE FROM exceptions WHERE series = ?1 AND original_day = ?2");
    if (!remove.Valid()) {
        return E_FAIL;
    }
    remove.BindInteger(1, series);
    remove.BindText(2, kernel::ToUtf16(DayText(day)));
    // A DELETE that matches no row also ends in SQLITE_DONE, so a day without an exception gives
    // S_OK.
    const int result = remove.Step();
    return result == SQLITE_DONE ? S_OK : ResultOfSqlite(result);
}

}  // namespace ppc::pimstore
