// The sync of one folder with the store: both sides read, each item's
// course decided against the last state, then the steps taken in an order
// that a sync killed anywhere leaves for the next one to finish: the losing
// versions of conflicts first, then the store, the files, the synced copies
// and last the state. Every step is safe to repeat, and the next sync finds
// what a killed one did as equal on both sides.
#include "sync_engine.h"

#include <algorithm>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <sstream>

#include <pimstore.h>

#include "import_notes.h"
#include "kernel/unicode_text.h"
#include "store_access.h"
#include "sync_folder.h"
#include "sync_item_text.h"
#include "sync_merge.h"
#include "sync_patch.h"
#include "sync_state.h"

namespace ppc::pim::sync {

namespace {

using pimstore::ItemKind;
using pimstore::ItemRecord;

std::string Hex(uint64_t value) {
    std::ostringstream text;
    text << std::hex << value;
    return text.str();
}

std::string BaseName(uint64_t contentHash) { return "base-" + Hex(contentHash); }

// The record as its own file reads back: what a comparison with a file's
// record goes by, so that what the writer cannot say is not taken for a change.
ItemRecord AsWritten(const ItemRecord& record) {
    try {
        ItemRecord written = ItemOfText(TextOfItem(record));
        written.uid = record.uid;
        return written;
    } catch (const InputError&) {
        return record;
    }
}

// A UID as a file name: letters, digits and . _ @ - kept, others "_".
std::string FileStemOf(const std::string& uid) {
    std::string name;
    for (char character : uid) {
        const bool plain = (character >= 'a' && character <= 'z') || (character >= 'A' && character <= 'Z') ||
                           (character >= '0' && character <= '9') || character == '.' || character == '_' ||
                           character == '@' || character == '-';
        name += plain ? character : '_';
    }
    if (name.empty() || name.size() > 120 || name.front() == '.') name = "item-" + Hex(HashOfBytes(uid));
    return name;
}

// A file of the folder: its text and item are read when needed and let go
// once its course is decided, so that a large folder is never held whole.
struct FolderItem {
    std::string name;
    FileIdentity identity;
    uint64_t hash = 0;
    bool hashed = false;
    std::optional<std::string> text;
    // Held apart: a record is large beside an entry, and most entries never
    // need theirs.
    std::unique_ptr<ItemRecord> record;
};

// An item of the store, by its hash: the record itself is read when needed.
struct StoreItem {
    uint32_t oid = 0;
    uint64_t hash = 0;
};

class FolderSync {
public:
    FolderSync(pimstore::Store& store, const std::string& storeName, const Pairing& pairing, const SyncOptions& options)
        : store_(store), storeName_(storeName), pairing_(pairing), options_(options) {}

    SyncReport Run() {
        const bool writes = !options_.dryRun;
        std::error_code error;
        if (!writes && !std::filesystem::exists(pairing_.folder, error)) {
            ReadStore();
            report_.toFolder.added = storeItems_.size();
            return report_;
        }
        folder_.emplace(pairing_.folder, writes);
        if (writes || folder_->Exists(StateFolderName)) {
            stateFolder_.emplace(*folder_, StateFolderName, writes);
            if (writes && !stateFolder_->TryLock()) {
                throw StoreError("another sync of " + pairing_.folder.string() + " is running");
            }
            state_ = ReadState(*stateFolder_, storeName_, &stateWrittenAt_);
        }
        if (writes) {
            folder_->RemoveLeftovers();
            stateFolder_->RemoveLeftovers();
        }
        ReadFolder();
        ReadStore();
        // Every key of the three sides once, in order, without a set of them.
        auto stateAt = state_.begin();
        auto folderAt = folderItems_.begin();
        auto storeAt = storeItems_.begin();
        while (stateAt != state_.end() || folderAt != folderItems_.end() || storeAt != storeItems_.end()) {
            const ItemKey* next = nullptr;
            if (stateAt != state_.end()) next = &stateAt->first;
            if (folderAt != folderItems_.end() && (next == nullptr || folderAt->first < *next)) next = &folderAt->first;
            if (storeAt != storeItems_.end() && (next == nullptr || storeAt->first < *next)) next = &storeAt->first;
            const ItemKey key = *next;
            Decide(key);
            if (stateAt != state_.end() && stateAt->first == key) ++stateAt;
            if (folderAt != folderItems_.end() && folderAt->first == key) ++folderAt;
            if (storeAt != storeItems_.end() && storeAt->first == key) ++storeAt;
        }
        if (writes) Carry();
        return report_;
    }

private:
    bool Wanted(ItemKind kind) const {
        return std::find(pairing_.kinds.begin(), pairing_.kinds.end(), kind) != pairing_.kinds.end();
    }

