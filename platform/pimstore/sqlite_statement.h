// A prepared SQLite statement that finalizes itself, the binding and
// reading the store needs, and what SQLite's result codes mean to callers.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <objbase.h>

#include "pimstore/restriction.h"

// SQLite stays inside the store: its header is not part of this one.
struct sqlite3;
struct sqlite3_stmt;

namespace ppc::pimstore {

class Statement {
public:
    Statement() = default;
    Statement(sqlite3* connection, std::string_view sql);
    ~Statement();
    Statement(Statement&& other) noexcept;
    Statement& operator=(Statement&& other) noexcept;
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    bool Valid() const { return statement_ != nullptr; }
    sqlite3_stmt* Handle() const { return statement_; }

    void Bind(int index, const BoundValue& value);
    void BindText(int index, std::u16string_view text);  // empty text binds NULL
    // The same without a copy: `text` must stay where it is until the
    // statement is reset (which lets go of it).
    void BindTextInPlace(int index, std::u16string_view text);
    void BindOptionalText(int index, const std::optional<std::u16string>& text);  // nothing binds NULL
    void BindInteger(int index, int64_t value);
    void BindOptionalReal(int index, const std::optional<double>& value);
    // SQLITE_ROW, SQLITE_DONE or an error code.
    int Step();
    void Reset();

    std::u16string Text(int column) const;
    int64_t Integer(int column) const;
    bool IsNull(int column) const;
    std::optional<double> OptionalReal(int column) const;

private:
    sqlite3_stmt* statement_ = nullptr;
};

// S_OK for SQLITE_OK, SQLITE_ROW and SQLITE_DONE; the store's failure for a
// busy, full or read-only store or no memory; E_FAIL for the rest.
HRESULT ResultOfSqlite(int code);
// The same for a call that failed: E_FAIL where the code says nothing failed.
HRESULT FailureOfSqlite(int code);

}  // namespace ppc::pimstore
