#include "pimstore/store.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <pimstore.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <unordered_set>
#include <vector>

#include "com/automation_date.h"
#include "kernel/device_path.h"
#include "kernel/unicode_text.h"
#include "pimstore/folder_vfs.h"
#include "pimstore/occurrences.h"
#include "pimstore/recurrence.h"
#include "pimstore/store_dates.h"

namespace ppc::pimstore {
namespace {

// Column of each TextField, in the enumeration's order.
constexpr const char* TextColumns[TextFieldCount] = {
    "first_name", "last_name", "company", "job_title", "file_as",    "mobile",  "home",     "home2",
    "business",   "email1",    "email2",  "email3",    "categories", "subject", "location", "body",
};

// A changed occurrence of a series (an exception) is a row of its own, kept
// by the day the occurrence originally fell on ("YYYY-MM-DD"); a field it
// does not change is NULL there and has the series' value.
#define PPC_EXCEPTIONS_TABLE \
    "CREATE TABLE IF NOT EXISTS exceptions(\n" \
    "  series INTEGER NOT NULL REFERENCES items(oid) ON DELETE CASCADE,\n" \
    "  original_day TEXT NOT NULL CHECK (length(original_day) = 10),\n" \
    "  start REAL NOT NULL, end_ REAL NOT NULL,\n" \
    "  subject TEXT, location TEXT, body TEXT, reminder_set INTEGER, reminder_minutes INTEGER,\n" \
    "  PRIMARY KEY (series, original_day)) WITHOUT ROWID;\n"

// An item's properties the store has no field for (a contact's vCard
// lines, an event's or task's iCalendar ones), as the content lines they
// came in: a table of its own, read only where an item is read
// whole, so that walks never pay for them.
#define PPC_KEPT_PROPERTIES_TABLE \
    "CREATE TABLE IF NOT EXISTS kept_properties(\n" \
    "  item INTEGER PRIMARY KEY REFERENCES items(oid) ON DELETE CASCADE,\n" \
    "  lines TEXT NOT NULL);\n"

// How an appointment's times are read: the zone they came in (its
// VTIMEZONE; NULL for floating times) and whether it takes whole days (NULL:
// as its times say, from a midnight to a later one, as for appointments the
// programs made). A table of its own, as the kept properties, read only
// where an item is read whole.
#define PPC_APPOINTMENT_TIMES_TABLE \
    "CREATE TABLE IF NOT EXISTS appointment_times(\n" \
    "  item INTEGER PRIMARY KEY REFERENCES items(oid) ON DELETE CASCADE,\n" \
    "  zone TEXT, all_day INTEGER);\n"

constexpr const char* Schema = R"sql(
CREATE TABLE IF NOT EXISTS counters(name TEXT PRIMARY KEY, value INTEGER NOT NULL) WITHOUT ROWID;
INSERT OR IGNORE INTO counters(name, value) VALUES ('next_oid', 1);
CREATE TABLE IF NOT EXISTS items(
  oid INTEGER PRIMARY KEY CHECK (oid BETWEEN 1 AND 4294967295),
  kind INTEGER NOT NULL CHECK (kind BETWEEN 1 AND 3),
  first_name TEXT, last_name TEXT, company TEXT, job_title TEXT, file_as TEXT,
  mobile TEXT, home TEXT, home2 TEXT, business TEXT,
  email1 TEXT, email2 TEXT, email3 TEXT, categories TEXT, subject TEXT, location TEXT,
  start REAL, end_ REAL, due REAL, complete INTEGER,
  recur_type INTEGER, recur_interval INTEGER, recur_mask INTEGER, recur_day INTEGER, recur_month INTEGER,
  recur_instance INTEGER, recur_start REAL, recur_end REAL, recur_count INTEGER,
  uid TEXT, recur_deleted TEXT, body TEXT, reminder_set INTEGER, reminder_minutes INTEGER);
CREATE INDEX IF NOT EXISTS items_by_kind ON items(kind, oid);
CREATE INDEX IF NOT EXISTS items_by_uid ON items(kind, uid) WHERE uid IS NOT NULL;
)sql" PPC_EXCEPTIONS_TABLE PPC_KEPT_PROPERTIES_TABLE PPC_APPOINTMENT_TIMES_TABLE "PRAGMA user_version = 4;\n";

// Stores made before items had a UID and deleted occurrences (version 0)
// gain the two columns; their items keep everything they had and each gets
// a UID of its own, as new items do.
constexpr const char* MigrationToVersion1 = R"sql(
ALTER TABLE items ADD COLUMN uid TEXT;
ALTER TABLE items ADD COLUMN recur_deleted TEXT;
UPDATE items SET uid = lower(hex(randomblob(4))) || '-' || lower(hex(randomblob(2))) || '-4' ||
  substr(lower(hex(randomblob(2))), 2) || '-' || substr('89ab', 1 + abs(random() % 4), 1) ||
  substr(lower(hex(randomblob(2))), 2) || '-' || lower(hex(randomblob(6)));
CREATE INDEX IF NOT EXISTS items_by_uid ON items(kind, uid) WHERE uid IS NOT NULL;
PRAGMA user_version = 1;
)sql";
// Stores made before appointments had notes, reminders and changed
// occurrences (version 1) gain the columns, all empty, and the table of
// changed occurrences; nothing they hold is touched.
constexpr const char* MigrationToVersion2 = R"sql(
ALTER TABLE items ADD COLUMN body TEXT;
ALTER TABLE items ADD COLUMN reminder_set INTEGER;
ALTER TABLE items ADD COLUMN reminder_minutes INTEGER;
)sql" PPC_EXCEPTIONS_TABLE "PRAGMA user_version = 2;\n";
// Stores made before contacts kept the properties they have no field for
// (version 2) gain the table, empty.
constexpr const char* MigrationToVersion3 = PPC_KEPT_PROPERTIES_TABLE "PRAGMA user_version = 3;\n";
// Stores made before appointments kept their zone (version 3) gain the
// table, empty: their appointments are floating, as they were.
constexpr const char* MigrationToVersion4 = PPC_APPOINTMENT_TIMES_TABLE "PRAGMA user_version = 4;\n";
#undef PPC_EXCEPTIONS_TABLE
#undef PPC_KEPT_PROPERTIES_TABLE
constexpr int SchemaVersion = 4;
// A store of this version or later opened for reading is read as it is: it
// lacks only what it has never held.
constexpr int OldestReadableVersion = 2;

constexpr int FirstTextColumn = 2;

// A random (version 4) UUID, as other calendars and address books give
// their items: what an item made on the device is known by elsewhere.
std::u16string NewUid() {
    unsigned char bytes[16];
    sqlite3_randomness(sizeof bytes, bytes);
    bytes[6] = (bytes[6] & 0x0F) | 0x40;
    bytes[8] = (bytes[8] & 0x3F) | 0x80;
    static constexpr char16_t Digits[] = u"0123456789abcdef";
    std::u16string text;
    text.reserve(36);
    for (int index = 0; index < 16; ++index) {
        text += Digits[bytes[index] >> 4];
        text += Digits[bytes[index] & 15];
        if (index == 3 || index == 5 || index == 7 || index == 9) text += u'-';
    }
    return text;
}