    std::string Extension() const { return Wanted(ItemKind::Contact) ? ".vcf" : ".ics"; }

    void Step() const {
        if (options_.afterStep) options_.afterStep();
    }

    const std::string& TextOf(FolderItem& item) {
        if (!item.text) {
            item.text = folder_->Read(item.name, &item.identity);
            if (!item.text) throw StoreError((pairing_.folder / item.name).string() + " went away during the sync");
            if (item.hashed && HashOfBytes(*item.text) != item.hash) {
                throw StoreError((pairing_.folder / item.name).string() + " changed during the sync; sync again");
            }
        }
        return *item.text;
    }

    const ItemRecord& RecordOf(FolderItem& item) {
        if (!item.record) item.record = std::make_unique<ItemRecord>(ItemOfText(TextOf(item)));
        return *item.record;
    }

    void LeaveAlone(const std::string& name, const std::string& why) {
        report_.leftAlone.push_back((pairing_.folder / name).string() + ": " + why + "; left alone");
        takenNames_.insert(name);
    }

    void ReadFolder() {
        std::map<std::string, ItemKey> keyOfName;
        for (const auto& [key, entry] : state_) keyOfName.emplace(entry.fileName, key);
        for (const FolderEntry& entry : folder_->Files()) {
            takenNames_.insert(entry.name);
            const std::filesystem::path name(entry.name);
            if (name.extension() != Extension()) continue;
            FolderItem item{entry.name, entry.identity, 0, false, std::nullopt, nullptr};
            const auto known = keyOfName.find(entry.name);
            // The identity the file had when last synced: its content is the
            // synced one, unread.
            if (known != keyOfName.end() && IdentityTrusted(state_.at(known->second), entry.identity, stateWrittenAt_)) {
                item.hash = state_.at(known->second).contentHash;
                item.hashed = true;
                Place(known->second, std::move(item));
                continue;
            }
            TextOf(item);
            item.hash = HashOfBytes(*item.text);
            item.hashed = true;
            if (known != keyOfName.end() && state_.at(known->second).contentHash == item.hash) {
                item.text.reset();
                Place(known->second, std::move(item));
                continue;
            }
            try {
                const ItemRecord& record = RecordOf(item);
                if (!Wanted(record.kind)) {
                    LeaveAlone(entry.name, std::string("holds a ") + std::string(pimstore::KindName(record.kind)) +
                                               ", which this folder is not synced for");
                    if (known != keyOfName.end()) frozen_.insert(known->second);
                    continue;
                }
                ItemKey key{record.kind, kernel::ToUtf8(record.uid)};
                item.text.reset();
                item.record.reset();
                Place(key, std::move(item));
            } catch (const InputError& error) {
                LeaveAlone(entry.name + ":" + std::to_string(error.line), error.what());
                takenNames_.insert(entry.name);
                // Its item stays as it was on both sides.
                if (known != keyOfName.end()) frozen_.insert(known->second);
            }
        }
    }

    void Place(const ItemKey& key, FolderItem item) {
        if (const auto existing = folderItems_.find(key); existing != folderItems_.end()) {
            LeaveAlone(item.name, "has the UID of " + existing->second.name);
            return;
        }
        folderItems_.emplace(key, std::move(item));
    }

    void ReadStore() {
        for (ItemKind kind : pairing_.kinds) {
            auto walk = store_.WalkWhole(kind);
            if (!walk) throw StoreError("the store cannot be read");
            ItemRecord record;
            HRESULT result;
            while ((result = walk->Next(record)) == S_OK) {
                storeItems_[{kind, kernel::ToUtf8(record.uid)}] = {record.oid, HashOfRecord(record)};
            }
            Check(result, "reading the store");
        }
    }

    std::optional<ItemRecord> BaseOf(const StateEntry& entry) {
        const auto text = BaseTextOf(entry);
        if (!text) return std::nullopt;
        try {
            return ItemOfText(*text);
        } catch (const InputError&) {
            return std::nullopt;
        }
    }

    // The synced copies are written without waiting for the disk: one a
    // power cut spoilt is no copy (the merge then takes every difference for
    // a conflict, losing nothing).
    std::optional<std::string> BaseTextOf(const StateEntry& entry) {
        if (!stateFolder_) return std::nullopt;
        auto text = stateFolder_->Read(BaseName(entry.contentHash));
        if (text && HashOfBytes(*text) != entry.contentHash) return std::nullopt;
        return text;
    }

