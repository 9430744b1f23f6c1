// Two-way sync of the store with a folder of one file per item (a vdir, as
// khard, khal, todoman and vdirsyncer keep them): what changed on either
// side since the pairing's last sync goes across, field by field.
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "pimstore/store.h"

namespace ppc::pim::sync {

// What a field changed on both sides to different values takes: both
// versions kept as two items, or the store's or the folder's version, the
// other one kept as a file in the folder's conflicts folder.
enum class ConflictPolicy { KeepBoth, Store, Folder };

struct Pairing {
    std::filesystem::path folder;
    std::vector<pimstore::ItemKind> kinds;  // contacts alone, or appointments and tasks
};

struct SyncOptions {
    ConflictPolicy policy = ConflictPolicy::KeepBoth;
    bool dryRun = false;
    // Called after each step that writes (a file, a store batch, the
    // state): a test throws from it to stand for a sync killed there.
    std::function<void()> afterStep;
};

struct DirectionCounts {
    size_t added = 0, changed = 0, deleted = 0, conflicts = 0;
    bool operator==(const DirectionCounts&) const = default;
};

struct SyncConflict {
    std::string uid;
    std::string fileName;
    std::vector<std::string> fields;
    std::string outcome;  // what was kept, and where the other version is
};

struct SyncReport {
    DirectionCounts toStore, toFolder;
    std::vector<SyncConflict> conflicts;
    // Files left alone (they do not read as one item), each with why.
    std::vector<std::string> leftAlone;
};

// Where the losing versions of conflicts are kept, in the paired folder.
inline constexpr const char* ConflictsFolderName = "pim-conflicts";
// The pairing's state and the last synced copy of each file.
inline constexpr const char* StateFolderName = ".pim-sync";

// `storeName` tells the store apart from others paired with the same folder.
// Throws StoreError when the folder or the store cannot be read or written;
// what was done before is finished by the next sync.
SyncReport SyncFolder(pimstore::Store& store, const std::string& storeName, const Pairing& pairing,
                      const SyncOptions& options);

}  // namespace ppc::pim::sync
