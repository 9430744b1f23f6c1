// The store's tables as SQLite keeps them, and the migrations that bring a
// store made by an older version up to date.
#pragma once

struct sqlite3;

namespace ppc::pimstore {

// The version of the tables a new store gets (SQLite's user_version).
inline constexpr int SchemaVersion = 4;
// A store of this version or later opened for reading is read as it is: it
// lacks only what it has never held.
inline constexpr int OldestReadableVersion = 2;
// The versions that added a table read only where an item is read whole.
inline constexpr int KeptPropertiesVersion = 3;
inline constexpr int AppointmentTimesVersion = 4;

// Whether the file holds the store's tables.
bool HasSchema(sqlite3* connection);
// The version of its tables (0 when it has none).
int StoredVersion(sqlite3* connection);
// Makes the tables in a file that has none, or migrates those of an older
// version; the caller holds the transaction. False on failure, with the
// reason in sqlite3_errmsg.
bool MakeOrMigrateSchema(sqlite3* connection);

}  // namespace ppc::pimstore