    std::string NewFileName(const std::string& uid) {
        const std::string stem = FileStemOf(uid);
        std::string name = stem + Extension();
        for (int number = 2; takenNames_.count(name) != 0; ++number) name = stem + "-" + std::to_string(number) + Extension();
        takenNames_.insert(name);
        return name;
    }

    // The planned steps.
    // A file to write: its text, or (for an item new in the store) the
    // store's item to write it from when its turn comes.
    struct FileWrite {
        ItemKey key;
        std::string name, text;
        uint32_t fromOid = 0;
    };
    // An item to save: the record, or (for a file's item as it stands) none,
    // read from the file when its turn comes.
    struct StoreSave {
        ItemKey key;
        std::optional<ItemRecord> record;
        uint32_t oid = 0;  // saved as
    };

    void SaveToStore(const ItemKey& key, std::optional<ItemRecord> record) { saves_.push_back({key, std::move(record)}); }

    void WriteToFolder(const ItemKey& key, const std::string& name, std::string text, uint32_t fromOid = 0) {
        writes_.push_back({key, name, std::move(text), fromOid});
    }

    ItemRecord ReadRecord(uint32_t oid) {
        ItemRecord record;
        Check(store_.Read(oid, record), "reading an item of the store");
        return record;
    }

    // Keeps what the state says, with the file as it stands.
    void KeepEntry(const ItemKey& key, const FolderItem& item, uint64_t itemHash) {
        next_[key] = {item.name, item.identity, item.hash, itemHash};
    }

    void Decide(const ItemKey& key) {
        const auto stateFound = state_.find(key);
        const StateEntry* entry = stateFound == state_.end() ? nullptr : &stateFound->second;
        if (frozen_.count(key) != 0) {
            next_[key] = *entry;
            return;
        }
        const auto folderFound = folderItems_.find(key);
        FolderItem* item = folderFound == folderItems_.end() ? nullptr : &folderFound->second;
        const auto storeFound = storeItems_.find(key);
        const StoreItem* stored = storeFound == storeItems_.end() ? nullptr : &storeFound->second;
        const bool folderChanged = item != nullptr && (entry == nullptr || item->hash != entry->contentHash);
        const bool storeChanged = stored != nullptr && (entry == nullptr || stored->hash != entry->itemHash);
        Decide(key, entry, item, stored, folderChanged, storeChanged);
        if (item != nullptr) {
            item->text.reset();
            item->record.reset();
        }
    }

    void Decide(const ItemKey& key, const StateEntry* entry, FolderItem* item, const StoreItem* stored, bool folderChanged,
                bool storeChanged) {
        std::optional<ItemRecord> loaded;
        auto record = [&]() -> const ItemRecord& {
            if (!loaded) loaded = ReadRecord(stored->oid);
            return *loaded;
        };
        if (item != nullptr && stored == nullptr) {
            if (entry != nullptr && !folderChanged) {
                removes_.push_back(item->name);
                ++report_.toFolder.deleted;
                return;
            }
            // New in the folder, or changed there while deleted in the store.
            SaveToStore(key, std::nullopt);
            next_[key] = {item->name, item->identity, item->hash, 0};
            ++report_.toStore.added;
            return;
        }
        if (item == nullptr && stored != nullptr) {
            if (entry != nullptr && !storeChanged) {
                deletes_.push_back(stored->oid);
                ++report_.toStore.deleted;
                return;
            }
            // New in the store, or changed there while deleted in the folder:
            // from the synced copy, when there is one, so that its other lines stay.
            std::string text;
            if (entry != nullptr) {
                if (const auto baseText = BaseTextOf(*entry)) {
                    if (const auto base = BaseOf(*entry)) {
                        text = PatchedText(*baseText, *base, AsWritten(record()), TextOfItem(record()));
                    }
                }
            }
            const std::string name = entry != nullptr && !folder_->Exists(entry->fileName) && takenNames_.insert(entry->fileName).second
                                         ? entry->fileName
                                         : NewFileName(key.second);
            WriteToFolder(key, name, text, text.empty() ? stored->oid : 0);
            next_[key] = {name, {}, 0, stored->hash};
            ++report_.toFolder.added;
            return;
        }
        if (item == nullptr && stored == nullptr) return;  // gone on both sides
        if (!folderChanged && !storeChanged) {
            KeepEntry(key, *item, stored->hash);
            return;
        }
        if (folderChanged && !storeChanged && entry != nullptr) {
            SaveToStore(key, std::nullopt);
            next_[key] = {item->name, item->identity, item->hash, 0};
            ++report_.toStore.changed;
            return;
        }
        if (storeChanged && !folderChanged) {
            const std::string text = PatchedText(TextOf(*item), RecordOf(*item), AsWritten(record()), TextOfItem(record()));
            if (text != TextOf(*item)) {
                WriteToFolder(key, item->name, text);
                ++report_.toFolder.changed;
                next_[key] = {item->name, {}, 0, stored->hash};
            } else {
                KeepEntry(key, *item, stored->hash);
            }
            return;
        }
        Reconcile(key, entry, *item, record());
    }

