// The store's items: reading one, saving one or many in a transaction, a
// series' occurrences, the oid counter, and walks over a kind.
#include "pimstore/store.h"

#include <sqlite3.h>

#include <pimstore.h>

#include <algorithm>
#include <unordered_set>
#include <vector>

#include "pimstore/item_rows.h"
#include "pimstore/occurrence_exceptions.h"
#include "pimstore/occurrences.h"
#include "pimstore/recurrence.h"
#include "pimstore/store_dates.h"
#include "pimstore/store_transaction.h"

namespace ppc::pimstore {

// whole_ has to be initialised before fetch_, whose SELECT is built from its column list.
WalkDemand::WalkDemand(sqlite3* connection, ItemKind kind)
    : whole_(WalkLayoutOf(kind)), fetch_(connection, "SELECT " + whole_.sql + " FROM items WHERE oid = ?1") {}

// Reads one item with all the columns of its kind's walk layout, for an item that came from a walk
// over fewer. The row is read before the Reset, which ends access to its columns. An item deleted
// in the meantime gives E_POOM_NOITEM.
HRESULT WalkDemand::FetchWhole(uint32_t oid, ItemRecord& record, ItemTexts& texts) {
    if (!fetch_.Valid()) {
        return E_FAIL;
    }
    fetch_.BindInteger(1, oid);
    const int result = fetch_.Step();
    if (result == SQLITE_ROW) {
        ReadWalkedRow(fetch_, whole_, record, texts);
    }
    fetch_.Reset();
    return result == SQLITE_ROW ? S_OK : result == SQLITE_DONE ? E_POOM_NOITEM : FailureOfSqlite(result);
}

// A constructor cannot return a result, so a failure to prepare is kept in failure_ and the first
// Next reports it.
ItemWalk::ItemWalk(sqlite3* connection, ItemKind kind, SqlCondition condition, ColumnSet columns,
                   std::shared_ptr<WalkDemand> demand)
    : connection_(connection),
      kind_(kind),
      condition_(std::move(condition)),
      selected_(ReadableColumns(columns)),
      demand_(std::move(demand)) {
    failure_ = Prepare();
}

// Builds the statement from the columns selected now and starts after lastOid_. Next can therefore
// call it again in the middle of a walk to read more columns, without repeating or skipping an
// item.
HRESULT ItemWalk::Prepare() {
    layout_ = WalkLayoutOf(kind_, selected_);
    std::string sql = "SELECT " + layout_.sql + " FROM items WHERE kind = ?1";
    if (!condition_.sql.empty()) {
        // The parentheses keep an OR inside the condition from escaping the test for the kind.
        sql += " AND (" + condition_.sql + ")";
    }
    // The condition's plain question marks take the numbers after ?1. With two values they are ?2
    // and ?3, and the oid is ?4. This only works while the condition stands between the two
    // numbered parameters in the SQL.
    const int after = 2 + int(condition_.values.size());
    sql += " AND oid > ?" + std::to_string(after) + " ORDER BY oid";
    statement_ = Statement(connection_, sql);
    if (!statement_.Valid()) {
        return FailureOfSqlite(sqlite3_errcode(connection_));
    }
    statement_.BindInteger(1, int(kind_));
    int parameter = 2;
    for (const BoundValue& value : condition_.values) {
        statement_.Bind(parameter++, value);
    }
    statement_.BindInteger(after, lastOid_);
    return S_OK;
}

// Gives the record complete with its texts, for callers that do not handle them apart. The demand
// is made before the row is read, so that this very row already has every column.
HRESULT ItemWalk::Next(ItemRecord& record) {
    if (demand_) {
        demand_->Ask(EveryColumn);
    }
    ItemTexts texts;
    const HRESULT result = Next(record, texts);
    if (result == S_OK) {
        texts.MoveInto(record);
    }
    return result;
}

// Gives S_OK with a record, S_FALSE at the end, or a failure. A failure to prepare is returned
// again by each later call.
HRESULT ItemWalk::Next(ItemRecord& record, ItemTexts& texts) {
    if (FAILED(failure_)) {
        return failure_;
    }
    if (finished_) {
        return S_FALSE;
    }
    // Only columns the walk does not read yet cause a new statement; asking again for the same
    // ones costs nothing.
    if (demand_ && (demand_->Asked() & ~selected_) != 0) {
        // Its items were asked for more than it reads: the rest of the walk
        // reads that too, from where it is.
        selected_ = ReadableColumns(selected_ | demand_->Asked());
        if (failure_ = Prepare(); FAILED(failure_)) {
            return failure_;
        }
    }
    const int result = statement_.Step();
    if (result == SQLITE_ROW) {
        // A walk with a connection prepared its own statement, and its rows follow layout_. One
        // without was handed a finished statement, whose rows have the item column list.
        if (connection_ != nullptr) {
            ReadWalkedRow(statement_, layout_, record, texts);
            // What a walk's row leaves out, which a save then leaves as it is.
            record.keptProperties.reset();
            record.timeZone.reset();
            record.allDay.reset();
        } else {
            ReadRow(statement_, record, texts, selected_);
            ReadKeptColumns(statement_, record);
        }
        // Remembered for every row, because Prepare continues from here if more columns are asked
        // for later.
        lastOid_ = record.oid;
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

// The record is built in a local and moved out at the end, so the caller's is unchanged if
// anything fails, the reading of the changed occurrences included.
HRESULT Store::Read(uint32_t oid, ItemRecord& record) {
    Statement statement(connection_, "SELECT " + ItemColumns() + ", " + KeptColumns() + " FROM items WHERE oid = ?1");
    if (!statement.Valid()) {
        return E_FAIL;
    }
    statement.BindInteger(1, oid);
    const int result = statement.Step();
    if (result != SQLITE_ROW) {
        return result == SQLITE_DONE ? E_POOM_NOITEM : ResultOfSqlite(result);
    }
    ItemRecord read = RecordOfRow(statement);
    ReadKeptColumns(statement, read);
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

// The one way into a transaction for the writing methods of this class. The oid counter is active
// only between Begin and End, and Insert and SetNextOid move it, so they have to run inside.
HRESULT Store::Write(const std::function<HRESULT()>& write) {
    return InTransaction(connection_, [&] {
        oidCounter_.Begin();
        // Ended on every way out, an exception out of `write` included, so
        // that a transaction taken back leaves nothing of its counter.
        struct EndOnExit {
            OidCounter& counter;
            ~EndOnExit() { counter.End(); }
        } endOnExit{oidCounter_};
        if (const HRESULT written = write(); FAILED(written)) {
            return written;
        }
        // The counter is written last and in the same transaction as the items, so the two are
        // committed or taken back together. The result is worked out before endOnExit ends the
        // counter.
        return oidCounter_.Flush();
    });
}

// Must run inside Write. It gives the record its oid, and a UID if it has none, before all of its
// rows are written, so after a failure the caller's record may hold an oid that the transaction
// took back. The public methods deal with this by working on copies or temporary records.
HRESULT Store::Insert(ItemRecord& record) {
    if (FirstDateOutsideStore(record)) {
        return E_POOM_DATERANGE;
    }
    // Prepared on first use and kept, since a batch may insert many items through it.
    if (!insertItem_.Valid()) {
        insertItem_ = Statement(connection_, InsertItemSql());
        if (!insertItem_.Valid()) {
            return E_FAIL;
        }
    }
    Statement& insert = insertItem_;
    // Left reset on every way out, so that it does not hold the store between inserts.
    struct ResetOnExit {
        Statement& statement;
        ~ResetOnExit() { statement.Reset(); }
    } resetOnExit{insert};
    int64_t oid = 0;
    if (const HRESULT counted = oidCounter_.Next(oid); FAILED(counted)) {
        return counted;
    }
    // Tested before the counter moves. The last possible item gets HighestOid and leaves the
    // counter one above it, so the next insert ends here with E_POOM_FULL.
    if (oid < 1 || uint64_t(oid) > HighestOid) {
        return E_POOM_FULL;
    }
    if (const HRESULT moved = oidCounter_.Set(oid + 1); FAILED(moved)) {
        return moved;
    }
    if (record.uid.empty()) {
        record.uid = NewUid();
    }
    insert.BindInteger(1, oid);
    BindRecord(insert, record);
    if (const int result = insert.Step(); result != SQLITE_DONE) {
        return ResultOfSqlite(result);
    }
    // The side rows and exceptions written below are passed the record, so its oid has to be set
    // first.
    record.oid = uint32_t(oid);
    if (const HRESULT kept = sideRows_.WriteKeptProperties(record, false); FAILED(kept)) {
        return kept;
    }
    if (const HRESULT zone = sideRows_.WriteAppointmentTimes(record, false); FAILED(zone)) {
        return zone;
    }
    if (record.recurrence && !record.recurrence->exceptions.empty()) {
        return WriteExceptions(connection_, record);
    }
    return S_OK;
}

// Writes the record over the stored item with the same oid. The stored item is read first for
// three reasons: to make sure that the kind matches, to supply the parts the record leaves out,
// and to know whether there were changed occurrences to replace.
HRESULT Store::Update(ItemRecord& record, Occurrences occurrences) {
    ItemRecord stored;
    if (const HRESULT read = Read(record.oid, stored); FAILED(read)) {
        return read;
    }
    // An oid that belongs to another kind is treated as missing, so that a contact cannot be saved
    // over a task.
    if (stored.kind != record.kind) {
        return E_POOM_NOITEM;
    }
    if (occurrences == Occurrences::KeepStored && record.recurrence) {
        // Deleted and changed occurrences change only through the
        // occurrences themselves: a record read before one of them changed
        // (or by a walk, which leaves them out) saves without undoing it.
        Recurrence& pattern = *record.recurrence;
        // The record's own lists are dropped even if the stored item does not recur: in this mode
        // they never reach the store.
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
                // PatternDaysAmong takes ascending days, and the binary search below relies on the
                // same order in its result, so the exceptions must be sorted by originalDay.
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
    Statement update(connection_, UpdateItemSql());
    if (!update.Valid()) {
        return E_FAIL;
    }
    update.BindInteger(1, record.oid);
    BindRecord(update, record);
    if (const int result = update.Step(); result != SQLITE_DONE) {
        return ResultOfSqlite(result);
    }
    // Has to come straight after the update: the writes to other tables below would replace the
    // count.
    if (sqlite3_changes(connection_) != 1) {
        return E_POOM_NOITEM;
    }
    // No kept properties means that they were not read, not that there are none. The stored ones
    // are copied into the record so that it matches the store again.
    if (!record.keptProperties) {
        record.keptProperties = stored.keptProperties;  // kept as they are
    } else if (const HRESULT kept = sideRows_.WriteKeptProperties(record, true); FAILED(kept)) {
        return kept;
    }
    if (record.timeZone || record.allDay) {
        if (const HRESULT zone = sideRows_.WriteAppointmentTimes(record, true); FAILED(zone)) {
            return zone;
        }
    }
    // Filled in only after the write above, which has to see which of the two values the caller
    // really gave.
    if (!record.timeZone) {
        record.timeZone = stored.timeZone;  // kept as they are
    }
    if (!record.allDay) {
        record.allDay = stored.allDay;
    }
    const bool hadChanges = stored.recurrence && !stored.recurrence->exceptions.empty();
    const bool hasChanges = record.recurrence && !record.recurrence->exceptions.empty();
    // Also needed when only the stored item had changed occurrences, for instance because the
    // series stopped recurring: the old ones must then give way to none.
    if (hadChanges || hasChanges) {
        return WriteExceptions(connection_, record);
    }
    return S_OK;
}

HRESULT Store::Save(ItemRecord& record) {
    return SaveAll(std::span<ItemRecord>(&record, 1));
}

// Saves all of the records or none. It works on copies because Insert sets the oid early: if a
// batch were taken back with those oids left in the caller's records, a second try would update
// items that do not exist.
HRESULT Store::SaveAll(std::span<ItemRecord> records) {
    std::vector<ItemRecord> saved(records.begin(), records.end());
    const HRESULT result = Write([&] {
        for (ItemRecord& record : saved) {
            // An oid of 0 marks a record that was never saved.
            const HRESULT written = record.oid == 0 ? Insert(record) : Update(record, Occurrences::KeepStored);
            if (FAILED(written)) {
                return written;
            }
        }
        return S_OK;
    });
    if (FAILED(result)) {
        return result;
    }
    // Only fields that Insert or Update may have filled in or changed are copied back, and only
    // now that the transaction has succeeded.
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

// Adds items one at a time until `next` returns false, so a large import need not be held in
// memory. It is one transaction: a failure takes back every item and the count stays 0. UIDs are
// not looked up here, unlike in the methods that save by UID.
HRESULT Store::InsertEach(const std::function<bool(ItemRecord& record)>& next, uint64_t* added) {
    *added = 0;
    uint64_t count = 0;
    const HRESULT result = Write([&] {
        ItemRecord record;
        for (;;) {
            // A fresh record for each turn, so that a field `next` leaves alone does not carry
            // over from the item before.
            record = ItemRecord();
            if (!next(record)) return S_OK;
            record.oid = 0;
            if (const HRESULT written = Insert(record); FAILED(written)) {
                return written;
            }
            ++count;
        }
    });
    if (SUCCEEDED(result)) {
        *added = count;
    }
    return result;
}

// Must run inside Write. A record without an oid takes over the oid of the stored item of its kind
// with the same UID, if there is one. Only such matches add to `found`; a record that came with an
// oid is updated without being counted.
HRESULT Store::SaveByUid(ItemRecord& record, size_t& found) {
    if (record.oid == 0 && !record.uid.empty()) {
        // An item that could not be looked up would be added a second time.
        uint32_t oid = 0;
        const HRESULT lookup = FindUid(record.kind, record.uid, oid);
        if (FAILED(lookup)) {
            return lookup;
        }
        if (lookup == S_OK) {
            record.oid = oid;
            ++found;
        }
    }
    // The incoming record is taken as complete, so its deleted and changed occurrences replace the
    // stored ones, unlike in SaveAll.
    return record.oid == 0 ? Insert(record) : Update(record, Occurrences::Replace);
}

// Two records with the same new UID in one batch end up as one item: the first is inserted, and
// the second finds it through the same connection, updates it and counts as replaced.
HRESULT Store::SaveAllByUid(std::span<ItemRecord> records, size_t* replaced) {
    std::vector<ItemRecord> saved(records.begin(), records.end());
    size_t found = 0;
    const HRESULT result = Write([&] {
        for (ItemRecord& record : saved) {
            if (const HRESULT written = SaveByUid(record, found); FAILED(written)) {
                return written;
            }
        }
        return S_OK;
    });
    if (FAILED(result)) {
        return result;
    }
    // Fewer fields than SaveAll copies back; the rest of each caller's record stays as it was
    // passed in.
    for (size_t index = 0; index < records.size(); ++index) {
        records[index].oid = saved[index].oid;
        records[index].uid = saved[index].uid;
    }
    if (replaced != nullptr) {
        *replaced = found;
    }
    return S_OK;
}

// Like SaveAllByUid, but `produce` hands over its records one by one through the callback, so they
// need not all exist at once.
HRESULT Store::SaveEachByUid(const std::function<void(const SaveOne& save)>& produce, size_t* replaced) {
    size_t found = 0;
    const HRESULT result = Write([&] { return SaveEachByUidInTransaction(produce, found); });
    if (SUCCEEDED(result) && replaced != nullptr) {
        *replaced = found;
    }
    return result;
}

// Must run inside Write. Each call of `save` answers S_OK for an item saved without a UID match,
// S_FALSE for one that replaced a match, or the failure that ended the batch.
HRESULT Store::SaveEachByUidInTransaction(const std::function<void(const SaveOne& save)>& produce, size_t& found) {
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
        // Indexed by the kind's number, which is why the arrays have four places and the test in
        // `save` keeps to 1 to 3.
        kindWasEmpty[int(kind)] = result == SQLITE_DONE;
    }
    std::unordered_set<size_t> savedUids[4];  // hashes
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
        // SaveByUid raises the count only for a match, so comparing it before and after tells
        // whether this record replaced something.
        return SUCCEEDED(failure) && found != before ? S_FALSE : failure;
    };
    produce(save);  // what it throws takes the transaction back with it
    // `produce` may ignore what `save` returned, so the first failure is returned here to have the
    // transaction taken back.
    return failure;
}

HRESULT Store::ReadException(uint32_t series, int64_t day, std::optional<OccurrenceException>& exception) {
    return pimstore::ReadException(connection_, series, day, exception);
}

// Reads a series and makes sure that `day` is one of its occurrences at present. It is called
// inside the transaction that then changes the occurrence, so the answer still holds when the
// change is written.
HRESULT Store::ReadSeriesWithOccurrence(uint32_t series, int64_t day, ItemRecord& record) {
    if (const HRESULT read = Read(series, record); FAILED(read)) {
        return read;
    }
    if (record.kind != ItemKind::Appointment) {
        return E_POOM_NOITEM;
    }
    const auto& pattern = record.recurrence;
    // Deleted days need a test of their own, because PatternOccurrenceOn counts them as days of
    // the series. The search depends on the list being ascending.
    if (!pattern || !record.start || std::binary_search(pattern->deletedDays.begin(), pattern->deletedDays.end(), day) ||
        !PatternOccurrenceOn(*pattern, *record.start, day)) {
        return E_POOM_NOOCCURRENCE;
    }
    return S_OK;
}

// `day` is the day the pattern gave the occurrence, even if it has been moved to another;
// `occurrence` holds the new times. What is stored is the difference from the series, as
// ExceptionOf finds it.
HRESULT Store::SaveOccurrence(uint32_t series, int64_t day, const ItemRecord& occurrence,
                              std::optional<OccurrenceException>* kept) {
    if (!IsStoreDay(day) || (occurrence.start && !IsStoreDate(*occurrence.start)) ||
        (occurrence.end && !IsStoreDate(*occurrence.end))) {
        return E_POOM_DATERANGE;
    }
    // Declared outside the transaction so that it can be handed to the caller once the change is
    // committed.
    std::optional<OccurrenceException> exception;
    const HRESULT result = Write([&] {
        ItemRecord stored;
        if (const HRESULT read = ReadSeriesWithOccurrence(series, day, stored); FAILED(read)) {
            return read;
        }
        exception = ExceptionOf(stored, day, occurrence);
        // Saved as the pattern makes it: no exception is left on that day.
        return exception ? WriteException(connection_, series, *exception) : RemoveException(connection_, series, day);
    });
    if (SUCCEEDED(result) && kept != nullptr) {
        *kept = exception;
    }
    return result;
}

HRESULT Store::DeleteOccurrence(uint32_t series, int64_t day) {
    if (!IsStoreDay(day)) {
        return E_POOM_DATERANGE;  // the day could not be written out among the series' deleted ones
    }
    return Write([&] {
        ItemRecord stored;
        if (const HRESULT read = ReadSeriesWithOccurrence(series, day, stored); FAILED(read)) {
            return read;
        }
        std::vector<int64_t>& deleted = stored.recurrence->deletedDays;
        // Inserting in place keeps the list ascending for the binary searches: 15 added to 10 and
        // 20 gives 10, 15, 20. A day cannot get in twice, since a deleted day was already refused
        // above.
        deleted.insert(std::upper_bound(deleted.begin(), deleted.end(), day), day);
        Statement update(connection_, "UPDATE items SET recur_deleted = ?2 WHERE oid = ?1");
        if (!update.Valid()) {
            return E_FAIL;
        }
        update.BindInteger(1, series);
        update.BindText(2, DeletedDaysText(deleted));
        if (const int result = update.Step(); result != SQLITE_DONE) {
            return ResultOfSqlite(result);
        }
        // A deleted occurrence may have been changed earlier; its exception has to go as well, or
        // it would remain for a day the series no longer has.
        return RemoveException(connection_, series, day);
    });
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
    // Deleting nothing is no error to SQLite, so the number of changed rows tells whether the item
    // existed.
    return sqlite3_changes(connection_) == 1 ? S_OK : E_POOM_NOITEM;
}

// Only looks at the counter and does not use up the oid. `next` is 0, which is no valid oid, if
// the read fails.
HRESULT Store::NextOid(uint64_t& next) {
    next = 0;
    int64_t value = 0;
    if (const HRESULT read = oidCounter_.Next(value); FAILED(read)) {
        return read;
    }
    next = uint64_t(value);
    return S_OK;
}

// The counter can only be moved forward or left where it is: with 50 as the next oid, 50 and 60
// are accepted and 49 is refused, so that no oid is given out twice.
HRESULT Store::SetNextOid(uint64_t next) {
    if (next < 1 || next > HighestOid) {
        return E_INVALIDARG;
    }
    // The current value is read inside the transaction, so that no other writer can move the
    // counter between the comparison and the Set.
    return Write([&] {
        uint64_t current = 0;
        if (const HRESULT read = NextOid(current); FAILED(read)) {
            return read;
        }
        if (next < current) {
            return E_INVALIDARG;  // given out already
        }
        return oidCounter_.Set(int64_t(next));
    });
}

HRESULT Store::Count(ItemKind kind, int64_t& count) {
    count = 0;
    Statement statement(connection_, "SELECT count(*) FROM items WHERE kind = ?1");
    if (!statement.Valid()) {
        return FailureOfSqlite(sqlite3_errcode(connection_));
    }
    statement.BindInteger(1, int(kind));
    // A count gives one row even for an empty table, so anything else is a failure, SQLITE_DONE
    // included, which FailureOfSqlite turns into E_FAIL.
    if (const int result = statement.Step(); result != SQLITE_ROW) {
        return FailureOfSqlite(result);
    }
    count = statement.Integer(0);
    return S_OK;
}

// Gives S_OK with the oid, or S_FALSE with 0 if no item has the UID. Both count as success, so
// callers have to compare with S_OK and not use SUCCEEDED. If several items share a UID, the one
// with the lowest oid is taken.
HRESULT Store::FindUid(ItemKind kind, std::u16string_view uid, uint32_t& oid) {
    oid = 0;
    // Items without a UID are not matches for one another.
    if (uid.empty()) {
        return S_FALSE;
    }
    // Prepared once: an import looks up every item it reads.
    if (!findUid_.Valid()) {
        findUid_ = Statement(connection_, "SELECT oid FROM items WHERE kind = ?1 AND uid = ?2 ORDER BY oid LIMIT 1");
        if (!findUid_.Valid()) {
            return FailureOfSqlite(sqlite3_errcode(connection_));
        }
    }
    Statement& statement = findUid_;
    // The statement is kept between calls, so it is reset on each way out and does not hold its
    // read of the database open.
    struct ResetOnExit {
        Statement& statement;
        ~ResetOnExit() { statement.Reset(); }
    } resetOnExit{statement};
    statement.BindInteger(1, int(kind));
    statement.BindText(2, uid);
    const int result = statement.Step();
    if (result == SQLITE_ROW) {
        oid = uint32_t(statement.Integer(0));
        return S_OK;
    }
    // A read that failed is not an item that is missing.
    return result == SQLITE_DONE ? S_FALSE : FailureOfSqlite(result);
}

std::string Store::KeptColumns() const {
    return pimstore::KeptColumns(keptPropertiesTable_, appointmentTimesTable_);
}

namespace {

// A walk over the whole rows `statement` selects, with each series' changed occurrences.
std::unique_ptr<ItemWalk> WalkOfRows(sqlite3* connection, ItemKind kind, Statement statement) {
    Statement exceptions;
    // Only appointments can recur, so the other kinds get an empty statement and Next skips the
    // lookup of exceptions.
    if (kind == ItemKind::Appointment) {
        exceptions = ExceptionsStatement(connection);
        if (!exceptions.Valid()) {
            // A failure is passed on inside a walk, so callers always get an object and find the
            // error in the result of Next.
            return std::make_unique<ItemWalk>(FailureOfSqlite(sqlite3_errcode(connection)));
        }
    }
    return std::make_unique<ItemWalk>(std::move(statement), std::move(exceptions));
}

}  // namespace

// Reads every column from the start, for callers that want whole records and not a selection that
// grows on demand.
std::unique_ptr<ItemWalk> Store::WalkWhole(ItemKind kind) {
    Statement statement(connection_,
                        "SELECT " + ItemColumns() + ", " + KeptColumns() + " FROM items WHERE kind = ?1 ORDER BY oid");
    if (!statement.Valid()) {
        return std::make_unique<ItemWalk>(FailureOfSqlite(sqlite3_errcode(connection_)));
    }
    statement.BindInteger(1, int(kind));
    return WalkOfRows(connection_, kind, std::move(statement));
}

// Reads one page of at most `limit` items, either those with a UID or those without. The caller
// passes the UID and oid of the last item it read as `after`, so no statement has to stay open
// between pages and items added or deleted meanwhile do not shift the next page.
std::unique_ptr<ItemWalk> Store::WalkUidPage(ItemKind kind, bool withUid,
                                             const std::optional<std::pair<std::u16string, uint32_t>>& after, int limit) {
    // The index of UIDs holds every item that has one, in the order of the
    // UID's bytes and then of the oids: a page after the last item read is a
    // range of it, neither sorted nor held.
    std::string sql = "SELECT " + ItemColumns() + " FROM items WHERE kind = ?1 AND uid IS ";
    if (withUid) {
        // The pair is compared as a whole: after ("b", 7) come ("b", 8) and ("c", 1), but not
        // ("a", 9). The oid is needed because several items may share a UID, and a page can end
        // between them.
        sql += after ? "NOT NULL AND (uid, oid) > (?2, ?3) ORDER BY uid, oid" : "NOT NULL ORDER BY uid, oid";
    } else {
        sql += after ? "NULL AND oid > ?3 ORDER BY oid" : "NULL ORDER BY oid";
    }
    sql += " LIMIT " + std::to_string(limit);
    Statement statement(connection_, sql);
    if (!statement.Valid()) {
        return std::make_unique<ItemWalk>(FailureOfSqlite(sqlite3_errcode(connection_)));
    }
    statement.BindInteger(1, int(kind));
    if (after) {
        // The parameters are numbered, so the oid is ?3 in both forms and ?2 is simply not used
        // for items without a UID.
        if (withUid) statement.BindText(2, after->first);
        statement.BindInteger(3, after->second);
    }
    return WalkOfRows(connection_, kind, std::move(statement));
}

std::unique_ptr<ItemWalk> Store::Walk(ItemKind kind, const SqlCondition& condition, ColumnSet columns) {
    std::shared_ptr<WalkDemand> demand;
    // A walk that reads every column already has nothing more to be asked for and gets no demand.
    // Otherwise the walk shares it with whoever asks for more, so that later rows are read with
    // the added columns.
    if (ReadableColumns(columns) != EveryColumn) {
        demand = std::make_shared<WalkDemand>(connection_, kind);
    }
    return std::make_unique<ItemWalk>(connection_, kind, condition, columns, std::move(demand));
}

}  // namespace ppc::pimstore