// The text fields a kind has, as a range of TextField values: contacts from
// first name to categories, the others categories to body.
std::pair<int, int> TextFieldsOf(ItemKind kind) {
    if (kind == ItemKind::Contact) {
        return {int(TextField::FirstName), int(TextField::Categories)};
    }
    return {int(TextField::Categories), int(TextField::Body)};
}
constexpr int StartColumn = FirstTextColumn + TextFieldCount;
constexpr int RecurrenceColumn = StartColumn + 4;
constexpr int UidColumn = RecurrenceColumn + 9;
constexpr int DeletedDaysColumn = UidColumn + 1;
constexpr int ReminderColumn = DeletedDaysColumn + 1;
constexpr int ColumnCount = ReminderColumn + 2;

// A day as the store keeps it: "YYYY-MM-DD", readable with any SQLite shell.
std::string DayText(int64_t day) {
    const com::CivilDate date = com::DateOfDayNumber(day);
    char text[16];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d", date.year, date.month, date.day);
    return text;
}

std::optional<int64_t> DayOfText(std::u16string_view text) {
    if (text.size() < 10) return std::nullopt;
    bool digits = true;
    auto number = [&](size_t from, size_t count) {
        int value = 0;
        for (size_t index = from; index < from + count; ++index) {
            if (text[index] < u'0' || text[index] > u'9') digits = false;
            value = value * 10 + (text[index] - u'0');
        }
        return value;
    };
    const int year = number(0, 4), month = number(5, 2), day = number(8, 2);
    if (!digits || !com::IsValidDate(year, month, day)) return std::nullopt;
    return com::DayNumber(year, month, day);
}

// Deleted occurrences as the column keeps them: days separated by blanks.
std::u16string DeletedDaysText(const std::vector<int64_t>& days) {
    std::string text;
    for (const int64_t day : days) {
        text += (text.empty() ? "" : " ") + DayText(day);
    }
    return kernel::ToUtf16(text);
}

std::vector<int64_t> DeletedDaysOfText(std::u16string_view text) {
    std::vector<int64_t> days;
    for (size_t at = 0; at + 10 <= text.size(); at += 11) {
        if (const auto day = DayOfText(text.substr(at, 10))) days.push_back(*day);
    }
    return days;
}

constexpr const char* ExceptionColumns =
    "original_day, start, end_, subject, location, body, reminder_set, reminder_minutes";

std::optional<std::u16string> OptionalText(const Statement& statement, int column) {
    if (statement.IsNull(column)) return std::nullopt;
    return statement.Text(column);
}

// The changed occurrence of the statement's row, selected as ExceptionColumns
// names them; nothing for a row whose day cannot be read.
std::optional<OccurrenceException> ExceptionOfRow(const Statement& statement) {
    const auto day = DayOfText(statement.Text(0));
    if (!day) return std::nullopt;
    OccurrenceException exception;
    exception.originalDay = *day;
    exception.start = statement.OptionalReal(1).value_or(0);
    exception.end = statement.OptionalReal(2).value_or(exception.start);
    exception.subject = OptionalText(statement, 3);
    exception.location = OptionalText(statement, 4);
    exception.body = OptionalText(statement, 5);
    if (!statement.IsNull(6)) exception.reminderSet = statement.Integer(6) != 0;
    if (!statement.IsNull(7)) exception.reminderMinutes = int32_t(statement.Integer(7));
    return exception;
}

// A statement that selects one series' changed occurrences in day order.
Statement ExceptionsStatement(sqlite3* connection) {
    return Statement(connection, std::string("SELECT ") + ExceptionColumns +
                                     " FROM exceptions WHERE series = ?1 ORDER BY original_day");
}

HRESULT ReadExceptionsInto(Statement& statement, uint32_t series, std::vector<OccurrenceException>& exceptions) {
    exceptions.clear();
    if (!statement.Valid()) return E_FAIL;
    statement.Reset();
    statement.BindInteger(1, series);
    int result;
    while ((result = statement.Step()) == SQLITE_ROW) {
        if (auto exception = ExceptionOfRow(statement)) exceptions.push_back(std::move(*exception));
    }
    statement.Reset();
    return result == SQLITE_DONE ? S_OK : ResultOfSqlite(result);
}

// Binds everything but the oid, from parameter 2 on, in ItemColumns' order.
void BindRecord(Statement& statement, const ItemRecord& record) {
    statement.BindInteger(2, int(record.kind));
    for (int field = 0; field < TextFieldCount; ++field) {
        statement.BindText(1 + FirstTextColumn + field, record.texts[size_t(field)]);
    }
    statement.BindText(1 + UidColumn, record.uid);
    statement.BindOptionalReal(1 + StartColumn, record.start);
    statement.BindOptionalReal(1 + StartColumn + 1, record.end);
    statement.BindOptionalReal(1 + StartColumn + 2, record.due);
    statement.BindInteger(1 + StartColumn + 3, record.complete ? 1 : 0);
    const int first = 1 + RecurrenceColumn;
    if (const auto& pattern = record.recurrence) {
        statement.BindInteger(first, int(pattern->type));
        statement.BindInteger(first + 1, pattern->interval);
        statement.BindInteger(first + 2, pattern->dayOfWeekMask);
        statement.BindInteger(first + 3, pattern->dayOfMonth);
        statement.BindInteger(first + 4, pattern->monthOfYear);
        statement.BindInteger(first + 5, pattern->instance);
        statement.BindOptionalReal(first + 6, pattern->patternStart);
        statement.BindOptionalReal(first + 7, pattern->patternEnd);
        statement.BindInteger(first + 8, pattern->occurrences);
        statement.BindText(1 + DeletedDaysColumn, DeletedDaysText(pattern->deletedDays));
    }  // otherwise the recurrence parameters stay NULL
    if (record.kind != ItemKind::Contact) {
        statement.BindInteger(1 + ReminderColumn, record.reminderSet ? 1 : 0);
        statement.BindInteger(1 + ReminderColumn + 1, record.reminderMinutes);
    }
}

