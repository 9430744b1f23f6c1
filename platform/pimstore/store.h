// The PIM store: one SQLite database in the device root ("\pim.vol"), in WAL
// mode so that one process may write while others read. Every save is one
// transaction; oids come from a counter kept in the database, so none is
// ever given out twice, even after deletes.
#pragma once


#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>

#include <objbase.h>

#include "pimstore/item_record.h"
#include "pimstore/item_rows.h"
#include "pimstore/item_texts.h"
#include "pimstore/oid_counter.h"
#include "pimstore/restriction.h"
#include "pimstore/sqlite_statement.h"

namespace ppc::pimstore {

inline constexpr char16_t StoreDevicePath[] = u"\\pim.vol";
// How long a store locked by another program is waited for.
inline constexpr int BusyTimeoutMilliseconds = 5000;
inline constexpr uint64_t HighestOid = 0xFFFFFFFF;

// What the items of one walk that reads only some columns were asked for,
// shared by the walk and its items: the walk selects those columns from the
// next item on, and an item asked for a column its row was read without
// fetches its row whole.
class WalkDemand {
public:
    WalkDemand(sqlite3* connection, ItemKind kind);
    void Ask(ColumnSet columns) { asked_ |= columns; }
    ColumnSet Asked() const { return asked_; }
    // The item's row with every column a walk reads, by its oid, into
    // `record` and `texts` in place of what they held.
    HRESULT FetchWhole(uint32_t oid, ItemRecord& record, ItemTexts& texts);

private:
    ColumnSet asked_ = 0;
    WalkLayout whole_;
    // Prepared with the walk, and once: the store may be closed by the time
    // an item needs it, and a walk may fetch many rows.
    Statement fetch_;
};

// A walk over one kind's items matching a condition, in ascending oid order:
// one prepared statement stepped once per item.
class ItemWalk {
public:
    // With `exceptions` (a statement selecting one series' changed
    // occurrences), each series is read with them.
    explicit ItemWalk(Statement statement, Statement exceptions = {})
        : statement_(std::move(statement)), exceptions_(std::move(exceptions)) {}
    // A walk whose statement could not be prepared: its first step fails.
    explicit ItemWalk(HRESULT failure) : failure_(failure) {}
    // A walk that reads `columns` of each row and then, from the next row
    // on, those its items were asked for as well (`demand`).
    ItemWalk(sqlite3* connection, ItemKind kind, SqlCondition condition, ColumnSet columns,
             std::shared_ptr<WalkDemand> demand);
    // S_OK with the next item (every column a walk reads), S_FALSE at the
    // end, or a failure.
    HRESULT Next(ItemRecord& record);
    // The same, with the item's texts left in one block rather than in the
    // record, and only the columns Selected() names: what the object
    // model's FindNext uses.
    HRESULT Next(ItemRecord& record, ItemTexts& texts);
    ColumnSet Selected() const { return selected_; }
    // What the walk's items report what they were asked for to; none for a
    // walk that reads every column.
    const std::shared_ptr<WalkDemand>& Demand() const { return demand_; }

private:
    // Prepares the statement for the selected columns, from the row after
    // the last one read.
    HRESULT Prepare();

