// bulk_insert ROOT CONTACTS APPOINTMENTS TASKS: the pim tool's sample items
// (seed 1) added to a new store in ROOT with one prepared INSERT in one
// transaction: the plainest fast code that fills the store, and the
// yardstick for `pim sample`. The empty store (its tables) is made by the
// store itself, as a user's program would take it.
#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "pimstore/store.h"
#include "sample_data.h"

using ppc::pimstore::ItemRecord;

namespace {

// Opens the store once so that its file and tables exist, then fills the items table through a
// separate SQLite connection. The INSERT text is generated from these names, and main binds its
// values by a running number in the same order: kind, the sixteen texts from first_name to body,
// dates and flags, uid, then nine recurrence columns. A column added or moved here needs the same
// change in the binding code, as nothing else ties the two together.
constexpr const char* Columns[] = {"kind",  "first_name", "last_name", "company",    "job_title", "file_as",
                                   "mobile", "home",      "home2",     "business",   "email1",    "email2",
                                   "email3", "categories", "subject",  "location",   "body",      "start",
                                   "end_",  "due",        "complete",  "reminder_set", "reminder_minutes", "uid",
                                   "recur_type", "recur_interval", "recur_mask", "recur_day", "recur_month",
                                   "recur_instance", "recur_start", "recur_end", "recur_count"};

// SQLITE_STATIC makes SQLite keep the pointer instead of copying, so the text must stay unchanged
// until the row has been stepped. The length is in bytes, two per UTF-16 unit: "Zoë" is passed as
// 6. Empty text is stored as NULL.
void BindText(sqlite3_stmt* statement, int index, const std::u16string& text) {
    if (text.empty()) sqlite3_bind_null(statement, index);
    else sqlite3_bind_text16(statement, index, text.data(), int(text.size() * 2), SQLITE_STATIC);
}

// A missing value becomes NULL, which keeps it distinct from a real 0.0.
void BindReal(sqlite3_stmt* statement, int index, const std::optional<double>& value) {
    if (value) sqlite3_bind_double(statement, index, *value);
    else sqlite3_bind_null(statement, index);
}

// Writes 16 random bytes as 32 lower-case hex digits, high half first, so byte 0xA7 becomes "a7".
// Dashes after bytes 4, 6, 8 and 10 give groups of 8-4-4-4-12, 36 characters in all.
std::u16string Uid() {
    unsigned char bytes[16];
    sqlite3_randomness(sizeof bytes, bytes);
    static const char Digits[] = "0123456789abcdef";
    std::u16string text;
    for (int index = 0; index < 16; ++index) {
        text += char16_t(Digits[bytes[index] >> 4]);
        text += char16_t(Digits[bytes[index] & 15]);
        if (index == 3 || index == 5 || index == 7 || index == 9) text += u'-';
    }
    return text;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 5) {
        std::fprintf(stderr, "usage: bulk_insert ROOT CONTACTS APPOINTMENTS TASKS\n");
        return 2;
    }
    const std::string file = std::string(argv[1]) + "/pim.vol";
    // The opened store is scoped to this if statement, so it is gone before the plain connection
    // below is made.
    if (const auto opened = ppc::pimstore::Store::Open(file); !opened.store) {
        std::fprintf(stderr, "bulk_insert: %s\n", opened.error.c_str());
        return 1;
    }
    sqlite3* connection = nullptr;
    if (sqlite3_open(file.c_str(), &connection) != SQLITE_OK) return 1;
    std::string sql = "INSERT INTO items(", values;
    for (const char* column : Columns) {
        // An empty placeholder list marks the first column, so this test has to come before the
        // list grows on the next line.
        sql += std::string(values.empty() ? "" : ", ") + column;
        values += values.empty() ? "?" : ", ?";
    }
    sql += ") VALUES (" + values + ")";
    sqlite3_stmt* insert = nullptr;
    if (sqlite3_prepare_v2(connection, sql.c_str(), -1, &insert, nullptr) != SQLITE_OK) return 1;
    // Without an open transaction SQLite would commit after every INSERT. A row that fails returns
    // before COMMIT, so none of the rows are kept.
    sqlite3_exec(connection, "BEGIN", nullptr, nullptr, nullptr);
    ppc::pim::SampleCounts counts;
    counts.contacts = std::strtoull(argv[2], nullptr, 10);
    counts.appointments = std::strtoull(argv[3], nullptr, 10);
    counts.tasks = std::strtoull(argv[4], nullptr, 10);
    ppc::pim::SampleItems items(counts, 1);
    ItemRecord record;
    while (items.Next(record)) {
        // SQLite numbers parameters from 1.
        int index = 1;
        sqlite3_bind_int(insert, index++, int(record.kind));
        for (const std::u16string& text : record.texts) BindText(insert, index++, text);
        BindReal(insert, index++, record.start);
        BindReal(insert, index++, record.end);
        BindReal(insert, index++, record.due);
        sqlite3_bind_int(insert, index++, record.complete);
        sqlite3_bind_int(insert, index++, record.reminderSet);
        sqlite3_bind_int(insert, index++, record.reminderMinutes);
        // Held in a local because the binding only points at it; it has to outlive the step below.
        const std::u16string uid = Uid();
        BindText(insert, index++, uid);
        if (const auto& pattern = record.recurrence) {
            sqlite3_bind_int(insert, index++, int(pattern->type));
            sqlite3_bind_int(insert, index++, pattern->interval);
            sqlite3_bind_int(insert, index++, pattern->dayOfWeekMask);
            sqlite3_bind_int(insert, index++, pattern->dayOfMonth);
            sqlite3_bind_int(insert, index++, pattern->monthOfYear);
            sqlite3_bind_int(insert, index++, pattern->instance);
            sqlite3_bind_double(insert, index++, pattern->patternStart);
            BindReal(insert, index++, pattern->patternEnd);
            sqlite3_bind_int(insert, index++, pattern->occurrences);
        } else {
            // Bindings survive sqlite3_reset, so an item without a recurrence must clear all nine
            // columns or it would take over those of the item before it.
            for (int unused = 0; unused < 9; ++unused) sqlite3_bind_null(insert, index++);
        }
        if (sqlite3_step(insert) != SQLITE_DONE) {
            std::fprintf(stderr, "bulk_insert: %s\n", sqlite3_errmsg(connection));
            return 1;
        }
        sqlite3_reset(insert);
    }
    // The statement goes before the connection, as sqlite3_close refuses to close while one is
    // still open.
    sqlite3_finalize(insert);
    if (sqlite3_exec(connection, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK) return 1;
    sqlite3_close(connection);
    return 0;
}
