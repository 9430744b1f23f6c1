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

// The most a connection's page cache holds, in kB. A read goes along the
// file once and gains nothing from more room; a write keeps SQLite's
// default, or a large transaction spills its pages to the log before it
// commits and has to read them back. InTransaction sets the writing size for
// the transaction and the reading size after it.
constexpr int ReadingCacheKilobytes = 128;
constexpr int WritingCacheKilobytes = 2000;
void SetCacheKilobytes(sqlite3* connection, int kilobytes);

}  // namespace ppc::pimstore