    // Changed on both sides (or met for the first time on both).
    void Reconcile(const ItemKey& key, const StateEntry* entry, FolderItem& item, const ItemRecord& record) {
        const std::optional<ItemRecord> base = entry != nullptr ? BaseOf(*entry) : std::nullopt;
        const ItemRecord folderRecord = RecordOf(item);
        const ItemRecord storeRecord = AsWritten(record);
        const bool storeWins = options_.policy != ConflictPolicy::Folder;
        const MergeResult merge = Merge(base ? &*base : nullptr, storeRecord, folderRecord, storeWins);
        // The store's own record, not as its file reads back: what the
        // writer cannot say stays in the store.
        ItemRecord merged = record;
        for (const FieldName& field : merge.fromFolder) TakeField(field, folderRecord, merged);
        const ItemRecord mergedAsWritten = AsWritten(merged);
        if (!merge.conflicts.empty()) {
            SyncConflict conflict{key.second, item.name, {}, {}};
            for (const FieldName& field : merge.conflicts) conflict.fields.push_back(NameOf(field));
            const std::string stem = std::filesystem::path(item.name).stem().string();
            if (options_.policy == ConflictPolicy::KeepBoth) {
                // The folder's version as an item of its own, under a UID made
                // from it, so that a repeated sync makes the same one.
                const std::string uid = key.second + "-conflict-" + Hex(item.hash).substr(0, 8);
                const ItemKey copyKey{key.first, uid};
                std::string name = stem + "-conflict-" + Hex(item.hash).substr(0, 8) + Extension();
                conflict.outcome = "both kept: the store's version in " + item.name + ", the folder's as a new item in " + name;
                if (folderItems_.count(copyKey) == 0 && state_.count(copyKey) == 0) {
                    takenNames_.insert(name);
                    const std::string text = WithUid(TextOf(item), uid);
                    copies_.push_back({copyKey, name, text});
                    ItemRecord copy = folderRecord;
                    copy.uid = kernel::ToUtf16(uid);
                    copy.oid = 0;
                    SaveToStore(copyKey, copy);
                    next_[copyKey] = {name, {}, HashOfBytes(text), 0};
                    ++report_.toStore.added;
                }
                ++report_.toStore.conflicts;
            } else {
                const bool storeKept = options_.policy == ConflictPolicy::Store;
                const std::string loser = storeKept ? TextOf(item)
                                                    : PatchedText(TextOf(item), folderRecord, storeRecord, TextOfItem(record));
                const std::string name = stem + (storeKept ? ".folder-" : ".store-") + Hex(HashOfBytes(loser)).substr(0, 8) + Extension();
                losers_.push_back({key, name, loser});
                conflict.outcome = std::string(storeKept ? "the store's version kept, the folder's" : "the folder's version kept, the store's") +
                                   " in " + (pairing_.folder / ConflictsFolderName / name).string();
                ++(storeKept ? report_.toFolder.conflicts : report_.toStore.conflicts);
            }
            report_.conflicts.push_back(conflict);
        }
        const bool storeMoves = !merge.fromFolder.empty();
        const bool folderMoves = !ChangedFields(folderRecord, mergedAsWritten).empty();
        if (storeMoves) {
            SaveToStore(key, merged);
            ++report_.toStore.changed;
        }
        if (folderMoves) {
            const std::string text = PatchedText(TextOf(item), folderRecord, mergedAsWritten, TextOfItem(merged));
            WriteToFolder(key, item.name, text);
            ++report_.toFolder.changed;
            next_[key] = {item.name, {}, 0, storeMoves ? 0 : HashOfRecord(record)};
        } else {
            next_[key] = {item.name, item.identity, item.hash, storeMoves ? 0 : HashOfRecord(record)};
        }
    }

