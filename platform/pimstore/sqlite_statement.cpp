/*
 * Wraps one SQLite statement in a movable owner and translates SQLite's result codes into
 * HRESULTs. A statement that could not be prepared is left empty, so callers check Valid() before
 * they use it. Parameters are bound from index 1 and columns are read from index 0, as SQLite
 * counts them. The usual order is bind, Step, read the columns, then Reset before the statement is
 * used again; column values have to be read before the Reset.
 */
#include "pimstore/sqlite_statement.h"

#include <sqlite3.h>

#include <pimstore.h>

#include <utility>

namespace ppc::pimstore {

// The length is passed along, so the SQL need not end in a null character. The error is not kept
// here: the caller asks the connection for it.
Statement::Statement(sqlite3* connection, std::string_view sql) {
    if (sqlite3_prepare_v2(connection, sql.data(), int(sql.size()), &statement_, nullptr) != SQLITE_OK) {
        sqlite3_finalize(statement_);
        statement_ = nullptr;
    }
}

Statement::~Statement() { sqlite3_finalize(statement_); }

// The source is left empty, so that only one object finalizes the statement.
Statement::Statement(Statement&& other) noexcept : statement_(std::exchange(other.statement_, nullptr)) {}

Statement& Statement::operator=(Statement&& other) noexcept {
    if (this != &other) {
        sqlite3_finalize(statement_);
        statement_ = std::exchange(other.statement_, nullptr);
    }
    return *this;
}

// The SQLite type follows the type held in the variant, which matters in comparisons, since SQLite
// orders numbers before texts. Lengths are given in bytes, not characters.
void Statement::Bind(int index, const BoundValue& value) {
    if (const auto* number = std::get_if<int64_t>(&value)) {
        sqlite3_bind_int64(statement_, index, *number);
    } else if (const auto* real = std::get_if<double>(&value)) {
        sqlite3_bind_double(statement_, index, *real);
    } else {
        const auto& text = std::get<std::u16string>(value);
        sqlite3_bind_text16(statement_, index, text.data(), int(text.size() * sizeof(char16_t)), SQLITE_TRANSIENT);
    }
}

void Statement::BindText(int index, std::u16string_view text) {
    if (text.empty()) {
        sqlite3_bind_null(statement_, index);
    } else {
        sqlite3_bind_text16(statement_, index, text.data(), int(text.size() * sizeof(char16_t)), SQLITE_TRANSIENT);
    }
}

void Statement::BindTextInPlace(int index, std::u16string_view text) {
    if (text.empty()) {
        sqlite3_bind_null(statement_, index);
    } else {
        sqlite3_bind_text16(statement_, index, text.data(), int(text.size() * sizeof(char16_t)), SQLITE_STATIC);
    }
}

void Statement::BindOptionalText(int index, const std::optional<std::u16string>& text) {
    if (text) {
        // An empty text is a value of its own here: a field set to nothing.
        sqlite3_bind_text16(statement_, index, text->c_str(), int(text->size() * sizeof(char16_t)), SQLITE_TRANSIENT);
    } else {
        sqlite3_bind_null(statement_, index);
    }
}

void Statement::BindInteger(int index, int64_t value) { sqlite3_bind_int64(statement_, index, value); }

void Statement::BindOptionalReal(int index, const std::optional<double>& value) {
    if (value) {
        sqlite3_bind_double(statement_, index, *value);
    } else {
        sqlite3_bind_null(statement_, index);
    }
}

int Statement::Step() { return sqlite3_step(statement_); }

// sqlite3_reset alone keeps the old bindings. Clearing them means that a parameter left unbound in
// the next use is NULL and not the previous item's value, and it lets go of text bound in place.
void Statement::Reset() {
    sqlite3_reset(statement_);
    sqlite3_clear_bindings(statement_);
}

std::u16string Statement::Text(int column) const {
    // The text is fetched before its length, because fetching may convert it to UTF-16 and the
    // byte count has to be that of the converted text.
    const void* text = sqlite3_column_text16(statement_, column);
    if (text == nullptr) {
        return {};
    }
    const int bytes = sqlite3_column_bytes16(statement_, column);
    return std::u16string(static_cast<const char16_t*>(text), size_t(bytes) / sizeof(char16_t));
}

std::optional<double> Statement::OptionalReal(int column) const {
    if (IsNull(column)) {
        return std::nullopt;
    }
    return sqlite3_column_double(statement_, column);
}

int64_t Statement::Integer(int column) const { return sqlite3_column_int64(statement_, column); }

bool Statement::IsNull(int column) const { return sqlite3_column_type(statement_, column) == SQLITE_NULL; }

HRESULT ResultOfSqlite(int code) {
    // The low byte is the primary code; extended codes add detail above it. 517, a form of busy,
    // is 5 + 2 * 256, and masking gives 5, SQLITE_BUSY.
    switch (code & 0xFF) {
    case SQLITE_OK:
    case SQLITE_DONE:
    case SQLITE_ROW:
        return S_OK;
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return E_POOM_BUSY;
    case SQLITE_NOMEM:
        return E_OUTOFMEMORY;
    case SQLITE_READONLY:
        return E_POOM_READONLY;
    case SQLITE_FULL:
        return E_POOM_DISKFULL;
    default:
        return E_FAIL;
    }
}

HRESULT FailureOfSqlite(int code) {
    const HRESULT result = ResultOfSqlite(code);
    // Used where the caller already knows that something went wrong, so that a code such as
    // SQLITE_DONE is not passed on as success.
    return FAILED(result) ? result : E_FAIL;
}

}  // namespace ppc::pimstore
