/*
 * Searches a store file by reading its rows straight from SQLite and matching them in memory.
 * PlainSearch upper-cases the query once, then runs one SELECT per folder, joins each row's texts
 * with Append and tests them with Contains. Both sides go through the same upper-case table, so
 * case does not matter.
 */
#include "plain_search.h"

#include <sqlite3.h>

#include <algorithm>

#include "kernel/case_mapping.h"

namespace {

// A joined text holds what the search's does: 255 units.
constexpr size_t LongestText = 255;

// One entry for each UTF-16 unit, filled on the first call, so that folding a character is a
// single lookup.
const char16_t* UpperTable() {
    static char16_t* table = [] {
        static char16_t units[0x10000];
        for (unsigned unit = 0; unit < 0x10000; ++unit) units[unit] = ppc::kernel::UpperCase(char16_t(unit));
        return units;
    }();
    return table;
}

// The space goes in even when the column is NULL, so the joined text starts with one and
// neighbouring fields stay apart. The byte count is asked for after the text, once it is in
// UTF-16.
void Append(std::u16string& text, sqlite3_stmt* statement, int column) {
    text.push_back(u' ');
    if (const void* units = sqlite3_column_text16(statement, column)) {
        text.append(static_cast<const char16_t*>(units), size_t(sqlite3_column_bytes16(statement, column)) / 2);
    }
}

// Changes text in place: cut to 255 units, then upper-cased. A match beyond the cut is not found,
// and an empty query matches every row.
bool Contains(std::u16string& text, std::u16string_view upperQuery) {
    const char16_t* upper = UpperTable();
    if (text.size() > LongestText) text.resize(LongestText);
    for (char16_t& unit : text) unit = upper[unit];
    return std::u16string_view(text).find(upperQuery) != std::u16string_view::npos;
}

}  // namespace

int64_t PlainSearch(const char* storeFile, std::u16string_view query, std::vector<PlainHit>* hits) {
    sqlite3* connection = nullptr;
    if (sqlite3_open_v2(storeFile, &connection, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        // SQLite usually hands back a connection even when opening fails, and it still has to be
        // closed.
        sqlite3_close(connection);
        return -1;
    }
    std::u16string upperQuery(query);
    for (char16_t& unit : upperQuery) unit = UpperTable()[unit];
    struct Folder {
        int kind;
        const char* sql;
    };
    static const Folder Folders[] = {
        {2, "SELECT oid, first_name, last_name, mobile, company, home, home2, email1, email2, email3 FROM items "
            "WHERE kind = 2 ORDER BY oid"},
        {1, "SELECT oid, subject FROM items WHERE kind = 1 ORDER BY oid"},
        {3, "SELECT oid, subject FROM items WHERE kind = 3 ORDER BY oid"},
    };
    int64_t found = 0;
    std::u16string compared, shown;
    for (const Folder& folder : Folders) {
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(connection, folder.sql, -1, &statement, nullptr) != SQLITE_OK) {
            sqlite3_close(connection);
            return -1;
        }
        const int columns = sqlite3_column_count(statement);
        while (sqlite3_step(statement) == SQLITE_ROW) {
            compared.clear();
            if (folder.kind == 2) {
                for (int column = 1; column < columns; ++column) Append(compared, statement, column);
                // "first last", as the list shows a contact.
                shown.clear();
                Append(shown, statement, 1);
                Append(shown, statement, 2);
                shown.erase(0, 1);
                if (shown.size() > LongestText) shown.resize(LongestText);
            } else {
                Append(compared, statement, 1);
                compared.erase(0, 1);
                if (compared.empty()) compared = u"No Subject";
                // Copied before Contains upper-cases the compared text, so the hit keeps its own
                // case.
                shown.assign(compared, 0, LongestText);
            }
            if (!Contains(compared, upperQuery)) continue;
            ++found;
            if (hits) hits->push_back({folder.kind, sqlite3_column_int64(statement, 0), shown});
        }
        sqlite3_finalize(statement);
    }
    sqlite3_close(connection);
    return found;
}
