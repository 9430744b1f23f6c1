// One write to the store as one transaction: all of it or none of it.
#pragma once

#include <functional>

#include <objbase.h>

struct sqlite3;

namespace ppc::pimstore {

// Runs `write` between BEGIN IMMEDIATE and COMMIT. A failure to begin,
// `write`'s failure, a failed commit or an exception out of `write` rolls
// everything back; the result is S_OK or that failure (SQLite's codes as
// ResultOfSqlite gives them).
HRESULT InTransaction(sqlite3* connection, const std::function<HRESULT()>& write);

}  // namespace ppc::pimstore