    void Carry() {
        if (!losers_.empty()) {
            const ItemFolder conflicts(*folder_, ConflictsFolderName, true);
            for (const FileWrite& loser : losers_) {
                if (!conflicts.Exists(loser.name)) conflicts.Write(loser.name, loser.text);
                Step();
            }
        }
        for (const FileWrite& copy : copies_) {
            next_[copy.key].identity = folder_->Write(copy.name, copy.text, false);
            Step();
            WriteBase(copy.text);
        }
        if (!saves_.empty()) {
            Check(store_.SaveEachByUid(
                      [&](const pimstore::Store::SaveOne& save) {
                          for (StoreSave& planned : saves_) {
                              ItemRecord record = planned.record ? *planned.record : RecordOf(folderItems_.at(planned.key));
                              record.oid = 0;
                              Check(save(record), "saving an item of " + pairing_.folder.string());
                              planned.oid = record.oid;
                              if (const auto found = folderItems_.find(planned.key); found != folderItems_.end()) {
                                  found->second.record.reset();
                                  found->second.text.reset();
                              }
                              Step();
                          }
                      },
                      nullptr),
                  "saving the items of " + pairing_.folder.string());
            Step();
            for (const StoreSave& planned : saves_) next_[planned.key].itemHash = HashOfRecord(ReadRecord(planned.oid));
        }
        for (uint32_t oid : deletes_) {
            const HRESULT result = store_.Delete(oid);
            if (result != E_POOM_NOITEM) Check(result, "deleting an item");
            Step();
        }
        for (const FileWrite& write : writes_) {
            const std::string text = write.fromOid != 0 ? TextOfItem(ReadRecord(write.fromOid)) : write.text;
            // A file that replaces one waits for the disk: a user's file is
            // never left half written; a new one is flushed with the others.
            next_[write.key].identity = folder_->Write(write.name, text, folder_->Exists(write.name));
            next_[write.key].contentHash = HashOfBytes(text);
            Step();
            WriteBase(text);
        }
        for (const std::string& name : removes_) {
            folder_->Remove(name);
            Step();
        }
        // The synced copy of each file, for the next merge, before the state
        // that names it.
        std::set<std::string> bases;
        for (const auto& [key, entry] : next_) {
            const std::string name = BaseName(entry.contentHash);
            bases.insert(name);
            if (stateFolder_->Exists(name)) continue;
            const auto found = folderItems_.find(key);
            if (found == folderItems_.end()) continue;
            WriteBase(TextOf(found->second));
            found->second.text.reset();
        }
        folder_->Flush();
        WriteState(*stateFolder_, storeName_, next_);
        stateFolder_->Flush();
        Step();
        for (const FolderEntry& file : stateFolder_->Files()) {
            if (file.name.rfind("base-", 0) == 0 && bases.count(file.name) == 0) stateFolder_->Remove(file.name);
        }
    }

    // The synced copy of a file, for the next merge: before the state that
    // names it.
    void WriteBase(const std::string& text) {
        const std::string name = BaseName(HashOfBytes(text));
        if (stateFolder_->Exists(name)) return;
        stateFolder_->Write(name, text, false);
        Step();
    }

    pimstore::Store& store_;
    const std::string& storeName_;
    const Pairing& pairing_;
    const SyncOptions& options_;
    std::optional<ItemFolder> folder_, stateFolder_;
    SyncState state_, next_;
    int64_t stateWrittenAt_ = 0;
    std::map<ItemKey, FolderItem> folderItems_;
    // FIXME: an entry per item on each side and in the state (about 1 kB an
    // item at its peak, all told): keys as hashes of the UIDs, and the state
    // read and written a line at a time, would bring the 100,000-item
    // sample's 110 MB down to the export's.
    std::map<ItemKey, StoreItem> storeItems_;
    std::set<ItemKey> frozen_;
    std::set<std::string> takenNames_;
    std::vector<FileWrite> losers_, copies_, writes_;
    std::vector<StoreSave> saves_;
    std::vector<uint32_t> deletes_;
    std::vector<std::string> removes_;
    SyncReport report_;
};

}  // namespace

SyncReport SyncFolder(pimstore::Store& store, const std::string& storeName, const Pairing& pairing,
                      const SyncOptions& options) {
    return FolderSync(store, storeName, pairing, options).Run();
}

}  // namespace ppc::pim::sync
