// The store's oid counter, held in memory for the length of one write
// transaction so that a transaction of many inserts reads and writes its
// row once.
#pragma once

#include <cstdint>
#include <optional>

#include <objbase.h>

#include "pimstore/sqlite_statement.h"

namespace ppc::pimstore {

// Inside a write transaction (between Begin and End) the counter's row is
// read at the first use and written back by Flush, before the commit; End
// drops what was held whether the transaction committed or not, so the next
// transaction reads the row again. A write transaction holds the store's
// write lock from its start, so no other connection can move the row while
// it is held. Outside a transaction every call reads or writes the row.
class OidCounter {
public:
    explicit OidCounter(sqlite3* connection) : connection_(connection) {}

    void Begin();
    void End();
    // The oid the next new item gets.
    HRESULT Next(int64_t& next);
    // Moves the counter to `next`.
    HRESULT Set(int64_t next);
    // Writes a counter moved in this transaction to its row.
    HRESULT Flush();

private:
    HRESULT ReadRow(int64_t& value);
    HRESULT WriteRow(int64_t value);

    sqlite3* connection_;
    // Prepared at the first use and kept: an import uses them once per
    // transaction, a program saving one item at a time once per save.
    Statement read_, write_;
    bool inTransaction_ = false;
    std::optional<int64_t> held_;
    bool moved_ = false;
};

}  // namespace ppc::pimstore
