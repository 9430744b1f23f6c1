// The store's tables and their migrations from the versions before.
#include "pimstore/store_schema.h"

#include <sqlite3.h>

#include "pimstore/sqlite_statement.h"

namespace ppc::pimstore {
namespace {

// A changed occurrence of a series (an exception) is a row of its own, kept
// by the day the occurrence originally fell on ("YYYY-MM-DD"); a field it
// does not change is NULL there and has the series' value.
#define PPC_EXCEPTIONS_TABLE \
    "CREATE TABLE IF NOT EXISTS exceptions(\n" \
    "  series INTEGER NOT NULL REFERENCES items(oid) ON DELETE CASCADE,\n" \
    "  original_day TEXT NOT NULL CHECK (length(original_day) = 10),\n" \
    "  start REAL NOT NULL, end_ REAL NOT NULL,\n" \
    "  subject TEXT, location TEXT, body TEXT, reminder_set INTEGER, reminder_minutes INTEGER,\n" \
    "  PRIMARY KEY (series, original_day)) WITHOUT ROWID;\n"

// An item's properties the store has no field for (a contact's vCard
// lines, an event's or task's iCalendar ones), as the content lines they
// came in: a table of its own, read only where an item is read
// whole, so that walks never pay for them.
#define PPC_KEPT_PROPERTIES_TABLE \
    "CREATE TABLE IF NOT EXISTS kept_properties(\n" \
    "  item INTEGER PRIMARY KEY REFERENCES items(oid) ON DELETE CASCADE,\n" \
    "  lines TEXT NOT NULL);\n"

// How an appointment's times are read: the zone they came in (its
// VTIMEZONE; NULL for floating times) and whether it takes whole days (NULL:
// as its times say, from a midnight to a later one, as for appointments the
// programs made). A table of its own, as the kept properties, read only
// where an item is read whole.
#define PPC_APPOINTMENT_TIMES_TABLE \
    "CREATE TABLE IF NOT EXISTS appointment_times(\n" \
    "  item INTEGER PRIMARY KEY REFERENCES items(oid) ON DELETE CASCADE,\n" \
    "  zone TEXT, all_day INTEGER);\n"

constexpr const char* Schema = R"sql(
CREATE TABLE IF NOT EXISTS counters(name TEXT PRIMARY KEY, value INTEGER NOT NULL) WITHOUT ROWID;
INSERT OR IGNORE INTO counters(name, value) VALUES ('next_oid', 1);
CREATE TABLE IF NOT EXISTS items(
  oid INTEGER PRIMARY KEY CHECK (oid BETWEEN 1 AND 4294967295),
  kind INTEGER NOT NULL CHECK (kind BETWEEN 1 AND 3),
  first_name TEXT, last_name TEXT, company TEXT, job_title TEXT, file_as TEXT,
  mobile TEXT, home TEXT, home2 TEXT, business TEXT,
  email1 TEXT, email2 TEXT, email3 TEXT, categories TEXT, subject TEXT, location TEXT,
  start REAL, end_ REAL, due REAL, complete INTEGER,
  recur_type INTEGER, recur_interval INTEGER, recur_mask INTEGER, recur_day INTEGER, recur_month INTEGER,
  recur_instance INTEGER, recur_start REAL, recur_end REAL, recur_count INTEGER,
  uid TEXT, recur_deleted TEXT, body TEXT, reminder_set INTEGER, reminder_minutes INTEGER);
CREATE INDEX IF NOT EXISTS items_by_kind ON items(kind, oid);
CREATE INDEX IF NOT EXISTS items_by_uid ON items(kind, uid) WHERE uid IS NOT NULL;
)sql" PPC_EXCEPTIONS_TABLE PPC_KEPT_PROPERTIES_TABLE PPC_APPOINTMENT_TIMES_TABLE "PRAGMA user_version = 4;\n";

// Stores made before items had a UID and deleted occurrences (version 0)
// gain the two columns; their items keep everything they had and each gets
// a UID of its own, as new items do.
constexpr const char* MigrationToVersion1 = R"sql(
ALTER TABLE items ADD COLUMN uid TEXT;
ALTER TABLE items ADD COLUMN recur_deleted TEXT;
UPDATE items SET uid = lower(hex(randomblob(4))) || '-' || lower(hex(randomblob(2))) || '-4' ||
  substr(lower(hex(randomblob(2))), 2) || '-' || substr('89ab', 1 + abs(random() % 4), 1) ||
  substr(lower(hex(randomblob(2))), 2) || '-' || lower(hex(randomblob(6)));
CREATE INDEX IF NOT EXISTS items_by_uid ON items(kind, uid) WHERE uid IS NOT NULL;
PRAGMA user_version = 1;
)sql";
// Stores made before appointments had notes, reminders and changed
// occurrences (version 1) gain the columns, all empty, and the table of
// changed occurrences; nothing they hold is touched.
constexpr const char* MigrationToVersion2 = R"sql(
ALTER TABLE items ADD COLUMN body TEXT;
ALTER TABLE items ADD COLUMN reminder_set INTEGER;
ALTER TABLE items ADD COLUMN reminder_minutes INTEGER;
)sql" PPC_EXCEPTIONS_TABLE "PRAGMA user_version = 2;\n";
// Stores made before contacts kept the properties they have no field for
// (version 2) gain the table, empty.
constexpr const char* MigrationToVersion3 = PPC_KEPT_PROPERTIES_TABLE "PRAGMA user_version = 3;\n";
// Stores made before appointments kept their zone (version 3) gain the
// table, empty: their appointments are floating, as they were.
constexpr const char* MigrationToVersion4 = PPC_APPOINTMENT_TIMES_TABLE "PRAGMA user_version = 4;\n";
#undef PPC_EXCEPTIONS_TABLE
#undef PPC_KEPT_PROPERTIES_TABLE
#undef PPC_APPOINTMENT_TIMES_TABLE

static_assert(SchemaVersion == 4 && KeptPropertiesVersion == 3 && AppointmentTimesVersion == 4,
              "the schema and the migrations above say which version they make");

bool Execute(sqlite3* connection, const char* sql) {
    return sqlite3_exec(connection, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

}  // namespace

bool HasSchema(sqlite3* connection) {
    Statement statement(connection,
                        "SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name IN ('items', 'counters')");
    return statement.Valid() && statement.Step() == SQLITE_ROW && statement.Integer(0) == 2;
}

int StoredVersion(sqlite3* connection) {
    Statement statement(connection, "PRAGMA user_version");
    return statement.Valid() && statement.Step() == SQLITE_ROW ? int(statement.Integer(0)) : 0;
}

bool MakeOrMigrateSchema(sqlite3* connection) {
    if (!HasSchema(connection)) {
        return Execute(connection, Schema);
    }
    const int version = StoredVersion(connection);
    return (version >= 1 || Execute(connection, MigrationToVersion1)) &&
           (version >= 2 || Execute(connection, MigrationToVersion2)) &&
           (version >= 3 || Execute(connection, MigrationToVersion3)) &&
           (version >= 4 || Execute(connection, MigrationToVersion4));
}

}  // namespace ppc::pimstore