    Statement statement_;
    Statement exceptions_;
    HRESULT failure_ = S_OK;
    bool finished_ = false;
    sqlite3* connection_ = nullptr;
    ItemKind kind_ = ItemKind::Contact;
    SqlCondition condition_;
    ColumnSet selected_ = EveryColumn;
    // What the statement selects, for a walk that prepares its own.
    WalkLayout layout_;
    uint32_t lastOid_ = 0;
    std::shared_ptr<WalkDemand> demand_;
};

// Whether opening a missing store file makes a new, empty one.
enum class OpenMode { CreateWhenMissing, ExistingOnly };

class Store;

// A store as opening found it. Every call of the store says how it went the
// same way, as an HRESULT; opening adds, for messages, where the store is
// and why it did not open.
struct OpenedStore {
    // S_OK with the store; S_FALSE when there is none yet and none was to
    // be made (OpenMode::ExistingOnly); a failure otherwise.
    HRESULT result = E_FAIL;
    std::shared_ptr<Store> store;  // none unless S_OK
    std::filesystem::path shown;   // where it is
    std::string error;             // why it did not open: a sentence for the user
};

class Store {
public:
    // Opens the store file (creating it when missing, unless told otherwise).
    // A store that may not be written (its file or folder read-only) opens
    // for reading.
    static OpenedStore Open(const std::filesystem::path& file, OpenMode mode = OpenMode::CreateWhenMissing);
    // Opens the device's store, "\pim.vol" in the device root: through the
    // descriptor of the folder the path resolves to, never through a link,
    // so that it and its "-wal" and "-shm" files stay in that folder
    // whatever is renamed or swapped meanwhile.
    static OpenedStore OpenDevice(OpenMode mode = OpenMode::CreateWhenMissing);

    // A store that may not be written was opened for reading: every write
    // fails with E_POOM_READONLY.
    bool ReadOnly() const { return readOnly_; }

    ~Store();
    Store(const Store&) = delete;
    Store& operator=(const Store&) = delete;

    // S_OK and the item, its changed occurrences included, E_POOM_NOITEM,
    // or another failure.
    HRESULT Read(uint32_t oid, ItemRecord& record);
    // Inserts a new item (oid 0: gives it the next oid, and a new UID when it
    // has none, and stores its changed occurrences) or replaces a stored one.
    // A stored item keeps its UID, and a series its deleted and changed
    // occurrences, which change only through DeleteOccurrence and
    // SaveOccurrence; when the save gives the series a pattern with other
    // days, those that no longer fall on one of its days are dropped (and a
    // series that no longer recurs drops them all). The record is left with
    // the occurrences the store kept, and a contact with the properties it
    // keeps (a record without them keeps the stored ones). An item with a
    // date outside those the store keeps (store_dates.h) is refused with
    // E_POOM_DATERANGE, here and by every save below.
    HRESULT Save(ItemRecord& record);
    // Saves many new or stored items in one transaction: all or none.
    HRESULT SaveAll(std::span<ItemRecord> records);
    // Adds new items one at a time as `next` makes them (false: no more), in
    // one transaction, all or none: a large sample or import never holds
    // more than one item. `added` counts them.
    HRESULT InsertEach(const std::function<bool(ItemRecord& record)>& next, uint64_t* added);
    // Saves items that came from another calendar or address book, in one
    // transaction: an item whose UID the store holds for its kind replaces
    // that item (which keeps its oid), deleted and changed occurrences
    // included; the others are added. `replaced` counts the replaced ones.
    HRESULT SaveAllByUid(std::span<ItemRecord> records, size_t* replaced);
    // The same for items that `produce` hands to `save` one at a time, as it
    // reads them, so that a large import never holds more than one; `save`
    // leaves the record with its oid and gives S_OK for an added item,
    // S_FALSE for one that replaced the item of its UID (one saved earlier
    // in the same batch included). All of them are one transaction: a
    // failed save (which `save` returns, and every later one too) or an
    // exception out of `produce` takes back every item of the batch.
    using SaveOne = std::function<HRESULT(ItemRecord& record)>;
    HRESULT SaveEachByUid(const std::function<void(const SaveOne& save)>& produce, size_t* replaced);
    // The changed occurrence of a series on the day it originally fell on,
    // or nothing when that day's occurrence is as the pattern makes it.
    HRESULT ReadException(uint32_t series, int64_t day, std::optional<OccurrenceException>& exception);
    // Keeps `occurrence` (the series' occurrence on `day`, as changed) as
    // that day's exception, in one transaction: its start and end and each
    // field whose value is not the series'; an occurrence saved as the
    // pattern makes it leaves no exception. `kept` gets what was kept.
    // E_POOM_NOOCCURRENCE when the series (as stored) has no occurrence
    // that day, E_POOM_NOITEM when it is gone.
    HRESULT SaveOccurrence(uint32_t series, int64_t day, const ItemRecord& occurrence,
                           std::optional<OccurrenceException>* kept = nullptr);
    // Takes the day's occurrence out of the series, with its exception.
    HRESULT DeleteOccurrence(uint32_t series, int64_t day);
    HRESULT Delete(uint32_t oid);
    // The oid the next new item gets.
    HRESULT NextOid(uint64_t& next);
    // Moves the counter on; it never goes back to an oid given out before:
    // E_INVALIDARG for an oid below the counter or above HighestOid.
    HRESULT SetNextOid(uint64_t next);
    HRESULT Count(ItemKind kind, int64_t& count);
    // A walk over the items of `kind` that match `condition`. When the
    // statement cannot be prepared, the walk's first step says why. With
    // fewer `columns`, it reads those of each row, and those its items were
    // asked for (they fetch the rest when asked).
    std::unique_ptr<ItemWalk> Walk(ItemKind kind, const SqlCondition& condition, ColumnSet columns = EveryColumn);
    // A walk over every item of `kind` with every column, the UID included.
    std::unique_ptr<ItemWalk> WalkWhole(ItemKind kind);
    // Up to `limit` items of `kind` with every column, in the order of the
    // UID index: those with no UID (`withUid` false) by oid, or those with
    // one by UID and then oid; with `after`, only those past that UID and
    // oid. Each page is a statement of its own, so that a walk a page at a
    // time lets other programs write the store between two.
    std::unique_ptr<ItemWalk> WalkUidPage(ItemKind kind, bool withUid,
                                          const std::optional<std::pair<std::u16string, uint32_t>>& after, int limit);
    // S_OK and the item of `kind` that was given this UID, S_FALSE when
    // there is none, or why the store could not be read.
    HRESULT FindUid(ItemKind kind, std::u16string_view uid, uint32_t& oid);

