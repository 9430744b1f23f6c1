// The PIM store: one SQLite database in the device root ("\pim.vol"), in WAL
// mode so that one process may write while others read. Every save is one
// transaction; oids come from a counter kept in the database, so none is
// ever given out twice, even after deletes.
#pragma once


#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>

#include <objbase.h>

#include "pimstore/item_record.h"
#include "pimstore/item_texts.h"
#include "pimstore/restriction.h"
#include "pimstore/sqlite_statement.h"

namespace ppc::pimstore {

inline constexpr char16_t StoreDevicePath[] = u"\\pim.vol";
// How long a store locked by another program is waited for.
inline constexpr int BusyTimeoutMilliseconds = 5000;
inline constexpr uint64_t HighestOid = 0xFFFFFFFF;

// A walk over one kind's items matching a condition, in ascending oid order:
// one prepared statement stepped once per item.
class ItemWalk {
public:
    explicit ItemWalk(Statement statement) : statement_(std::move(statement)) {}
    // S_OK with the next item, S_FALSE at the end, or a failure.
    HRESULT Next(ItemRecord& record);
    // The same, with the item's texts left in one block rather than in the
    // record: what the object model's FindNext uses.
    HRESULT Next(ItemRecord& record, ItemTexts& texts);

private:
    Statement statement_;
    bool finished_ = false;
};

// Whether opening a missing store file makes a new, empty one.
enum class OpenMode { CreateWhenMissing, ExistingOnly };

class Store {
public:
    // Opens the store file (creating it when missing, unless told otherwise).
    // Nothing on failure, with the reason in `error`.
    static std::shared_ptr<Store> Open(const std::filesystem::path& file, std::string* error = nullptr,
                                       OpenMode mode = OpenMode::CreateWhenMissing);
    // The host file of "\pim.vol" in the device root.
    static std::optional<std::filesystem::path> DeviceFile();

    ~Store();
    Store(const Store&) = delete;
    Store& operator=(const Store&) = delete;

    // S_OK and the item, E_POOM_NOITEM, or another failure.
    HRESULT Read(uint32_t oid, ItemRecord& record);
    // Inserts a new item (oid 0: gives it the next oid, and a new UID when it
    // has none) or replaces a stored one (whose UID stays as it was).
    HRESULT Save(ItemRecord& record);
    // Saves many new or stored items in one transaction: all or none.
    HRESULT SaveAll(std::span<ItemRecord> records);
    // Saves items that came from another calendar or address book, in one
    // transaction: an item whose UID the store holds for its kind replaces
    // that item (which keeps its oid), the others are added. `replaced`
    // counts the replaced ones.
    HRESULT SaveAllByUid(std::span<ItemRecord> records, size_t* replaced);
    HRESULT Delete(uint32_t oid);
    std::optional<uint64_t> NextOid();
    // Moves the counter on; it never goes back to an oid given out before.
    HRESULT SetNextOid(uint64_t next, std::string* error);
    std::optional<int64_t> Count(ItemKind kind);
    // A walk over the items of `kind` that match `condition`, or nothing when
    // the statement cannot be prepared.
    std::unique_ptr<ItemWalk> Walk(ItemKind kind, const SqlCondition& condition);
    // A walk over every item of `kind` with every column, the UID included.
    std::unique_ptr<ItemWalk> WalkWhole(ItemKind kind);
    // The item of `kind` that was given this UID, if any.
    std::optional<uint32_t> FindUid(ItemKind kind, std::u16string_view uid);

    sqlite3* Connection() const { return connection_; }

private:
    explicit Store(sqlite3* connection) : connection_(connection) {}
    bool Prepare(std::string* error);
    bool HasSchema();
    int Version();
    bool Execute(const char* sql);
    HRESULT Insert(ItemRecord& record);
    HRESULT Update(const ItemRecord& record);

    sqlite3* connection_;
};

// The columns every item query selects, in the order RecordOfRow reads them.
extern const char* const ItemColumns;
ItemRecord RecordOfRow(const Statement& statement);
// Everything but the texts into `record` (which it resets), the texts into `texts`.
void ReadRow(const Statement& statement, ItemRecord& record, ItemTexts& texts);
HRESULT ResultOfSqlite(int code);

}  // namespace ppc::pimstore