// Rolls back on every way out that did not commit.
class Transaction {
public:
    explicit Transaction(sqlite3* connection) : connection_(connection) {
        result_ = sqlite3_exec(connection_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    }
    ~Transaction() {
        if (result_ == SQLITE_OK && !committed_) {
            sqlite3_exec(connection_, "ROLLBACK", nullptr, nullptr, nullptr);
        }
    }
    int Began() const { return result_; }
    int Commit() {
        const int result = sqlite3_exec(connection_, "COMMIT", nullptr, nullptr, nullptr);
        committed_ = result == SQLITE_OK;
        return result;
    }

private:
    sqlite3* connection_;
    int result_;
    bool committed_ = false;
};

std::string ColumnList() {
    std::string columns = "oid, kind";
    for (const char* column : TextColumns) {
        columns += ", ";
        columns += column;
    }
    columns += ", start, end_, due, complete, recur_type, recur_interval, recur_mask, recur_day, recur_month, "
               "recur_instance, recur_start, recur_end, recur_count, uid, recur_deleted, reminder_set, reminder_minutes";
    return columns;
}

const std::string& Columns() {
    static const std::string columns = ColumnList();
    return columns;
}

// What a walk over one kind selects: SQLite computes every selected column at
// each step, so the columns a kind has no use for are left out (contacts stop
// after their last text) or selected as NULL so that the others keep their
// place in ItemColumns' order.
std::string WalkColumnList(ItemKind kind) {
    const auto [firstField, lastField] = TextFieldsOf(kind);
    // The kind as a constant: every row of the walk has it.
    std::string columns = "oid, " + std::to_string(int(kind));
    for (int field = 0; field < TextFieldCount; ++field) {
        if (kind == ItemKind::Contact && field > lastField) {
            return columns;
        }
        columns += ", ";
        columns += field >= firstField && field <= lastField ? TextColumns[field] : "NULL";
    }
    // The UID is left out: no walk needs it, and saving never rewrites it.
    return columns + ", start, end_, due, complete, recur_type, recur_interval, recur_mask, recur_day, recur_month, "
                     "recur_instance, recur_start, recur_end, recur_count, NULL, recur_deleted, reminder_set, "
                     "reminder_minutes";
}

const std::string& WalkColumns(ItemKind kind) {
    static const std::string columns[] = {WalkColumnList(ItemKind::Appointment), WalkColumnList(ItemKind::Contact),
                                          WalkColumnList(ItemKind::Task)};
    return columns[int(kind) - 1];
}

// A contact's kept properties, selected after ItemColumns' columns where an
// item is read whole.
constexpr const char* KeptPropertiesColumn = "(SELECT lines FROM kept_properties WHERE item = items.oid)";
// An appointment's zone and all-day flag, selected after the kept properties.
constexpr const char* AppointmentTimesColumns = "(SELECT zone FROM appointment_times WHERE item = items.oid), "
                                                "(SELECT all_day FROM appointment_times WHERE item = items.oid)";

// A contact's kept properties (empty when it has none) from the column
// after ItemColumns' ones when the statement selects it; nothing otherwise,
// so that a record read by a walk saves without touching them.
void ReadKeptProperties(const Statement& statement, ItemRecord& record) {
    record.keptProperties.reset();
    record.timeZone.reset();
    record.allDay.reset();
    if (sqlite3_column_count(statement.Handle()) <= ColumnCount + 2) {
        return;
    }
    record.keptProperties = statement.IsNull(ColumnCount) ? std::u16string() : statement.Text(ColumnCount);
    if (record.kind == ItemKind::Appointment) {
        record.timeZone = statement.IsNull(ColumnCount + 1) ? std::u16string() : statement.Text(ColumnCount + 1);
        if (!statement.IsNull(ColumnCount + 2)) record.allDay = statement.Integer(ColumnCount + 2) != 0;
    }
}

}  // namespace

const char* const ItemColumns = Columns().c_str();

