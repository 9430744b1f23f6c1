// The sync of one folder with the store: the state, the store and the
// folder walked together in key order, each item's course decided and taken
// as it comes, so that neither side is held whole. A killed sync leaves the
// next one to finish: for each item the losing version of a conflict is
// kept first, then the other steps; the store's changes are committed a
// stretch of keys at a time, and the next state replaces the last one only
// after everything else. Every step is safe to repeat, and the next sync finds
// what a killed one did as equal on both sides.
#include "sync_engine.h"

#include <algorithm>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <sstream>

#include <pimstore.h>

#include "item_file_name.h"
#include "import_notes.h"
#include "kernel/unicode_text.h"
#include "store_access.h"
#include "sync_folder.h"
#include "sync_item_text.h"
#include "sync_merge.h"
#include "sync_patch.h"
#include "sync_state.h"
#include "sync_store_walk.h"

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

std::optional<uint64_t> HashOfBaseName(const std::string& name) {
    if (name.size() <= 5 || name.size() > 21 || name.find_first_not_of("0123456789abcdef", 5) != std::string::npos) {
        return std::nullopt;
    }
    return std::stoull(name.substr(5), nullptr, 16);
}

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

// A UID as a file name; one that cannot be is named by the UID's hash.
std::string FileStemOf(const std::string& uid) {
    return FileStemOfUid(uid).value_or("item-" + Hex(HashOfBytes(uid)));
}

// A file of the folder: its text and item are read when needed and let go
// once its course is decided.
struct FolderItem {
    std::string name;
    FileIdentity identity;
    uint64_t hash = 0;
    bool hashed = false;
    std::optional<std::string> text;
    std::unique_ptr<ItemRecord> record;
};

// The synced copies the next state names, by their hashes, in a filter of
// fixed size: a copy it does not hold is named by none and goes; of the few
// it holds by chance (about 3 in 100 at a million items) each stays until a
// later sync.
class CopyFilter {
public:
    void Add(uint64_t hash) {
        for (int index = 0; index < Probes; ++index) {
            const uint64_t bit = Bit(hash, index);
            bits_[bit / 64] |= uint64_t(1) << (bit % 64);
        }
    }
    bool MayHold(uint64_t hash) const {
        for (int index = 0; index < Probes; ++index) {
            const uint64_t bit = Bit(hash, index);
            if ((bits_[bit / 64] & (uint64_t(1) << (bit % 64))) == 0) return false;
        }
        return true;
    }

private:
    static constexpr uint64_t Bits = uint64_t(1) << 23;  // 1 MB
    static constexpr int Probes = 3;
    static uint64_t Bit(uint64_t hash, int index) {
        uint64_t mixed = (hash ^ (0x9E3779B97F4A7C15ull * uint64_t(index + 1))) * 0xBF58476D1CE4E5B9ull;
        mixed ^= mixed >> 31;
        return mixed & (Bits - 1);
    }
    std::vector<uint64_t> bits_ = std::vector<uint64_t>(Bits / 64);
};

// Keys walked in one transaction of the store.
constexpr size_t KeysATransaction = 1000;

// A kept conflict's copy, written to the folder where its conflict was met,
// saved to the store when the walk reaches its key.
struct PendingCopy {
    StateEntry entry;
    ItemRecord record;
};

class FolderSync {
public:
    FolderSync(pimstore::Store& store, const std::string& storeName, const Pairing& pairing, const SyncOptions& options)
        : store_(store), storeName_(storeName), pairing_(pairing), options_(options) {}

