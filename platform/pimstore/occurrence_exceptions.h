// A series' changed occurrences (its exceptions) in their table: reading
// them with the series, writing and taking them out.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include <objbase.h>

#include "pimstore/item_record.h"
#include "pimstore/sqlite_statement.h"

struct sqlite3;

namespace ppc::pimstore {

// A statement that selects one series' changed occurrences in day order,
// for ReadExceptionsInto.
Statement ExceptionsStatement(sqlite3* connection);
// The changed occurrences of `series` into `exceptions`, in place of what it held.
HRESULT ReadExceptionsInto(Statement& statement, uint32_t series, std::vector<OccurrenceException>& exceptions);
// The changed occurrence of a series on the day it originally fell on, or
// nothing when that day's occurrence is as the pattern makes it.
HRESULT ReadException(sqlite3* connection, uint32_t series, int64_t day,
                      std::optional<OccurrenceException>& exception);
// Replaces the stored exceptions of the record's series with its own (none
// on a deleted day, each as Simplified keeps it), and leaves the record
// with those the store now holds.
HRESULT WriteExceptions(sqlite3* connection, ItemRecord& record);
HRESULT WriteException(sqlite3* connection, uint32_t series, const OccurrenceException& exception);
// Takes out the exception of the day, if there is one.
HRESULT RemoveException(sqlite3* connection, uint32_t series, int64_t day);

}  // namespace ppc::pimstore
