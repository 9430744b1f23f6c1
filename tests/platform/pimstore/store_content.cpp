/*
 * Turns the rows of three tables into one string, so that two stores can be compared with a plain
 * string comparison. Each value ends in a bar, each row in a line break and each table in a line
 * of dashes, while ORDER BY keeps equal contents equal as text. If a query cannot be prepared, the
 * error text is returned in place of the rows read so far.
 */
#include "store_content.h"

#include <sqlite3.h>

#include <cstring>

namespace ppc::testing {

std::string StoreContent(sqlite3* connection, bool withUids) {
    std::string content;
    for (const char* sql : {"SELECT * FROM counters ORDER BY name", "SELECT * FROM items ORDER BY oid",
                            "SELECT * FROM exceptions ORDER BY series, original_day"}) {
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(connection, sql, -1, &statement, nullptr) != SQLITE_OK) {
            return std::string("cannot read: ") + sqlite3_errmsg(connection);
        }
        while (sqlite3_step(statement) == SQLITE_ROW) {
            for (int column = 0; column < sqlite3_column_count(statement); ++column) {
                const auto* text = sqlite3_column_text(statement, column);
                if (!withUids && std::strcmp(sqlite3_column_name(statement, column), "uid") == 0) {
                    content += "uid";
                } else {
                    content += text != nullptr ? reinterpret_cast<const char*>(text) : "NULL";
                }
                content += '|';
            }
            content += '\n';
        }
        sqlite3_finalize(statement);
        content += "--\n";
    }
    return content;
}

std::string IntegrityCheck(sqlite3* connection) {
    std::string result;
    // SQLite calls the lambda once for each result row; returning 0 lets it go on, so several
    // findings end up joined in one string.
    sqlite3_exec(
        connection, "PRAGMA integrity_check",
        [](void* out, int, char** values, char**) {
            *static_cast<std::string*>(out) += values[0] != nullptr ? values[0] : "NULL";
            return 0;
        },
        &result, nullptr);
    return result;
}

}  // namespace ppc::testing
