// A prepared SQLite statement that finalizes itself, and the binding and
// reading the store needs.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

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

}  // namespace ppc::pimstore