HRESULT ResultOfSqlite(int code) {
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

ItemRecord RecordOfRow(const Statement& statement) {
    ItemRecord record;
    ItemTexts texts;
    ReadRow(statement, record, texts);
    texts.MoveInto(record);
    return record;
}

void ReadRow(const Statement& statement, ItemRecord& record, ItemTexts& texts) {
    // Field by field (every field of ItemRecord): assigning a new record
    // costs fifteen string moves a row.
    for (std::u16string& text : record.texts) {
        text.clear();
    }
    record.start.reset();
    record.end.reset();
    record.due.reset();
    record.complete = false;
    record.reminderSet = false;
    record.reminderMinutes = 0;
    record.recurrence.reset();
    record.uid.clear();
    record.oid = uint32_t(statement.Integer(0));
    record.kind = KindOfNumber(statement.Integer(1)).value_or(ItemKind::Contact);
    // Only the kind's own columns: a walk reads thousands of rows, and every
    // column read costs a call into SQLite.
    const auto [firstField, lastField] = TextFieldsOf(record.kind);
    texts.Read(statement.Handle(), FirstTextColumn, firstField, lastField);
    const int columns = sqlite3_column_count(statement.Handle());
    if (columns > UidColumn && !statement.IsNull(UidColumn)) {
        record.uid = statement.Text(UidColumn);
    }
    if (record.kind == ItemKind::Contact) {
        return;
    }
    record.start = statement.OptionalReal(StartColumn);
    record.end = statement.OptionalReal(StartColumn + 1);
    record.due = statement.OptionalReal(StartColumn + 2);
    record.complete = statement.Integer(StartColumn + 3) != 0;
    record.reminderSet = statement.Integer(ReminderColumn) != 0;
    record.reminderMinutes = int32_t(statement.Integer(ReminderColumn + 1));
    if (!statement.IsNull(RecurrenceColumn)) {
        Recurrence pattern;
        pattern.type = RecurrenceType(statement.Integer(RecurrenceColumn));
        pattern.interval = int32_t(statement.Integer(RecurrenceColumn + 1));
        pattern.dayOfWeekMask = int32_t(statement.Integer(RecurrenceColumn + 2));
        pattern.dayOfMonth = int32_t(statement.Integer(RecurrenceColumn + 3));
        pattern.monthOfYear = int32_t(statement.Integer(RecurrenceColumn + 4));
        pattern.instance = int32_t(statement.Integer(RecurrenceColumn + 5));
        pattern.patternStart = statement.OptionalReal(RecurrenceColumn + 6).value_or(record.start.value_or(0));
        pattern.patternEnd = statement.OptionalReal(RecurrenceColumn + 7);
        pattern.occurrences = int32_t(statement.Integer(RecurrenceColumn + 8));
        if (!statement.IsNull(DeletedDaysColumn)) {
            pattern.deletedDays = DeletedDaysOfText(statement.Text(DeletedDaysColumn));
        }
        record.recurrence = std::move(pattern);
    }
}

HRESULT ItemWalk::Next(ItemRecord& record) {
    ItemTexts texts;
    const HRESULT result = Next(record, texts);
    if (result == S_OK) {
        texts.MoveInto(record);
    }
    return result;
}

HRESULT ItemWalk::Next(ItemRecord& record, ItemTexts& texts) {
    if (finished_) {
        return S_FALSE;
    }
    const int result = statement_.Step();
    if (result == SQLITE_ROW) {
        ReadRow(statement_, record, texts);
        ReadKeptProperties(statement_, record);
        if (exceptions_.Valid() && record.recurrence) {
            return ReadExceptionsInto(exceptions_, record.oid, record.recurrence->exceptions);
        }
        return S_OK;
    }
    // Ending the statement ends its read of the database, so that the walk
    // holds back no checkpoint once it is done.
    finished_ = true;
    statement_.Reset();
    return result == SQLITE_DONE ? S_FALSE : ResultOfSqlite(result);
}

namespace {

// The folder's descriptor, kept open for the rest of the process: a
// connection names its files through it ("/proc/self/fd/N/pim.vol", its
// "-wal" and "-shm" too), and a connection outlives its Store while one of
// its statements is still open. One per folder, however often it is opened.
int KeptFolder(const kernel::Descriptor& folder) {
    static std::mutex mutex;
    // Never destroyed: connections may still use them while the process exits.
    static std::vector<kernel::Descriptor>& kept = *new std::vector<kernel::Descriptor>;
    struct stat wanted {};
    if (::fstat(folder.get(), &wanted) != 0) return -1;
    std::lock_guard lock(mutex);
    for (const kernel::Descriptor& descriptor : kept) {
        struct stat status {};
        if (::fstat(descriptor.get(), &status) == 0 && status.st_dev == wanted.st_dev && status.st_ino == wanted.st_ino) {
            return descriptor.get();
        }
    }
    kept.emplace_back(::fcntl(folder.get(), F_DUPFD_CLOEXEC, 0));
    return kept.back().get();
}

bool Exists(const std::string& name) { return ::faccessat(AT_FDCWD, name.c_str(), F_OK, AT_EACCESS) == 0; }

// The host says this name may not be written by this process (its mode, or
// a file system mounted read-only).
bool MayNotWrite(const std::string& name) {
    return ::faccessat(AT_FDCWD, name.c_str(), W_OK, AT_EACCESS) != 0 && (errno == EACCES || errno == EROFS || errno == EPERM);
}

std::string FolderOf(const std::string& name) {
    const size_t slash = name.rfind('/');
    return slash == 0 || slash == std::string::npos ? std::string("/") : name.substr(0, slash);
}

// The name as a URI's path: what a URI would read otherwise ('%', '?', '#') escaped.
std::string UriPath(const std::string& name) {
    std::string path;
    for (const char character : name) {
        if (character == '%' || character == '?' || character == '#') {
            char escaped[4];
            std::snprintf(escaped, sizeof escaped, "%%%02X", unsigned(static_cast<unsigned char>(character)));
            path += escaped;
        } else {
            path += character;
        }
    }
    return path;
}

std::string OpenFailure(const std::string& shown, sqlite3* connection, int code) {
    return "cannot open the store " + shown + ": " + (connection != nullptr ? sqlite3_errmsg(connection) : sqlite3_errstr(code));
}

}  // namespace

std::shared_ptr<Store> Store::Open(const std::filesystem::path& file, std::string* error, OpenMode mode) {
    return OpenNamed(std::filesystem::absolute(file).string(), file.string(), nullptr, error, mode);
}

DeviceStore Store::OpenDevice(OpenMode mode) {
    DeviceStore device;
    const kernel::DeviceEntry entry = kernel::ResolveDevicePath(StoreDevicePath);
    device.shown = entry.shown;
    if (!entry.Resolved()) {
        device.error = "the store \"" + kernel::ToUtf8(StoreDevicePath) + "\" " + kernel::ResolveFailureText(entry.error);
        return device;
    }
    struct stat status {};
    if (!entry.Status(status)) {
        if (errno == ENOENT && mode == OpenMode::ExistingOnly) {
            device.missing = true;
            return device;
        }
    } else if (S_ISLNK(status.st_mode)) {
        device.error = "the store " + device.shown.string() + " is a symbolic link, which is never followed";
        return device;
    }
    const int folder = KeptFolder(entry.folder);
    if (folder < 0) {
        device.error = "cannot open the store " + device.shown.string() + ": " + std::strerror(errno);
        return device;
    }
    const std::string name = "/proc/self/fd/" + std::to_string(folder) + "/" + entry.name;
    device.store = OpenNamed(name, device.shown.string(), FolderVfsName(), &device.error, mode);
    return device;
}

std::shared_ptr<Store> Store::OpenNamed(const std::string& name, const std::string& shown, const char* vfs,
                                        std::string* error, OpenMode mode) {
    sqlite3* connection = nullptr;
    const int create = mode == OpenMode::CreateWhenMissing ? SQLITE_OPEN_CREATE : 0;
    // The host file system opens every file without following a link at its
    // name; SQLITE_OPEN_NOFOLLOW refuses a link anywhere in the name of one
    // given by its path.
    const int opened = sqlite3_open_v2(name.c_str(), &connection,
                                       SQLITE_OPEN_READWRITE | create | SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_NOFOLLOW,
                                       vfs);
    std::string failure;
    if (opened == SQLITE_OK) {
        std::shared_ptr<Store> store(new Store(connection));
        if (store->Prepare(&failure)) {
            // The host gave only reading: the file is read-only, its folder not.
            store->readOnly_ = sqlite3_db_readonly(connection, "main") == 1;
            return store;
        }
    } else {
        failure = OpenFailure(shown, connection, opened);
        sqlite3_close_v2(connection);
    }
    if (Exists(name) && (MayNotWrite(name) || MayNotWrite(FolderOf(name)))) {
        return OpenForReading(name, shown, vfs, error);
    }
    if (!Exists(name) && create != 0 && MayNotWrite(FolderOf(name))) {
        failure = "cannot make the store " + shown + ": its folder is read-only";
    }
    if (error != nullptr) *error = failure;
    return nullptr;
}

// A store that may not be written is read. With its "-wal" and "-shm" there,
// SQLite reads the changes they hold, and copies its index of them when it
// may not write it. Without a "-wal", the file holds every change, and no
// other program can make one without writing in the folder: it is read as
// unchanging ("immutable"), as SQLite reads a store on read-only media.
std::shared_ptr<Store> Store::OpenForReading(const std::string& name, const std::string& shown, const char* vfs,
                                             std::string* error) {
    constexpr int kFlags = SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_NOFOLLOW;
    sqlite3* connection = nullptr;
    int opened = sqlite3_open_v2(name.c_str(), &connection, kFlags, vfs);
    std::shared_ptr<Store> store;
    if (opened == SQLITE_OK) {
        store.reset(new Store(connection));
        store->readOnly_ = true;
        if (store->PrepareForReading(shown, nullptr)) return store;
        store.reset();
    } else {
        sqlite3_close_v2(connection);
    }
    if (Exists(name + "-wal")) {
        if (error != nullptr) {
            *error = "cannot read the read-only store " + shown + ": its changes in " + shown +
                     "-wal cannot be read without writing " + shown + "-shm";
        }
        return nullptr;
    }
    connection = nullptr;
    const std::string uri = "file:" + UriPath(name) + "?immutable=1";
    opened = sqlite3_open_v2(uri.c_str(), &connection, kFlags | SQLITE_OPEN_URI, vfs);
    if (opened != SQLITE_OK) {
        if (error != nullptr) *error = OpenFailure(shown, connection, opened);
        sqlite3_close_v2(connection);
        return nullptr;
    }
    store.reset(new Store(connection));
    store->readOnly_ = true;
    if (!store->PrepareForReading(shown, error)) return nullptr;
    return store;
}

bool Store::PrepareForReading(const std::string& shown, std::string* error) {
    sqlite3_busy_timeout(connection_, BusyTimeoutMilliseconds);
    sqlite3_extended_result_codes(connection_, 1);
    const bool schema = HasSchema();
    keptPropertiesTable_ = Version() >= 3;
    appointmentTimesTable_ = Version() >= 4;
    if (!schema || Version() < OldestReadableVersion) {
        if (error != nullptr) {
            const int code = sqlite3_errcode(connection_);
            if (code != SQLITE_OK && code != SQLITE_DONE && code != SQLITE_ROW) {
                *error = "cannot read the read-only store " + shown + ": " + sqlite3_errmsg(connection_);
            } else if (!schema) {
                *error = "the store " + shown + " is read-only and holds no PIM store";
            } else {
                *error = "the store " + shown + " is read-only and was made by an older version: it cannot be "
                                                "brought up to date";
            }
        }
        return false;
    }
    return Execute("PRAGMA foreign_keys = ON");
}

bool Store::Execute(const char* sql) { return sqlite3_exec(connection_, sql, nullptr, nullptr, nullptr) == SQLITE_OK; }

bool Store::Prepare(std::string* error) {
    sqlite3_busy_timeout(connection_, BusyTimeoutMilliseconds);
    sqlite3_extended_result_codes(connection_, 1);
    // UTF-16 text, as the object model hands it out, for a new file; WAL so
    // that readers never wait for a writer; FULL so that a committed save
    // survives a power loss too, not only a killed process.
    const bool ready = Execute("PRAGMA encoding = 'UTF-16le'") && Execute("PRAGMA journal_mode = WAL") &&
                       Execute("PRAGMA synchronous = FULL") && Execute("PRAGMA foreign_keys = ON");
    bool created = false;
    if (ready && HasSchema() && Version() >= SchemaVersion) {
        return true;  // the usual case: no write, so opening costs no sync
    }
    if (ready) {
        // Checked again inside the transaction: another program may have
        // created or migrated the file meanwhile.
        Transaction transaction(connection_);
        created = transaction.Began() == SQLITE_OK && (!HasSchema() ? Execute(Schema) : Migrate()) &&
                  transaction.Commit() == SQLITE_OK;
    }
    if (!created && error != nullptr) {
        *error = std::string("cannot prepare the store: ") + sqlite3_errmsg(connection_);
    }
    return created;
}

bool Store::Migrate() {
    const int version = Version();
    return (version >= 1 || Execute(MigrationToVersion1)) && (version >= 2 || Execute(MigrationToVersion2)) &&
           (version >= 3 || Execute(MigrationToVersion3)) && (version >= 4 || Execute(MigrationToVersion4));
}

bool Store::HasSchema() {
    Statement statement(connection_, "SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name IN ('items', 'counters')");
    return statement.Valid() && statement.Step() == SQLITE_ROW && statement.Integer(0) == 2;
}

int Store::Version() {
    Statement statement(connection_, "PRAGMA user_version");
    return statement.Valid() && statement.Step() == SQLITE_ROW ? int(statement.Integer(0)) : 0;
}

Store::~Store() {
    // Statements still open elsewhere keep the connection until they finish.
    sqlite3_close_v2(connection_);
}

HRESULT Store::Read(uint32_t oid, ItemRecord& record) {
    Statement statement(connection_, "SELECT " + Columns() + ", " + KeptColumn() + " FROM items WHERE oid = ?1");
    if (!statement.Valid()) {
        return E_FAIL;
    }
    statement.BindInteger(1, oid);
    const int result = statement.Step();
    if (result != SQLITE_ROW) {
        return result == SQLITE_DONE ? E_POOM_NOITEM : ResultOfSqlite(result);
    }
    ItemRecord read = RecordOfRow(statement);
    ReadKeptProperties(statement, read);
    statement.Reset();
    if (read.recurrence) {
        Statement exceptions = ExceptionsStatement(connection_);
        if (const HRESULT listed = ReadExceptionsInto(exceptions, oid, read.recurrence->exceptions); FAILED(listed)) {
            return listed;
        }
    }
    record = std::move(read);
    return S_OK;
}

HRESULT Store::WriteExceptions(ItemRecord& record) {
    Statement clear(connection_, "DELETE FROM exceptions WHERE series = ?1");
    if (!clear.Valid()) {
        return E_FAIL;
    }
    clear.BindInteger(1, record.oid);
    if (const int result = clear.Step(); result != SQLITE_DONE) {
        return ResultOfSqlite(result);
    }
    if (!record.recurrence) {
        return S_OK;
    }
    std::vector<OccurrenceException> written;
    for (const OccurrenceException& exception : record.recurrence->exceptions) {
        const auto& deleted = record.recurrence->deletedDays;
        if (std::binary_search(deleted.begin(), deleted.end(), exception.originalDay)) {
            continue;  // a deleted day has no occurrence to change
        }
        if (auto kept = Simplified(record, exception)) {
            if (const HRESULT result = WriteException(record.oid, *kept); FAILED(result)) {
                return result;
            }
            written.push_back(std::move(*kept));
        }
    }
    // The record says what the store now holds, in the order it reads it.
    std::sort(written.begin(), written.end(), [](const OccurrenceException& left, const OccurrenceException& right) {
        return left.originalDay < right.originalDay;
    });
    record.recurrence->exceptions = std::move(written);
    return S_OK;
}

HRESULT Store::WriteException(uint32_t series, const OccurrenceException& exception) {
    Statement insert(connection_, std::string("INSERT OR REPLACE INTO exceptions(series, ") + ExceptionColumns +
                                      ") VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9)");
    if (!insert.Valid()) {
        return E_FAIL;
    }
    insert.BindInteger(1, series);
    insert.BindText(2, kernel::ToUtf16(DayText(exception.originalDay)));
    insert.BindOptionalReal(3, exception.start);
    insert.BindOptionalReal(4, exception.end);
    insert.BindOptionalText(5, exception.subject);
    insert.BindOptionalText(6, exception.location);
    insert.BindOptionalText(7, exception.body);
    if (exception.reminderSet) insert.BindInteger(8, *exception.reminderSet ? 1 : 0);
    if (exception.reminderMinutes) insert.BindInteger(9, *exception.reminderMinutes);
    const int result = insert.Step();
    return result == SQLITE_DONE ? S_OK : ResultOfSqlite(result);
}

HRESULT Store::Insert(ItemRecord& record) {
    if (FirstDateOutsideStore(record)) {
        return E_POOM_DATERANGE;
    }
    if (!insertItem_.Valid()) {
        std::string sql = "INSERT INTO items(" + Columns() + ") VALUES (?1";
        for (int parameter = 2; parameter <= ColumnCount; ++parameter) {
            sql += ", ?" + std::to_string(parameter);
        }
        sql += ")";
        nextOid_ = Statement(connection_, "SELECT value FROM counters WHERE name = 'next_oid'");
        advanceOid_ = Statement(connection_, "UPDATE counters SET value = value + 1 WHERE name = 'next_oid'");
        insertItem_ = Statement(connection_, sql);
        if (!nextOid_.Valid() || !advanceOid_.Valid() || !insertItem_.Valid()) {
            insertItem_ = Statement();
            return E_FAIL;
        }
    }
    Statement& counter = nextOid_;
    Statement& advance = advanceOid_;
    Statement& insert = insertItem_;
    // Left reset on every way out, so that none holds the store between inserts.
    struct ResetOnExit {
        Statement* statements[3];
        ~ResetOnExit() {
            for (Statement* statement : statements) statement->Reset();
        }
    } resetOnExit{{&counter, &advance, &insert}};
    if (counter.Step() != SQLITE_ROW) {
        return E_FAIL;
    }
    const int64_t oid = counter.Integer(0);
    counter.Reset();
    if (oid < 1 || uint64_t(oid) > HighestOid) {
        return E_POOM_FULL;
    }
    if (const int result = advance.Step(); result != SQLITE_DONE) {
        return ResultOfSqlite(result);
    }
    if (record.uid.empty()) {
        record.uid = NewUid();
    }
    insert.BindInteger(1, oid);
    BindRecord(insert, record);
    if (const int result = insert.Step(); result != SQLITE_DONE) {
        return ResultOfSqlite(result);
    }
    record.oid = uint32_t(oid);
    if (const HRESULT kept = WriteKeptProperties(record, false); FAILED(kept)) {
        return kept;
    }
    if (const HRESULT zone = WriteAppointmentTimes(record, false); FAILED(zone)) {
        return zone;
    }
    if (record.recurrence && !record.recurrence->exceptions.empty()) {
        return WriteExceptions(record);
    }
    return S_OK;
}

HRESULT Store::WriteKeptProperties(ItemRecord& record, bool stored) {
    if (!record.keptProperties && !stored) {
        record.keptProperties.emplace();  // a new contact without them has none
    }
    if (!record.keptProperties || (record.keptProperties->empty() && !stored)) {
        return S_OK;
    }
    const bool none = record.keptProperties->empty();
    Statement& statement = none ? forgetKeptProperties_ : keepProperties_;
    if (!statement.Valid()) {
        statement = Statement(connection_, none ? "DELETE FROM kept_properties WHERE item = ?1"
                                                : "INSERT OR REPLACE INTO kept_properties(item, lines) "
                                                  "VALUES (?1, ?2)");
        if (!statement.Valid()) {
            return E_FAIL;
        }
    }
    statement.BindInteger(1, record.oid);
    if (!none) {
        statement.BindText(2, *record.keptProperties);
    }
    const int result = statement.Step();
    statement.Reset();
    return result == SQLITE_DONE ? S_OK : ResultOfSqlite(result);
}

HRESULT Store::WriteAppointmentTimes(ItemRecord& record, bool stored) {
    if (record.kind != ItemKind::Appointment) {
        return S_OK;
    }
    if (!record.timeZone && !stored) {
        record.timeZone.emplace();  // a new appointment without one is floating
    }
    const bool zoned = record.timeZone && !record.timeZone->empty();
    if (!stored && !zoned && !record.allDay) {
        return S_OK;  // what no row says
    }
    if (!appointmentTimes_.Valid()) {
        // Each of the two is written only when the record carries it.
        appointmentTimes_ = Statement(connection_,
                                      "INSERT INTO appointment_times(item, zone, all_day) VALUES (?1, ?2, ?3) "
                                      "ON CONFLICT(item) DO UPDATE SET zone = CASE WHEN ?4 THEN excluded.zone ELSE zone END, "
                                      "all_day = CASE WHEN ?5 THEN excluded.all_day ELSE all_day END");
        if (!appointmentTimes_.Valid()) {
            return E_FAIL;
        }
    }
    Statement& statement = appointmentTimes_;
    statement.BindInteger(1, record.oid);
    statement.BindText(2, zoned ? std::u16string_view(*record.timeZone) : std::u16string_view());  // empty: NULL
    statement.BindOptionalReal(3, record.allDay ? std::optional<double>(*record.allDay ? 1 : 0) : std::nullopt);
    statement.BindInteger(4, record.timeZone ? 1 : 0);
    statement.BindInteger(5, record.allDay ? 1 : 0);
    const int result = statement.Step();
    statement.Reset();
    return result == SQLITE_DONE ? S_OK : ResultOfSqlite(result);
}

HRESULT Store::Update(ItemRecord& record, Occurrences occurrences) {
    ItemRecord stored;
    if (const HRESULT read = Read(record.oid, stored); FAILED(read)) {
        return read;
    }
    if (stored.kind != record.kind) {
        return E_POOM_NOITEM;
    }
    if (occurrences == Occurrences::KeepStored && record.recurrence) {
        // Deleted and changed occurrences change only through the
        // occurrences themselves: a record read before one of them changed
        // (or by a walk, which leaves them out) saves without undoing it.
        Recurrence& pattern = *record.recurrence;
        pattern.deletedDays.clear();
        pattern.exceptions.clear();
        if (stored.recurrence) {
            pattern.deletedDays = stored.recurrence->deletedDays;
            pattern.exceptions = stored.recurrence->exceptions;
            if (!SameDays(*stored.recurrence, pattern)) {
                // A new pattern keeps only those that still fall on one of
                // its days, as the handheld does.
                pattern.deletedDays = PatternDaysAmong(pattern, pattern.deletedDays);
                std::vector<int64_t> changedDays;
                for (const OccurrenceException& exception : pattern.exceptions) {
                    changedDays.push_back(exception.originalDay);
                }
                const std::vector<int64_t> kept = PatternDaysAmong(pattern, changedDays);
                std::erase_if(pattern.exceptions, [&](const OccurrenceException& exception) {
                    return !std::binary_search(kept.begin(), kept.end(), exception.originalDay);
                });
            }
        }
    }
    if (FirstDateOutsideStore(record)) {
        return E_POOM_DATERANGE;
    }
    std::string sql = "UPDATE items SET kind = ?2";
    const std::string columns = Columns();
    // Every column after oid and kind, numbered as ItemColumns numbers them,
    // but the UID: an item keeps the one it was created with, so that a
    // record read by a walk (which leaves it out) saves without losing it.
    size_t at = columns.find(", ", columns.find("kind"));
    int parameter = 3;
    while (at != std::string::npos) {
        const size_t next = columns.find(", ", at + 2);
        const std::string column = columns.substr(at + 2, next == std::string::npos ? std::string::npos : next - at - 2);
        if (column != "uid") {
            sql += ", " + column + " = ?" + std::to_string(parameter);
        }
        ++parameter;
        at = next;
    }
    sql += " WHERE oid = ?1 AND kind = ?2";
    Statement update(connection_, sql);
    if (!update.Valid()) {
        return E_FAIL;
    }
    update.BindInteger(1, record.oid);
    BindRecord(update, record);
    if (const int result = update.Step(); result != SQLITE_DONE) {
        return ResultOfSqlite(result);
    }
    if (sqlite3_changes(connection_) != 1) {
        return E_POOM_NOITEM;
    }
    if (!record.keptProperties) {
        record.keptProperties = stored.keptProperties;  // kept as they are
    } else if (const HRESULT kept = WriteKeptProperties(record, true); FAILED(kept)) {
        return kept;
    }
    if (record.timeZone || record.allDay) {
        if (const HRESULT zone = WriteAppointmentTimes(record, true); FAILED(zone)) {
            return zone;
        }
    }
    if (!record.timeZone) {
        record.timeZone = stored.timeZone;  // kept as they are
    }
    if (!record.allDay) {
        record.allDay = stored.allDay;
    }
    const bool hadChanges = stored.recurrence && !stored.recurrence->exceptions.empty();
    const bool hasChanges = record.recurrence && !record.recurrence->exceptions.empty();
    if (hadChanges || hasChanges) {
        return WriteExceptions(record);
    }
    return S_OK;
}

HRESULT Store::Save(ItemRecord& record) {
    return SaveAll(std::span<ItemRecord>(&record, 1));
}

HRESULT Store::SaveAll(std::span<ItemRecord> records) {
    Transaction transaction(connection_);
    if (transaction.Began() != SQLITE_OK) {
        return ResultOfSqlite(transaction.Began());
    }
    std::vector<ItemRecord> saved(records.begin(), records.end());
    for (ItemRecord& record : saved) {
        const HRESULT written = record.oid == 0 ? Insert(record) : Update(record, Occurrences::KeepStored);
        if (FAILED(written)) {
            return written;
        }
    }
    if (const int result = transaction.Commit(); result != SQLITE_OK) {
        return ResultOfSqlite(result);
    }
    for (size_t index = 0; index < records.size(); ++index) {
        records[index].oid = saved[index].oid;
        records[index].uid = saved[index].uid;
        records[index].recurrence = std::move(saved[index].recurrence);
        records[index].keptProperties = std::move(saved[index].keptProperties);
        records[index].timeZone = std::move(saved[index].timeZone);
        records[index].allDay = saved[index].allDay;
    }
    return S_OK;
}

HRESULT Store::InsertEach(const std::function<bool(ItemRecord& record)>& next, uint64_t* added) {
    *added = 0;
    Transaction transaction(connection_);
    if (transaction.Began() != SQLITE_OK) {
        return ResultOfSqlite(transaction.Began());
    }
    ItemRecord record;
    uint64_t count = 0;
    for (;;) {
        record = ItemRecord();
        if (!next(record)) break;
        record.oid = 0;
        if (const HRESULT written = Insert(record); FAILED(written)) {
            return written;
        }
        ++count;
    }
    if (const int result = transaction.Commit(); result != SQLITE_OK) {
        return ResultOfSqlite(result);
    }
    *added = count;
    return S_OK;
}

HRESULT Store::SaveByUid(ItemRecord& record, size_t& found) {
    if (record.oid == 0 && !record.uid.empty()) {
        // An item that could not be looked up would be added a second time.
        HRESULT lookup = S_OK;
        if (const auto oid = FindUid(record.kind, record.uid, &lookup)) {
            record.oid = *oid;
            ++found;
        } else if (FAILED(lookup)) {
            return lookup;
        }
    }
    return record.oid == 0 ? Insert(record) : Update(record, Occurrences::Replace);
}

HRESULT Store::SaveAllByUid(std::span<ItemRecord> records, size_t* replaced) {
    Transaction transaction(connection_);
    if (transaction.Began() != SQLITE_OK) {
        return ResultOfSqlite(transaction.Began());
    }
    std::vector<ItemRecord> saved(records.begin(), records.end());
    size_t found = 0;
    for (ItemRecord& record : saved) {
        if (const HRESULT written = SaveByUid(record, found); FAILED(written)) {
            return written;
        }
    }
    if (const int result = transaction.Commit(); result != SQLITE_OK) {
        return ResultOfSqlite(result);
    }
    for (size_t index = 0; index < records.size(); ++index) {
        records[index].oid = saved[index].oid;
        records[index].uid = saved[index].uid;
    }
    if (replaced != nullptr) {
        *replaced = found;
    }
    return S_OK;
}

HRESULT Store::SaveEachByUid(const std::function<void(const SaveOne& save)>& produce, size_t* replaced) {
    Transaction transaction(connection_);
    if (transaction.Began() != SQLITE_OK) {
        return ResultOfSqlite(transaction.Began());
    }
    // Into a kind the store held nothing of when the batch began, a UID can
    // only be found if the batch saved it before: a UID whose hash the batch
    // has not seen is new without looking it up, which spares an import
    // into an empty store a lookup in the UID index per item.
    bool kindWasEmpty[4] = {};
    for (const ItemKind kind : {ItemKind::Appointment, ItemKind::Contact, ItemKind::Task}) {
        Statement any(connection_, "SELECT 1 FROM items WHERE kind = ?1 LIMIT 1");
        if (!any.Valid()) return E_FAIL;
        any.BindInteger(1, int(kind));
        const int result = any.Step();
        if (result != SQLITE_ROW && result != SQLITE_DONE) return ResultOfSqlite(result);
        kindWasEmpty[int(kind)] = result == SQLITE_DONE;
    }
    std::unordered_set<size_t> savedUids[4];  // hashes
    size_t found = 0;
    HRESULT failure = S_OK;
    const SaveOne save = [&](ItemRecord& record) {
        // After a failure nothing more is saved: the batch is taken back whole.
        if (FAILED(failure)) return failure;
        const int kind = int(record.kind);
        if (record.oid == 0 && !record.uid.empty() && kind > 0 && kind < 4 && kindWasEmpty[kind] &&
            savedUids[kind].insert(std::hash<std::u16string>()(record.uid)).second) {
            failure = Insert(record);
            return failure;
        }
        const size_t before = found;
        failure = SaveByUid(record, found);
        return SUCCEEDED(failure) && found != before ? S_FALSE : failure;
    };
    produce(save);  // what it throws takes the transaction back with it
    if (FAILED(failure)) {
        return failure;
    }
    if (const int result = transaction.Commit(); result != SQLITE_OK) {
        return ResultOfSqlite(result);
    }
    if (replaced != nullptr) {
        *replaced = found;
    }
    return S_OK;
}

HRESULT Store::ReadException(uint32_t series, int64_t day, std::optional<OccurrenceException>& exception) {
    exception.reset();
    Statement statement(connection_, std::string("SELECT ") + ExceptionColumns +
                                         " FROM exceptions WHERE series = ?1 AND original_day = ?2");
    if (!statement.Valid()) {
        return E_FAIL;
    }
    statement.BindInteger(1, series);
    statement.BindText(2, kernel::ToUtf16(DayText(day)));
    const int result = statement.Step();
    if (result == SQLITE_ROW) {
        exception = ExceptionOfRow(statement);
        return S_OK;
    }
    return result == SQLITE_DONE ? S_OK : ResultOfSqlite(result);
}

HRESULT Store::ReadSeriesWithOccurrence(uint32_t series, int64_t day, ItemRecord& record) {
    if (const HRESULT read = Read(series, record); FAILED(read)) {
        return read;
    }
    if (record.kind != ItemKind::Appointment) {
        return E_POOM_NOITEM;
    }
    const auto& pattern = record.recurrence;
    if (!pattern || !record.start || std::binary_search(pattern->deletedDays.begin(), pattern->deletedDays.end(), day) ||
        !PatternOccurrenceOn(*pattern, *record.start, day)) {
        return E_POOM_NOOCCURRENCE;
    }
    return S_OK;
}

HRESULT Store::SaveOccurrence(uint32_t series, int64_t day, const ItemRecord& occurrence,
                              std::optional<OccurrenceException>* kept) {
    if (!IsStoreDay(day) || (occurrence.start && !IsStoreDate(*occurrence.start)) ||
        (occurrence.end && !IsStoreDate(*occurrence.end))) {
        return E_POOM_DATERANGE;
    }
    Transaction transaction(connection_);
    if (transaction.Began() != SQLITE_OK) {
        return ResultOfSqlite(transaction.Began());
    }
    ItemRecord stored;
    if (const HRESULT read = ReadSeriesWithOccurrence(series, day, stored); FAILED(read)) {
        return read;
    }
    const std::optional<OccurrenceException> exception = ExceptionOf(stored, day, occurrence);
    if (exception) {
        if (const HRESULT written = WriteException(series, *exception); FAILED(written)) {
            return written;
        }
    } else {
        // Saved as the pattern makes it: no exception is left on that day.
        Statement remove(connection_, "DELETE FROM exceptions WHERE series = ?1 AND original_day = ?2");
        if (!remove.Valid()) {
            return E_FAIL;
        }
        remove.BindInteger(1, series);
        remove.BindText(2, kernel::ToUtf16(DayText(day)));
        if (const int result = remove.Step(); result != SQLITE_DONE) {
            return ResultOfSqlite(result);
        }
    }
    if (const int result = transaction.Commit(); result != SQLITE_OK) {
        return ResultOfSqlite(result);
    }
    if (kept != nullptr) {
        *kept = exception;
    }
    return S_OK;
}

HRESULT Store::DeleteOccurrence(uint32_t series, int64_t day) {
    if (!IsStoreDay(day)) {
        return E_POOM_DATERANGE;  // the day could not be written out among the series' deleted ones
    }
    Transaction transaction(connection_);
    if (transaction.Began() != SQLITE_OK) {
        return ResultOfSqlite(transaction.Began());
    }
    ItemRecord stored;
    if (const HRESULT read = ReadSeriesWithOccurrence(series, day, stored); FAILED(read)) {
        return read;
    }
    std::vector<int64_t>& deleted = stored.recurrence->deletedDays;
    deleted.insert(std::upper_bound(deleted.begin(), deleted.end(), day), day);
    Statement update(connection_, "UPDATE items SET recur_deleted = ?2 WHERE oid = ?1");
    Statement remove(connection_, "DELETE FROM exceptions WHERE series = ?1 AND original_day = ?2");
    if (!update.Valid() || !remove.Valid()) {
        return E_FAIL;
    }
    update.BindInteger(1, series);
    update.BindText(2, DeletedDaysText(deleted));
    remove.BindInteger(1, series);
    remove.BindText(2, kernel::ToUtf16(DayText(day)));
    for (Statement* statement : {&update, &remove}) {
        if (const int result = statement->Step(); result != SQLITE_DONE) {
            return ResultOfSqlite(result);
        }
    }
    if (const int result = transaction.Commit(); result != SQLITE_OK) {
        return ResultOfSqlite(result);
    }
    return S_OK;
}

HRESULT Store::Delete(uint32_t oid) {
    Statement statement(connection_, "DELETE FROM items WHERE oid = ?1");
    if (!statement.Valid()) {
        return E_FAIL;
    }
    statement.BindInteger(1, oid);
    if (const int result = statement.Step(); result != SQLITE_DONE) {
        return ResultOfSqlite(result);
    }
    return sqlite3_changes(connection_) == 1 ? S_OK : E_POOM_NOITEM;
}

std::optional<uint64_t> Store::NextOid() {
    Statement statement(connection_, "SELECT value FROM counters WHERE name = 'next_oid'");
    if (!statement.Valid() || statement.Step() != SQLITE_ROW) {
        return std::nullopt;
    }
    return uint64_t(statement.Integer(0));
}

HRESULT Store::SetNextOid(uint64_t next, std::string* error) {
    auto fail = [&](std::string message, HRESULT result) {
        if (error != nullptr) {
            *error = std::move(message);
        }
        return result;
    };
    if (next < 1 || next > HighestOid) {
        return fail("the next oid must be between 1 and 4294967295", E_INVALIDARG);
    }
    Transaction transaction(connection_);
    if (transaction.Began() != SQLITE_OK) {
        return fail(sqlite3_errmsg(connection_), ResultOfSqlite(transaction.Began()));
    }
    const auto current = NextOid();
    if (!current) {
        return fail(sqlite3_errmsg(connection_), E_FAIL);
    }
    if (next < *current) {
        return fail("oids below " + std::to_string(*current) + " have been given out already; they are never reused",
                    E_INVALIDARG);
    }
    Statement statement(connection_, "UPDATE counters SET value = ?1 WHERE name = 'next_oid'");
    statement.BindInteger(1, int64_t(next));
    if (const int result = statement.Step(); result != SQLITE_DONE) {
        return fail(sqlite3_errmsg(connection_), ResultOfSqlite(result));
    }
    if (const int result = transaction.Commit(); result != SQLITE_OK) {
        return fail(sqlite3_errmsg(connection_), ResultOfSqlite(result));
    }
    return S_OK;
}

std::optional<int64_t> Store::Count(ItemKind kind) {
    Statement statement(connection_, "SELECT count(*) FROM items WHERE kind = ?1");
    statement.BindInteger(1, int(kind));
    if (!statement.Valid() || statement.Step() != SQLITE_ROW) {
        return std::nullopt;
    }
    return statement.Integer(0);
}

std::optional<uint32_t> Store::FindUid(ItemKind kind, std::u16string_view uid, HRESULT* failure) {
    if (failure != nullptr) {
        *failure = S_OK;
    }
    if (uid.empty()) {
        return std::nullopt;
    }
    // Prepared once: an import looks up every item it reads.
    if (!findUid_.Valid()) {
        findUid_ = Statement(connection_, "SELECT oid FROM items WHERE kind = ?1 AND uid = ?2 ORDER BY oid LIMIT 1");
    }
    if (!findUid_.Valid()) {
        if (failure != nullptr) {
            *failure = E_FAIL;
        }
        return std::nullopt;
    }
    Statement& statement = findUid_;
    struct ResetOnExit {
        Statement& statement;
        ~ResetOnExit() { statement.Reset(); }
    } resetOnExit{statement};
    statement.BindInteger(1, int(kind));
    statement.BindText(2, uid);
    const int result = statement.Step();
    if (result == SQLITE_ROW) {
        return uint32_t(statement.Integer(0));
    }
    // A read that failed is not an item that is missing.
    if (result != SQLITE_DONE && failure != nullptr) {
        *failure = FAILED(ResultOfSqlite(result)) ? ResultOfSqlite(result) : E_FAIL;
    }
    return std::nullopt;
}

std::string Store::KeptColumn() const {
    return std::string(keptPropertiesTable_ ? KeptPropertiesColumn : "NULL") + ", " +
           (appointmentTimesTable_ ? AppointmentTimesColumns : "NULL, NULL");
}

std::unique_ptr<ItemWalk> Store::WalkWhole(ItemKind kind) {
    const std::string kept = ", " + KeptColumn();
    Statement statement(connection_, "SELECT " + Columns() + kept + " FROM items WHERE kind = ?1 ORDER BY oid");
    if (!statement.Valid()) {
        return nullptr;
    }
    statement.BindInteger(1, int(kind));
    Statement exceptions;
    if (kind == ItemKind::Appointment) {
        exceptions = ExceptionsStatement(connection_);
        if (!exceptions.Valid()) {
            return nullptr;
        }
    }
    return std::make_unique<ItemWalk>(std::move(statement), std::move(exceptions));
}

std::unique_ptr<ItemWalk> Store::Walk(ItemKind kind, const SqlCondition& condition) {
    std::string sql = "SELECT " + WalkColumns(kind) + " FROM items WHERE kind = ?1";
    if (!condition.sql.empty()) {
        sql += " AND (" + condition.sql + ")";
    }
    sql += " ORDER BY oid";
    Statement statement(connection_, sql);
    if (!statement.Valid()) {
        return nullptr;
    }
    statement.BindInteger(1, int(kind));
    int parameter = 2;
    for (const BoundValue& value : condition.values) {
        statement.Bind(parameter++, value);
    }
    return std::make_unique<ItemWalk>(std::move(statement));
}

}  // namespace ppc::pimstore