    SyncReport Run() {
        writes_ = !options_.dryRun;
        std::error_code error;
        if (!writes_ && !std::filesystem::exists(pairing_.folder, error)) {
            StoreWalk walk(store_, pairing_.kinds);
            StoreItem item;
            std::optional<ItemKey> last;
            while (walk.Next(item)) {
                if (!last || *last != item.key) ++report_.toFolder.added;
                last = item.key;
            }
            return report_;
        }
        folder_.emplace(pairing_.folder, writes_);
        if (writes_ || folder_->Exists(StateFolderName)) {
            stateFolder_.emplace(*folder_, StateFolderName, writes_);
            if (writes_ && !stateFolder_->TryLock()) {
                throw StoreError("another sync of " + pairing_.folder.string() + " is running");
            }
            if (writes_) {
                folder_->RemoveLeftovers();
                stateFolder_->RemoveLeftovers();
            }
            state_.emplace(*stateFolder_, storeName_);
        }
        ReadChangedFiles();
        ReadNewFiles();
        StartWalk();
        if (writes_) {
            next_.emplace(*stateFolder_, storeName_);
            // One transaction of the store's changes for each stretch of
            // keys: other programs write the store between two.
            for (bool more = true; more;) {
                Check(store_.SaveEachByUid(
                          [&](const pimstore::Store::SaveOne& save) {
                              save_ = &save;
                              more = WalkSome(KeysATransaction);
                              save_ = nullptr;
                          },
                          nullptr),
                      "saving the items of " + pairing_.folder.string());
                Step();
            }
            Finish();
        } else {
            while (WalkSome(KeysATransaction)) {
            }
        }
        return report_;
    }

private:
    bool Wanted(ItemKind kind) const {
        return std::find(pairing_.kinds.begin(), pairing_.kinds.end(), kind) != pairing_.kinds.end();
    }

    std::string Extension() const { return Wanted(ItemKind::Contact) ? ".vcf" : ".ics"; }

