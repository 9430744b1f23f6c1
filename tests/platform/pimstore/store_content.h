// What a store file holds, read with SQLite alone: every row of every table
// as text, and SQLite's own integrity check.
#pragma once

#include <string>

struct sqlite3;

namespace ppc::testing {

// Rows of the counters, items and changed occurrences in a stable order,
// one line each. Items' UIDs show as "uid" unless `withUids`: a UID made
// at random differs from run to run.
std::string StoreContent(sqlite3* connection, bool withUids = true);
// "ok" for a sound file, else what SQLite found.
std::string IntegrityCheck(sqlite3* connection);

}  // namespace ppc::testing
