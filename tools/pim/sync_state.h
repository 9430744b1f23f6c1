// What a pairing of a folder with the store looked like when it was last in
// step: per item its kind, UID, file name, the file's identity and content
// hash, and the hash of the store's record. Kept in the folder as a line an
// item in the order of their keys, read and written a line at a time.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "pimstore/item_record.h"
#include "sync_folder.h"

namespace ppc::pim::sync {

struct StateEntry {
    std::string fileName;
    FileIdentity identity;
    uint64_t contentHash = 0;
    uint64_t itemHash = 0;
    bool operator==(const StateEntry&) const = default;
};

// By kind and UID.
using ItemKey = std::pair<pimstore::ItemKind, std::u16string>;

// The order the store walks its items in (its UID index): by kind, then by
// the bytes of the UIDs in UTF-16LE, shorter first where one begins the other.
bool KeyLess(const ItemKey& one, const ItemKey& other);
struct KeyOrder {
    bool operator()(const ItemKey& one, const ItemKey& other) const { return KeyLess(one, other); }
};

// 64-bit FNV-1a: enough to tell a changed file or record from the one seen
// before; not a defence against a file made to collide.
uint64_t HashOfBytes(std::string_view bytes);
// Every field of the record but its oid, occurrences and UID included.
uint64_t HashOfRecord(const pimstore::ItemRecord& record);

// Whether a file of the entry's identity can be taken for the synced one
// unread. A file changed within the same tick of the clock as its last
// sync keeps its modification time (and, of the same size, its identity):
// only one whose time lies well before the state was written is trusted.
bool IdentityTrusted(const StateEntry& entry, const FileIdentity& now, int64_t stateWrittenAt);

// The state in a folder for the store file `storeName`, an entry at a time
// in key order. None (a first sync, matching by UID) when there is none, it
// was written for another store, or a line of it does not read. A state
// written in another order (by an earlier version, of UTF-8 UIDs) is read
// whole once and put in order.
class StateReader {
public:
    StateReader(const ItemFolder& folder, const std::string& storeName);
    // When it was written (nanoseconds since 1970); 0 for none.
    int64_t WrittenAt() const { return writtenAt_; }
    size_t Entries() const { return entries_; }
    // Back to the first entry.
    void Rewind();
    // The next entry; false after the last.
    bool Next(ItemKey& key, StateEntry& entry);
    // Whether the state holds `key`, which comes after every entry Next gave
    // but the last.
    bool Holds(const ItemKey& key) const;

private:
    // Checks every line; false when one does not read. `ordered` tells
    // whether they come in key order.
    bool Check(bool& ordered);
    const ItemFolder& folder_;
    int64_t writtenAt_ = 0;
    bool present_ = false;
    uint64_t firstEntry_ = 0, lastEntry_ = 0;
    std::optional<LineReader> lines_;
    std::vector<std::pair<ItemKey, StateEntry>> sorted_;
    bool fromSorted_ = false;
    size_t next_ = 0, entries_ = 0;
};

// The next state, an entry at a time in key order, into a new file that
// Commit puts in place of the old one.
class StateWriter {
public:
    StateWriter(const ItemFolder& folder, const std::string& storeName);
    void Add(const ItemKey& key, const StateEntry& entry);
    void Commit();

private:
    std::unique_ptr<NewFile> file_;
    std::string line_;
};

inline constexpr const char* StateFileName = "state";

}  // namespace ppc::pim::sync