    bool HasExtension(const std::string& name) const { return std::filesystem::path(name).extension() == Extension(); }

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
    }

    // The file a state entry names as it stands now: nothing when it is gone,
    // else with its hash, read when its identity is not the synced one's.
    std::optional<FolderItem> FileOf(const StateEntry& entry) {
        if (!HasExtension(entry.fileName)) return std::nullopt;
        const auto identity = folder_->Identity(entry.fileName);
        if (!identity) return std::nullopt;
        FolderItem item{entry.fileName, *identity, 0, false, std::nullopt, nullptr};
        if (IdentityTrusted(entry, *identity, state_->WrittenAt())) {
            item.hash = entry.contentHash;
        } else {
            item.text = folder_->Read(item.name, &item.identity);
            if (!item.text) return std::nullopt;
            item.hash = HashOfBytes(*item.text);
        }
        item.hashed = true;
        return item;
    }

    // The state's files that changed since the last sync: those that no
    // longer read, or now hold another item, are found before the walk,
    // which meets their items at other keys than the state's.
    void ReadChangedFiles() {
        if (!state_) return;
        ItemKey key;
        StateEntry entry;
        state_->Rewind();
        stateNames_.reserve(state_->Entries());
        while (state_->Next(key, entry)) {
            stateNames_.push_back(HashOfBytes(entry.fileName));
            auto item = FileOf(entry);
            if (!item || item->hash == entry.contentHash) continue;
            try {
                const ItemRecord& record = RecordOf(*item);
                if (!Wanted(record.kind)) {
                    LeaveAlone(entry.fileName, std::string("holds a ") + std::string(pimstore::KindName(record.kind)) +
                                                   ", which this folder is not synced for");
                    frozen_.insert(key);
                    continue;
                }
                ItemKey now{record.kind, record.uid};
                if (now == key) continue;
                moved_.insert(entry.fileName);
                item->text.reset();
                item->record.reset();
                Place(now, std::move(*item));
            } catch (const InputError& error) {
                LeaveAlone(entry.fileName + ":" + std::to_string(error.line), error.what());
                // Its item stays as it was on both sides.
                frozen_.insert(key);
            }
        }
        std::sort(stateNames_.begin(), stateNames_.end());
    }

    // The files the state does not name: new ones, each read for its key.
    // FIXME: a file is told from the state's by the hash of its name: a new
    // file whose name's hash is that of one of theirs (a chance in about
    // 2^64 over the number of items) waits for a sync after a rename.
    void ReadNewFiles() {
        folder_->ForEachFile([&](const FolderEntry& entry) {
            if (!HasExtension(entry.name)) return;
            if (std::binary_search(stateNames_.begin(), stateNames_.end(), HashOfBytes(entry.name))) return;
            FolderItem item{entry.name, entry.identity, 0, false, std::nullopt, nullptr};
            TextOf(item);
            item.hash = HashOfBytes(*item.text);
            item.hashed = true;
            try {
                const ItemRecord& record = RecordOf(item);
                if (!Wanted(record.kind)) {
                    LeaveAlone(entry.name, std::string("holds a ") + std::string(pimstore::KindName(record.kind)) +
                                               ", which this folder is not synced for");
                    return;
                }
                ItemKey key{record.kind, record.uid};
                item.text.reset();
                item.record.reset();
                Place(key, std::move(item));
            } catch (const InputError& error) {
                LeaveAlone(entry.name + ":" + std::to_string(error.line), error.what());
            }
        });
        stateNames_ = {};
    }

    void Place(const ItemKey& key, FolderItem item) {
        if (const auto existing = newFiles_.find(key); existing != newFiles_.end()) {
            LeaveAlone(item.name, "has the UID of " + existing->second.name);
            return;
        }
        newFiles_.emplace(key, std::move(item));
    }

    void StartWalk() {
        storeWalk_.emplace(store_, pairing_.kinds);
        stored_.emplace();
        if (!storeWalk_->Next(*stored_)) stored_.reset();
        if (state_) {
            state_->Rewind();
            entry_.emplace();
            if (!state_->Next(entry_->first, entry_->second)) entry_.reset();
        }
        newFile_ = newFiles_.begin();
    }

    // Every key of the state, the store, the new files and the kept copies
    // once, in order: up to `keys` of them; false once there are no more.
    bool WalkSome(size_t keys) {
        for (size_t done = 0; done < keys; ++done) {
            const ItemKey* next = nullptr;
            auto consider = [&](const ItemKey& key) {
                if (next == nullptr || KeyLess(key, *next)) next = &key;
            };
            if (entry_) consider(entry_->first);
            if (stored_) consider(stored_->key);
            if (newFile_ != newFiles_.end()) consider(newFile_->first);
            if (!pending_.empty()) consider(pending_.begin()->first);
            if (next == nullptr) return false;
            const ItemKey key = *next;
            std::optional<StateEntry> stateEntry;
            if (entry_ && entry_->first == key) {
                stateEntry = std::move(entry_->second);
                if (!state_->Next(entry_->first, entry_->second)) entry_.reset();
            }
            // Of items of one UID, the last saved, as the store finds them.
            std::optional<StoreItem> storeItem;
            while (stored_ && stored_->key == key) {
                storeItem = *stored_;
                if (!storeWalk_->Next(*stored_)) stored_.reset();
            }
            std::optional<FolderItem> placed;
            if (newFile_ != newFiles_.end() && newFile_->first == key) {
                placed = std::move(newFile_->second);
                newFile_ = newFiles_.erase(newFile_);
            }
            std::optional<PendingCopy> copy;
            if (const auto found = pending_.find(key); found != pending_.end()) {
                copy = std::move(found->second);
                pending_.erase(found);
            }
            Decide(key, stateEntry ? &*stateEntry : nullptr, std::move(placed), storeItem ? &*storeItem : nullptr,
                   std::move(copy));
        }
        return true;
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

    // Files are written as the walk goes: a name is free when no file has it.
    std::string NewFileName(const std::u16string& uid) {
        const std::string stem = FileStemOf(kernel::ToUtf8(uid));
        std::string name = stem + Extension();
        for (int number = 2; folder_->Exists(name); ++number) name = stem + "-" + std::to_string(number) + Extension();
        return name;
    }

    ItemRecord ReadRecord(uint32_t oid) {
        ItemRecord record;
        Check(store_.Read(oid, record), "reading an item of the store");
        return record;
    }

    // Saves the record (none: the file's item as it stands), and gives the
    // hash of the item as the store kept it.
    uint64_t SaveToStore(std::optional<ItemRecord> planned, FolderItem* item) {
        if (!writes_) return 0;
        ItemRecord record = planned ? std::move(*planned) : RecordOf(*item);
        record.oid = 0;
        Check((*save_)(record), "saving an item of " + pairing_.folder.string());
        Step();
        return HashOfRecord(ReadRecord(record.oid));
    }

    // Writes the file and its synced copy, into the entry's identity and hash.
    void WriteToFolder(const std::string& name, const std::string& text, StateEntry& entry) {
        entry.fileName = name;
        if (!writes_) return;
        // A file that replaces one waits for the disk: a user's file is
        // never left half written; a new one is flushed with the others.
        entry.identity = folder_->Write(name, text, folder_->Exists(name));
        entry.contentHash = HashOfBytes(text);
        Step();
        WriteBase(text);
    }

    // The key's entry in the next state, after the synced copy of its file
    // that the next merge goes by.
    void Keep(const ItemKey& key, const StateEntry& entry, FolderItem* item) {
        if (!writes_) return;
        if (item != nullptr && !stateFolder_->Exists(BaseName(entry.contentHash))) WriteBase(TextOf(*item));
        bases_.Add(entry.contentHash);
        next_->Add(key, entry);
    }

    void Decide(const ItemKey& key, const StateEntry* entry, std::optional<FolderItem> placed, const StoreItem* stored,
                std::optional<PendingCopy> copy) {
        if (frozen_.count(key) != 0) {
            Keep(key, *entry, nullptr);
            return;
        }
        std::optional<FolderItem> item;
        if (entry != nullptr && moved_.count(entry->fileName) == 0) item = FileOf(*entry);
        if (item && item->hash != entry->contentHash) {
            // Found before the walk to hold this item: it must still.
            bool same = false;
            try {
                const ItemRecord& record = RecordOf(*item);
                same = record.kind == key.first && record.uid == key.second;
            } catch (const InputError&) {
            }
            if (!same) throw StoreError((pairing_.folder / item->name).string() + " changed during the sync; sync again");
        }
        if (placed) {
            if (item) {
                LeaveAlone(placed->name, "has the UID of " + item->name);
            } else {
                item = std::move(placed);
            }
        }
        if (copy) {
            // Its file was written where its conflict was met.
            copy->entry.itemHash = SaveToStore(std::move(copy->record), nullptr);
            Keep(key, copy->entry, nullptr);
            return;
        }
        FolderItem* file = item ? &*item : nullptr;
        const bool folderChanged = file != nullptr && (entry == nullptr || file->hash != entry->contentHash);
        const bool storeChanged = stored != nullptr && (entry == nullptr || stored->hash != entry->itemHash);
        Decide(key, entry, file, stored, folderChanged, storeChanged);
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
                if (writes_) {
                    folder_->Remove(item->name);
                    Step();
                }
                ++report_.toFolder.deleted;
                return;
            }
            // New in the folder, or changed there while deleted in the store.
            const uint64_t itemHash = SaveToStore(std::nullopt, item);
            Keep(key, {item->name, item->identity, item->hash, itemHash}, item);
            ++report_.toStore.added;
            return;
        }
        if (item == nullptr && stored != nullptr) {
            if (entry != nullptr && !storeChanged) {
                if (writes_) {
                    const HRESULT result = store_.Delete(stored->oid);
                    if (result != E_POOM_NOITEM) Check(result, "deleting an item");
                    Step();
                }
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
            if (text.empty()) text = TextOfItem(record());
            const std::string name =
                entry != nullptr && !folder_->Exists(entry->fileName) ? entry->fileName : NewFileName(key.second);
            StateEntry next{name, {}, 0, stored->hash};
            WriteToFolder(name, text, next);
            Keep(key, next, nullptr);
            ++report_.toFolder.added;
            return;
        }
        if (item == nullptr && stored == nullptr) return;  // gone on both sides
        if (!folderChanged && !storeChanged) {
            Keep(key, {item->name, item->identity, item->hash, stored->hash}, item);
            return;
        }
        if (folderChanged && !storeChanged && entry != nullptr) {
            const uint64_t itemHash = SaveToStore(std::nullopt, item);
            Keep(key, {item->name, item->identity, item->hash, itemHash}, item);
            ++report_.toStore.changed;
            return;
        }
        if (storeChanged && !folderChanged) {
            const std::string text = PatchedText(TextOf(*item), RecordOf(*item), AsWritten(record()), TextOfItem(record()));
            if (text != TextOf(*item)) {
                StateEntry next{item->name, {}, 0, stored->hash};
                WriteToFolder(item->name, text, next);
                Keep(key, next, nullptr);
                ++report_.toFolder.changed;
            } else {
                Keep(key, {item->name, item->identity, item->hash, stored->hash}, item);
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
            const std::string uidText = kernel::ToUtf8(key.second);
            SyncConflict conflict{uidText, item.name, {}, {}};
            for (const FieldName& field : merge.conflicts) conflict.fields.push_back(NameOf(field));
            const std::string stem = std::filesystem::path(item.name).stem().string();
            if (options_.policy == ConflictPolicy::KeepBoth) {
                // The folder's version as an item of its own, under a UID made
                // from it, so that a repeated sync makes the same one.
                const std::string uid = uidText + "-conflict-" + Hex(item.hash).substr(0, 8);
                const ItemKey copyKey{key.first, kernel::ToUtf16(uid)};
                const std::string name = stem + "-conflict-" + Hex(item.hash).substr(0, 8) + Extension();
                conflict.outcome = "both kept: the store's version in " + item.name + ", the folder's as a new item in " + name;
                // Its key comes after this one: the walk saves it there.
                if (newFiles_.count(copyKey) == 0 && pending_.count(copyKey) == 0 && !(state_ && state_->Holds(copyKey))) {
                    const std::string text = WithUid(TextOf(item), uid);
                    PendingCopy copy{{name, {}, HashOfBytes(text), 0}, folderRecord};
                    copy.record.uid = copyKey.second;
                    copy.record.oid = 0;
                    if (writes_) {
                        copy.entry.identity = folder_->Write(name, text, false);
                        Step();
                        WriteBase(text);
                    }
                    pending_.emplace(copyKey, std::move(copy));
                    ++report_.toStore.added;
                }
                ++report_.toStore.conflicts;
            } else {
                const bool storeKept = options_.policy == ConflictPolicy::Store;
                const std::string loser = storeKept ? TextOf(item)
                                                    : PatchedText(TextOf(item), folderRecord, storeRecord, TextOfItem(record));
                const std::string name = stem + (storeKept ? ".folder-" : ".store-") + Hex(HashOfBytes(loser)).substr(0, 8) + Extension();
                if (writes_) {
                    const ItemFolder conflicts(*folder_, ConflictsFolderName, true);
                    if (!conflicts.Exists(name)) conflicts.Write(name, loser);
                    Step();
                }
                conflict.outcome = std::string(storeKept ? "the store's version kept, the folder's" : "the folder's version kept, the store's") +
                                   " in " + (pairing_.folder / ConflictsFolderName / name).string();
                ++(storeKept ? report_.toFolder.conflicts : report_.toStore.conflicts);
            }
            report_.conflicts.push_back(conflict);
        }
        const bool storeMoves = !merge.fromFolder.empty();
        const bool folderMoves = !ChangedFields(folderRecord, mergedAsWritten).empty();
        StateEntry next{item.name, item.identity, item.hash, HashOfRecord(record)};
        if (storeMoves) {
            next.itemHash = SaveToStore(merged, nullptr);
            ++report_.toStore.changed;
        }
        if (folderMoves) {
            const std::string text = PatchedText(TextOf(item), folderRecord, mergedAsWritten, TextOfItem(merged));
            WriteToFolder(item.name, text, next);
            ++report_.toFolder.changed;
            Keep(key, next, nullptr);
        } else {
            Keep(key, next, &item);
        }
    }

    // After the store's transaction: the files and synced copies reach the
    // disk, then the state that names them; the copies it no longer names go.
    void Finish() {
        folder_->Flush();
        next_->Commit();
        stateFolder_->Flush();
        Step();
        // Removed as they are listed: a name listed twice is gone already.
        stateFolder_->ForEachFile([&](const FolderEntry& file) {
            if (file.name.rfind("base-", 0) != 0) return;
            const auto hash = HashOfBaseName(file.name);
            if (!hash || !bases_.MayHold(*hash)) stateFolder_->Remove(file.name);
        });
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
    bool writes_ = false;
    std::optional<ItemFolder> folder_, stateFolder_;
    std::optional<StateReader> state_;
    std::optional<StateWriter> next_;
    const pimstore::Store::SaveOne* save_ = nullptr;
    // What the sync holds per item: of the state's, the hash of its file's
    // name until the folder is listed; of a file the state does not name
    // (new, or holding another item than the state says), its entry. The
    // rest goes with the changes, or is of a fixed size.
    std::vector<uint64_t> stateNames_;
    CopyFilter bases_;
    std::map<ItemKey, FolderItem, KeyOrder> newFiles_;
    std::set<std::string> moved_;
    std::set<ItemKey, KeyOrder> frozen_;
    std::map<ItemKey, PendingCopy, KeyOrder> pending_;
    // Where the walk stands on each side.
    std::optional<StoreWalk> storeWalk_;
    std::optional<StoreItem> stored_;
    std::optional<std::pair<ItemKey, StateEntry>> entry_;
    std::map<ItemKey, FolderItem, KeyOrder>::iterator newFile_;
    SyncReport report_;
};

}  // namespace

SyncReport SyncFolder(pimstore::Store& store, const std::string& storeName, const Pairing& pairing,
                      const SyncOptions& options) {
    return FolderSync(store, storeName, pairing, options).Run();
}

}  // namespace ppc::pim::sync
