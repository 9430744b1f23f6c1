// The oid counter's row, read once and written once per write transaction.
#include "pimstore/oid_counter.h"

#include <sqlite3.h>

namespace ppc::pimstore {

void OidCounter::Begin() {
    inTransaction_ = true;
    held_.reset();
    moved_ = false;
}

void OidCounter::End() {
    inTransaction_ = false;
    held_.reset();
    moved_ = false;
}

// Reading does not advance the counter: repeated calls give the same value until Set moves it.
HRESULT OidCounter::Next(int64_t& next) {
    if (held_) {
        next = *held_;
        return S_OK;
    }
    if (const HRESULT read = ReadRow(next); FAILED(read)) {
        return read;
    }
    // Kept only inside a transaction; outside one another connection may move the row between two
    // calls.
    if (inTransaction_) {
        held_ = next;
    }
    return S_OK;
}

HRESULT OidCounter::Set(int64_t next) {
    if (!inTransaction_) {
        return WriteRow(next);
    }
    // The row is untouched until Flush, and Next already answers with this value. A move not
    // flushed before End is lost.
    held_ = next;
    moved_ = true;
    return S_OK;
}

HRESULT OidCounter::Flush() {
    if (!moved_) {
        return S_OK;
    }
    // moved_ is set only together with held_, and Begin and End clear both, so held_ has a value
    // here. A failed write leaves moved_ set, and a second Flush tries again.
    if (const HRESULT written = WriteRow(*held_); FAILED(written)) {
        return written;
    }
    moved_ = false;
    return S_OK;
}

HRESULT OidCounter::ReadRow(int64_t& value) {
    if (!read_.Valid()) {
        read_ = Statement(connection_, "SELECT value FROM counters WHERE name = 'next_oid'");
        if (!read_.Valid()) {
            return FailureOfSqlite(sqlite3_errcode(connection_));
        }
    }
    const int result = read_.Step();
    if (result == SQLITE_ROW) {
        value = read_.Integer(0);
    }
    // Reset on every way out, so that the statement holds no read of the store.
    read_.Reset();
    return result == SQLITE_ROW ? S_OK : FailureOfSqlite(result);
}

HRESULT OidCounter::WriteRow(int64_t value) {
    if (!write_.Valid()) {
        // Prepared again at the next call if this fails, since the statement then stays invalid.
        write_ = Statement(connection_, "UPDATE counters SET value = ?1 WHERE name = 'next_oid'");
        if (!write_.Valid()) {
            return FailureOfSqlite(sqlite3_errcode(connection_));
        }
    }
    write_.BindInteger(1, value);
    const int result = write_.Step();
    write_.Reset();
    return result == SQLITE_DONE ? S_OK : FailureOfSqlite(result);
}

}  // namespace ppc::pimstore