    sqlite3* Connection() const { return connection_; }

private:
    explicit Store(sqlite3* connection) : connection_(connection), oidCounter_(connection), sideRows_(connection) {}
    // Opens the file of the absolute `name` through SQLite's file system
    // `vfs` (the default when null) into `opened`, whose `shown` names it.
    static void OpenNamed(const std::string& name, const char* vfs, OpenMode mode, OpenedStore& opened);
    static void OpenForReading(const std::string& name, const char* vfs, OpenedStore& opened);
    // Makes or migrates the store's tables, as needed; on failure, why.
    HRESULT Prepare(std::string& error);
    // Checks that a store opened for reading can be read as it is.
    HRESULT PrepareForReading(const std::string& shown, std::string& error);
    // What an update does with a series' deleted and changed occurrences:
    // keep the stored ones (pruned by a new pattern), or take the record's.
    enum class Occurrences { KeepStored, Replace };
    // Runs `write` in one transaction (InTransaction) with the oid counter
    // held for it and written back before the commit.
    HRESULT Write(const std::function<HRESULT()>& write);
    HRESULT Insert(ItemRecord& record);
    HRESULT Update(ItemRecord& record, Occurrences occurrences);
    // Replaces the item of the record's UID, or adds the record; `found`
    // counts the replaced.
    HRESULT SaveByUid(ItemRecord& record, size_t& found);
    // SaveEachByUid's saves, in the transaction it holds.
    HRESULT SaveEachByUidInTransaction(const std::function<void(const SaveOne& save)>& produce, size_t& found);
    // What selects an item's kept properties, its zone and all-day flag:
    // NULL in a store opened for reading that is older than they are.
    std::string KeptColumns() const;
    // The series, when it has an occurrence on `day`.
    HRESULT ReadSeriesWithOccurrence(uint32_t series, int64_t day, ItemRecord& record);

    sqlite3* connection_;
    bool readOnly_ = false;
    OidCounter oidCounter_;
    // Prepared at the first insert and kept: a transaction of many inserts
    // prepares it once.
    Statement insertItem_;
    Statement findUid_;
    SideRowWriter sideRows_;
    bool keptPropertiesTable_ = true;
    bool appointmentTimesTable_ = true;
};

}  // namespace ppc::pimstore
