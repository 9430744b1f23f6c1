// What a pairing of a folder with the store looked like when it was last in
// step: per item its kind, UID, file name, the file's identity and content
// hash, and the hash of the store's record. Kept in the folder, written
// whole and atomically.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <utility>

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

// By kind and UID (UTF-8).
using ItemKey = std::pair<pimstore::ItemKind, std::string>;
using SyncState = std::map<ItemKey, StateEntry>;

// 64-bit FNV-1a: enough to tell a changed file or record from the one seen
// before; not a defence against a file made to collide.
uint64_t HashOfBytes(std::string_view bytes);
// Every field of the record but its oid, occurrences and UID included.
uint64_t HashOfRecord(const pimstore::ItemRecord& record);

// The state in `folder` for the store file `storeName`; empty when there is
// none, or it was written for another store (a first sync, matching by UID).
// `writtenAt` gets when it was written (nanoseconds since 1970).
SyncState ReadState(const ItemFolder& folder, const std::string& storeName, int64_t* writtenAt);
void WriteState(const ItemFolder& folder, const std::string& storeName, const SyncState& state);

// Whether a file of the entry's identity can be taken for the synced one
// unread. A file changed within the same tick of the clock as its last
// sync keeps its modification time (and, of the same size, its identity):
// only one whose time lies well before the state was written is trusted.
bool IdentityTrusted(const StateEntry& entry, const FileIdentity& now, int64_t stateWrittenAt);

inline constexpr const char* StateFileName = "state";

}  // namespace ppc::pim::sync
