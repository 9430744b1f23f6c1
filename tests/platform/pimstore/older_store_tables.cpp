#include "older_store_tables.h"

namespace ppc::testing {

// Written out rather than taken from the store's own schema: they are what
// those versions wrote, and stay so whatever the schema becomes.
std::string OlderStoreTables(int version) {
    std::string sql = "PRAGMA encoding = 'UTF-16le';\n";
    // Version 1 came with the WAL journal.
    if (version >= 1) sql += "PRAGMA journal_mode = WAL;\n";
    sql += R"sql(
CREATE TABLE counters(name TEXT PRIMARY KEY, value INTEGER NOT NULL) WITHOUT ROWID;
CREATE TABLE items(
  oid INTEGER PRIMARY KEY CHECK (oid BETWEEN 1 AND 4294967295),
  kind INTEGER NOT NULL CHECK (kind BETWEEN 1 AND 3),
  first_name TEXT, last_name TEXT, company TEXT, job_title TEXT, file_as TEXT,
  mobile TEXT, home TEXT, home2 TEXT, business TEXT,
  email1 TEXT, email2 TEXT, email3 TEXT, categories TEXT, subject TEXT, location TEXT,
  start REAL, end_ REAL, due REAL, complete INTEGER,
  recur_type INTEGER, recur_interval INTEGER, recur_mask INTEGER, recur_day INTEGER, recur_month INTEGER,
  recur_instance INTEGER, recur_start REAL, recur_end REAL, recur_count INTEGER)sql";
    // The column list is still open here, so each version can add to it before closing it. Version
    // 0 sets no user_version, which a new file reads as 0.
    if (version == 0) return sql + ");\nCREATE INDEX items_by_kind ON items(kind, oid);\n";
    sql += ",\n  uid TEXT, recur_deleted TEXT";
    if (version >= 2) sql += ", body TEXT, reminder_set INTEGER, reminder_minutes INTEGER";
    sql += R"sql();
CREATE INDEX items_by_kind ON items(kind, oid);
CREATE INDEX items_by_uid ON items(kind, uid) WHERE uid IS NOT NULL;
)sql";
    // Any version above 1 goes on past this return and is stamped 2.
    if (version == 1) return sql + "PRAGMA user_version = 1;\n";
    return sql + R"sql(CREATE TABLE exceptions(
  series INTEGER NOT NULL REFERENCES items(oid) ON DELETE CASCADE,
  original_day TEXT NOT NULL CHECK (length(original_day) = 10),
  start REAL NOT NULL, end_ REAL NOT NULL,
  subject TEXT, location TEXT, body TEXT, reminder_set INTEGER, reminder_minutes INTEGER,
  PRIMARY KEY (series, original_day)) WITHOUT ROWID;
PRAGMA user_version = 2;
)sql";
}

}  // namespace ppc::testing
