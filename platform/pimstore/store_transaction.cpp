// The store's writes as transactions that roll back on every way out that
// did not commit.
#include "pimstore/store_transaction.h"

#include <sqlite3.h>

#include <string>

#include "pimstore/sqlite_statement.h"

namespace ppc::pimstore {
namespace {

// Ties the transaction's end to scope: the constructor begins it and the destructor rolls back
// unless Commit succeeded, which covers early returns and exceptions alike.
class Transaction {
public:
    explicit Transaction(sqlite3* connection) : connection_(connection) {
        // IMMEDIATE takes the write lock here, so a competing writer shows up before any work is
        // done rather than at the first write.
        began_ = sqlite3_exec(connection_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
        if (began_ == SQLITE_OK) SetCacheKilobytes(connection_, WritingCacheKilobytes);
    }
    ~Transaction() {
        // With no transaction begun there is nothing to roll back, and the cache size was never
        // raised.
        if (began_ != SQLITE_OK) return;
        if (!committed_) sqlite3_exec(connection_, "ROLLBACK", nullptr, nullptr, nullptr);
        SetCacheKilobytes(connection_, ReadingCacheKilobytes);
    }
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    int Began() const { return began_; }
    int Commit() {
        const int result = sqlite3_exec(connection_, "COMMIT", nullptr, nullptr, nullptr);
        // A failed COMMIT can leave the transaction open, so the flag stays false and the
        // destructor rolls back.
        committed_ = result == SQLITE_OK;
        return result;
    }

private:
    sqlite3* connection_;
    int began_;
    bool committed_ = false;
};

}  // namespace

void SetCacheKilobytes(sqlite3* connection, int kilobytes) {
    // A negative size counts kB rather than pages.
    const std::string pragma = "PRAGMA cache_size = -" + std::to_string(kilobytes);
    sqlite3_exec(connection, pragma.c_str(), nullptr, nullptr, nullptr);
}

HRESULT InTransaction(sqlite3* connection, const std::function<HRESULT()>& write) {
    Transaction transaction(connection);
    if (transaction.Began() != SQLITE_OK) {
        return ResultOfSqlite(transaction.Began());
    }
    if (const HRESULT written = write(); FAILED(written)) {
        return written;
    }
    if (const int result = transaction.Commit(); result != SQLITE_OK) {
        return ResultOfSqlite(result);
    }
    // Any success code from `write`, S_FALSE included, becomes S_OK.
    return S_OK;
}

}  // namespace ppc::pimstore
