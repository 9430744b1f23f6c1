// pim sync against a model: a thousand rounds of random changes on both
// sides (adds, edits of the same and of different fields, deletes against
// edits, conflicts, syncs killed part-way), after each sync the store and the
// folder both equal to what the model says, nothing lost or duplicated, and
// the files of unchanged items untouched.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <random>
#include <set>

#include "kernel/unicode_text.h"
#include "pimstore/store.h"
#include "sync_engine.h"
#include "sync_item_text.h"
#include "temporary_folder.h"

namespace ppc::pim::sync {
namespace {

namespace fs = std::filesystem;
using pimstore::ItemKind;
using pimstore::ItemRecord;
using pimstore::TextField;

// The fields the model changes, per kind, each with the values it draws
// from: few, so that both sides often pick the same one.
struct ModelField {
    TextField field;
    std::vector<std::string> values;
};

// First name and subject have no empty value, so an item always has something to be called by.
// Commas, semicolons, a backslash and letters outside ASCII are among the values to try the
// escaping and encoding both ways. The lists are static, so references to their entries stay
// valid. A kind other than Contact gets the task list.
const std::vector<ModelField>& FieldsOf(ItemKind kind) {
    static const std::vector<ModelField> contact = {
        {TextField::FirstName, {"Ann", "Bea", "Cy"}},
        {TextField::LastName, {"", "Lee", "Lé Ñ", "Ould"}},
        {TextField::CompanyName, {"", "Acme", "Brannik, Inc."}},
        {TextField::MobileTelephoneNumber, {"", "+49 30 1", "555-0102"}},
        {TextField::Email1Address, {"", "a@example.org", "b@example.org"}},
    };
    static const std::vector<ModelField> task = {
        {TextField::Subject, {"Pay", "Call; back", "Write\\ it"}},
        {TextField::Categories, {"", "Work", "Home"}},
    };
    return kind == ItemKind::Contact ? contact : task;
}

using Fields = std::map<TextField, std::string>;

// One side's version of an item. The fields map must hold a value, perhaps empty, for each field
// of the kind, because FileOf and Expected read it with at(), which throws on a missing key. The
// comparison includes keepsLine, so code that cares about the values alone compares fields.
struct ModelItem {
    ItemKind kind;
    Fields fields;
    bool keepsLine = false;  // made in the folder, with a line the store has no field for
    bool operator==(const ModelItem&) const = default;
};

using Side = std::map<std::string, ModelItem>;  // by UID

std::string Escape(const std::string& text) {
    std::string out;
    for (char character : text) {
        if (character == '\\' || character == ',' || character == ';') out += '\\';
        out += character;
    }
    return out;
}

// A file as a desktop tool writes it, with a property the store has no
// field for.
// Each edit writes a revision of its own, so that an edit always changes the
// file, as a desktop tool's edit does (its REV or DTSTAMP).
std::string FileOf(const std::string& uid, const ModelItem& item, int revision) {
    const Fields& fields = item.fields;
    std::string text;
    if (item.kind == ItemKind::Contact) {
        text = "BEGIN:VCARD\r\nVERSION:3.0\r\nUID:" + uid + "\r\n";
        const std::string first = fields.at(TextField::FirstName), last = fields.at(TextField::LastName);
        // The parts are escaped before they are joined, so the semicolons between them stay
        // separators while one inside a name would not.
        text += "N:" + Escape(last) + ";" + Escape(first) + ";;;\r\n";
        text += "FN:" + Escape(first + (last.empty() ? "" : " " + last)) + "\r\n";
        if (!fields.at(TextField::CompanyName).empty()) text += "ORG:" + Escape(fields.at(TextField::CompanyName)) + "\r\n";
        if (!fields.at(TextField::MobileTelephoneNumber).empty()) {
            text += "TEL;TYPE=CELL:" + fields.at(TextField::MobileTelephoneNumber) + "\r\n";
        }
        // When the mobile number is empty this is the card's one TEL line, so a fax number
        // mistaken for a mobile one would show up in the comparison.
        text += "TEL;TYPE=FAX:+1 555 0199\r\n";
        if (!fields.at(TextField::Email1Address).empty()) text += "EMAIL;TYPE=INTERNET:" + fields.at(TextField::Email1Address) + "\r\n";
        text += "NOTE:kept " + uid + " " + std::to_string(revision) + "\r\nEND:VCARD\r\n";
        return text;
    }
    text = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//model//EN\r\nBEGIN:VTODO\r\nUID:" + uid + "\r\n";
    text += "SUMMARY:" + Escape(fields.at(TextField::Subject)) + "\r\n";
    // Categories, phone numbers and addresses go in unescaped, which holds as long as their values
    // in FieldsOf contain no comma, semicolon or backslash.
    if (!fields.at(TextField::Categories).empty()) text += "CATEGORIES:" + fields.at(TextField::Categories) + "\r\n";
    text += "PRIORITY:3\r\nX-REVISION:" + std::to_string(revision) + "\r\nEND:VTODO\r\nEND:VCALENDAR\r\n";
    return text;
}

// A kept conflict's copy has a UID of its own, and its file the lines of the original.
std::string KeptLineOf(ItemKind kind) { return kind == ItemKind::Contact ? "NOTE:kept " : "PRIORITY:3"; }

// Thrown from the step hook to break off a sync. Having a type of its own lets Round catch just
// this and lets a real exception from the sync fail the test.
struct Killed {};

// Each change is made twice, to the real file or store and to the matching Side, and Round then
// compares what a sync made of the first with what Expected makes of the second. When a round
// begins, base_, folder_side_ and store_side_ are equal and describe the last synced state; the
// change methods let the two sides drift from base_, and the end of the round brings all three
// together again.
class SyncModel {
public:
    SyncModel(ItemKind kind, uint64_t seed) : kind_(kind), random_(seed) {
        folder_ = temporary_.path() / "folder";
        fs::create_directories(folder_);
        store_ = pimstore::Store::Open(temporary_.path() / "pim.vol").store;
        EXPECT_TRUE(store_);
    }

    void Round(int round) {
        SCOPED_TRACE("round " + std::to_string(round));
        // Zero is a possible draw for both, so some rounds sync with one side or neither changed.
        const int folderChanges = Draw(0, 3), storeChanges = Draw(0, 3);
        for (int change = 0; change < folderChanges; ++change) ChangeFolder();
        for (int change = 0; change < storeChanges; ++change) ChangeStore();
        // This comes after the other changes so that none of them can undo the clash it makes.
        if (Draw(0, 3) == 0) ChangeBothSides();
        const ConflictPolicy policy = ConflictPolicy(Draw(0, 2));
        // Worked out before the sync and from the model's sides alone, so nothing the sync does
        // can colour it. It also fills pendingCopies_, which AddKeptCopies needs later.
        const Side expected = Expected(policy);
        // The files of items that changed on neither side must stay as they are.
        std::map<std::string, std::pair<std::string, fs::file_time_type>> untouched;
        for (const auto& [uid, item] : base_) {
            // The store's version is compared by fields only, since a kept line is a matter of the
            // file. Because this runs after the changes, a file rewritten with the same values
            // also counts: the sync must leave its new bytes alone.
            if (folder_side_.count(uid) && store_side_.count(uid) && folder_side_.at(uid) == item &&
                store_side_.at(uid).fields == item.fields) {
                const fs::path file = FileNameOf(uid);
                if (!file.empty()) untouched[uid] = {Bytes(file), fs::last_write_time(file)};
            }
        }
        SyncOptions options;
        options.policy = policy;
        if (Draw(0, 4) == 0) {
            // Killed after a step the test draws; the next sync finishes it.
            const int killAt = Draw(1, 12);
            // A sync that takes fewer steps than killAt simply runs to its end and is not counted
            // in killed_.
            int steps = 0;
            options.afterStep = [&] {
                if (++steps == killAt) throw Killed{};
            };
            try {
                // The interrupted sync and the one that finishes it share a policy, because
                // expected was worked out for that policy.
                SyncFolder(*store_, "model", {folder_, {kind_}}, options);
            } catch (const Killed&) {
                log_ += "killed at " + std::to_string(killAt) + "; ";
                ++killed_;
            }
            // The hook must go before the next sync. It refers to locals that end with this block,
            // and after a sync too short to reach killAt the count would go on and could throw
            // where nothing catches it.
            options.afterStep = nullptr;
        }
        const SyncReport report = SyncFolder(*store_, "model", {folder_, {kind_}}, options);
        SCOPED_TRACE("changes: " + log_ + " policy " + std::to_string(int(policy)));
        log_.clear();
        // The message is evaluated only when the check fails, so front() is not called on an empty
        // list.
        EXPECT_TRUE(report.leftAlone.empty()) << report.leftAlone.front();
        Side result = expected;
        // The sync makes up the UIDs of the kept copies, so they can be added to the expected
        // result only after it has run.
        if (policy == ConflictPolicy::KeepBoth) AddKeptCopies(result);
        const Side store = ReadStoreSide();
        // Reading the folder also rebuilds fileOfUid_, which the check of untouched files below
        // and the next round's edits depend on.
        const Side folder = ReadFolderSide();
        EXPECT_EQ(Describe(store, false), Describe(result, false)) << "the store";
        EXPECT_EQ(Describe(folder, true), Describe(result, true)) << "the folder";
        for (const auto& [uid, before] : untouched) {
            const fs::path file = FileNameOf(uid);
            EXPECT_EQ(Bytes(file), before.first) << uid << " was rewritten";
            EXPECT_EQ(fs::last_write_time(file), before.second) << uid << " was touched";
        }
        // The expected result becomes the starting point of the next round on all sides. The model
        // never learns fields from the real sides, so a wrong sync cannot become the new truth.
        base_ = result;
        touched_.clear();
        folder_side_ = result;
        store_side_ = result;
        // Conflicts seen by a sync that was killed are not counted, as it returned no report.
        conflicts_ += report.conflicts.size();
    }

    size_t killed_ = 0, conflicts_ = 0;

private:
    int Draw(int lowest, int highest) { return std::uniform_int_distribution<int>(lowest, highest)(random_); }

    Fields RandomFields() {
        Fields fields;
        for (const ModelField& field : FieldsOf(kind_)) fields[field.field] = field.values[size_t(Draw(0, int(field.values.size()) - 1))];
        return fields;
    }

    void EditField(Fields& fields) {
        const auto& all = FieldsOf(kind_);
        const ModelField& field = all[size_t(Draw(0, int(all.size()) - 1))];
        // The draw may hit the value already there. In the store that is no change at all, but in
        // the folder the file still gets a new revision, which is why touched_ is kept.
        fields[field.field] = field.values[size_t(Draw(0, int(field.values.size()) - 1))];
    }

    template <typename Map>
    std::string AnyUid(const Map& side) {
        // An empty side gives an empty string, which callers must rule out before or after the
        // call. The map is sorted, so a given draw picks the same item in each run with the same
        // seed.
        if (side.empty()) return "";
        auto at = side.begin();
        std::advance(at, Draw(0, int(side.size()) - 1));
        return at->first;
    }

    fs::path FileNameOf(const std::string& uid) const {
        const auto found = fileOfUid_.find(uid);
        return found == fileOfUid_.end() ? fs::path() : found->second;
    }

    // Adds when there are few items, deletes more when there are many: a
    // small set, often changed on both sides.
    int DrawChange(size_t items) { return items < 4 ? 0 : items > 12 ? Draw(1, 3) : Draw(0, 3); }

    void ChangeFolder() {
        // 0 adds an item, 1 deletes one, and 2 or 3 edits one. With three items the answer is 0,
        // with thirteen it is 1 to 3, and in between all four are equally likely.
        const int what = DrawChange(folder_side_.size());
        if (what == 0 || folder_side_.empty()) {
            // The counter is shared with the store's additions and never goes back, so a deleted
            // UID does not return and no UID is made on both sides.
            const std::string uid = "folder-" + std::to_string(++made_);
            ModelItem item{kind_, RandomFields(), true};
            // The name is recorded here because an edit or deletion in the same round may need it
            // before ReadFolderSide next runs.
            fileOfUid_[uid] = folder_ / (uid + Extension());
            WriteFile(fileOfUid_[uid], FileOf(uid, item, ++revision_));
            folder_side_[uid] = item;
            touched_.insert(uid);
            log_ += "folder adds " + uid + "; ";
            return;
        }
        const std::string uid = AnyUid(folder_side_);
        const fs::path file = FileNameOf(uid);
        if (what == 1) {
            fs::remove(file);
            folder_side_.erase(uid);
            log_ += "folder deletes " + uid + "; ";
            return;
        }
        // An edit as a desktop tool makes it: the whole file written anew,
        // its kept line with it.
        ModelItem& item = folder_side_.at(uid);
        EditField(item.fields);
        log_ += "folder edits " + uid + "; ";
        touched_.insert(uid);
        // The file of an item that came from the store has no such line until the first edit here,
        // when FileOf writes one.
        item.keepsLine = true;
        WriteFile(file, FileOf(uid, item, ++revision_));
    }

    // One field of an item on both sides, to values of its own: a conflict.
    void ChangeBothSides() {
        const std::string uid = AnyUid(folder_side_);
        // The item has to exist on both sides. As each UID is made on one side only, that also
        // means it has been synced before and has an entry in base_.
        if (uid.empty() || store_side_.count(uid) == 0) return;
        const auto& all = FieldsOf(kind_);
        const ModelField& field = all[size_t(Draw(0, int(all.size()) - 1))];
        const size_t first = size_t(Draw(0, int(field.values.size()) - 1));
        // Stepping on by at least one and less than a full turn gives a different value. With
        // three values and first at 2, the draws 0 and 1 give 0 and 1. If either value is the one
        // last synced, only the other side counts as changed and no conflict is expected.
        const size_t second = (first + 1 + size_t(Draw(0, int(field.values.size()) - 2))) % field.values.size();
        ModelItem& inFolder = folder_side_.at(uid);
        inFolder.fields[field.field] = field.values[first];
        inFolder.keepsLine = true;
        touched_.insert(uid);
        WriteFile(FileNameOf(uid), FileOf(uid, inFolder, ++revision_));
        uint32_t oid = 0;
        ASSERT_EQ(store_->FindUid(kind_, kernel::ToUtf16(uid), oid), S_OK) << uid;
        // The record is read before it is changed so that what the model does not know, such as
        // kept properties, is saved back with it.
        ItemRecord record;
        ASSERT_EQ(store_->Read(oid, record), S_OK);
        ModelItem& inStore = store_side_.at(uid);
        inStore.fields[field.field] = field.values[second];
        for (const auto& [name, value] : inStore.fields) record.Text(name) = kernel::ToUtf16(value);
        ASSERT_EQ(store_->Save(record), S_OK);
        log_ += "both sides edit " + uid + "; ";
    }

    void ChangeStore() {
        const int what = DrawChange(store_side_.size());
        if (what == 0 || store_side_.empty()) {
            ItemRecord record;
            record.kind = kind_;
            const Fields fields = RandomFields();
            for (const auto& [field, value] : fields) record.Text(field) = kernel::ToUtf16(value);
            const std::string uid = "store-" + std::to_string(++made_);
            record.uid = kernel::ToUtf16(uid);
            ASSERT_EQ(store_->Save(record), S_OK);
            // The file the sync writes for this item is expected to have no kept line.
            store_side_[uid] = {kind_, fields, false};
            log_ += "store adds " + uid + "; ";
            return;
        }
        const std::string uid = AnyUid(store_side_);
        uint32_t oid = 0;
        ASSERT_EQ(store_->FindUid(kind_, kernel::ToUtf16(uid), oid), S_OK) << uid;
        if (what == 1) {
            ASSERT_EQ(store_->Delete(oid), S_OK);
            store_side_.erase(uid);
            log_ += "store deletes " + uid + "; ";
            return;
        }
        ItemRecord record;
        ASSERT_EQ(store_->Read(oid, record), S_OK);
        ModelItem& item = store_side_.at(uid);
        EditField(item.fields);
        log_ += "store edits " + uid + "; ";
        for (const auto& [field, value] : item.fields) record.Text(field) = kernel::ToUtf16(value);
        ASSERT_EQ(store_->Save(record), S_OK);
    }

    // What a sync must make of both sides: each field merged against the
    // last synced version.
    Side Expected(ConflictPolicy policy) {
        Side result;
        pendingCopies_.clear();
        std::set<std::string> uids;
        // base_ is included so that items deleted on both sides are visited too; they are in
        // neither result nor an error.
        for (const Side* side : {&base_, &folder_side_, &store_side_}) {
            for (const auto& [uid, item] : *side) uids.insert(uid);
        }
        for (const std::string& uid : uids) {
            const ModelItem* base = base_.count(uid) ? &base_.at(uid) : nullptr;
            const ModelItem* folder = folder_side_.count(uid) ? &folder_side_.at(uid) : nullptr;
            const ModelItem* store = store_side_.count(uid) ? &store_side_.at(uid) : nullptr;
            if (folder == nullptr && store == nullptr) continue;
            if (base == nullptr && folder != nullptr && store != nullptr) {
                ADD_FAILURE() << "the model made " << uid << " on both sides";
                continue;
            }
            if (folder == nullptr) {
                // An edit in the store beats a deletion in the folder, and an unchanged item is
                // deleted. The store's version still has keepsLine from the last sync, so a file
                // made anew is expected to have its line again.
                if (base == nullptr || store->fields != base->fields) result[uid] = *store;
                continue;
            }
            if (store == nullptr) {
                // The other way round, any rewrite of the file beats a deletion in the store, even
                // one that left the fields equal, because the kept line changed with its revision.
                if (base == nullptr || touched_.count(uid) != 0) result[uid] = *folder;
                continue;
            }
            ModelItem merged = *store;
            merged.keepsLine = folder->keepsLine;
            bool conflict = false;
            for (const auto& [field, value] : folder->fields) {
                const std::string& mine = store->fields.at(field);
                const std::string& old = base->fields.at(field);
                // With Ann last synced, Bea in the folder and Ann in the store, Bea is taken. With
                // Cy in the store it is a conflict, and Bea wins only under the Folder policy. If
                // both sides changed to Bea they agree, and there is nothing to settle.
                if (value == mine || value == old) continue;
                if (mine == old || policy == ConflictPolicy::Folder) {
                    merged.fields[field] = value;
                }
                if (mine != old) conflict = true;
            }
            // The copy is the folder's whole version, not the merged one, and there is one for the
            // item however many of its fields clash.
            if (conflict && policy == ConflictPolicy::KeepBoth) pendingCopies_.push_back(*folder);
            result[uid] = merged;
        }
        return result;
    }

    // Keep-both makes an item of each conflict's folder version, under a UID
    // of its own.
    void AddKeptCopies(Side& result) {
        const Side store = ReadStoreSide();
        for (const ModelItem& copy : pendingCopies_) {
            bool found = false;
            for (const auto& [uid, item] : store) {
                // The model cannot know the copy's full UID, so it goes by the marker in it and by
                // the fields. Skipping UIDs already in result passes over copies from earlier
                // rounds and stops two equal copies from being matched to the same item.
                if (result.count(uid) == 0 && uid.find("-conflict-") != std::string::npos && item.fields == copy.fields) {
                    result[uid] = copy;
                    found = true;
                    break;
                }
            }
            EXPECT_TRUE(found) << "the folder's version of a conflict is not kept as an item";
        }
    }

    Side ReadStoreSide() {
        Side side;
        auto walk = store_->WalkWhole(kind_);
        ItemRecord record;
        while (walk->Next(record) == S_OK) {
            ModelItem item{kind_, {}, false};
            for (const ModelField& field : FieldsOf(kind_)) item.fields[field.field] = kernel::ToUtf8(record.Text(field.field));
            const std::string uid = kernel::ToUtf8(record.uid);
            // Assigning to the map would quietly merge two items of one UID, so a double has to be
            // noticed before that.
            EXPECT_EQ(side.count(uid), 0u) << "two items of UID " << uid;
            side[uid] = item;
        }
        return side;
    }

    // The folder's files read back, and which file holds which UID.
    Side ReadFolderSide() {
        Side side;
        fileOfUid_.clear();
        auto store = pimstore::Store::Open(temporary_.path() / "reader.vol").store;
        for (const fs::directory_entry& entry : fs::directory_iterator(folder_)) {
            const std::string name = entry.path().filename().string();
            // Dot files and subfolders such as the one for set-aside versions are not items.
            if (name[0] == '.' || entry.is_directory()) continue;
            EXPECT_EQ(entry.path().extension(), Extension()) << name;
            const std::string text = Bytes(entry.path());
            const auto uidAt = text.find("UID:");
            // The offset 4 skips "UID:", and the value runs up to the carriage return, so
            // "UID:store-7" gives store-7.
            const std::string uid = text.substr(uidAt + 4, text.find('\r', uidAt) - uidAt - 4);
            EXPECT_EQ(side.count(uid), 0u) << "two files of UID " << uid;
            fileOfUid_[uid] = entry.path();
            side[uid] = ItemOfFile(text);
            // The line is looked for in the raw text, because the fields read from the file cannot
            // show whether it survived.
            side[uid].keepsLine = text.find(KeptLineOf(kind_)) != std::string::npos;
        }
        return side;
    }

    ModelItem ItemOfFile(const std::string& text);

    // The store has no line of its own to keep: only the folder's are compared.
    std::string Describe(const Side& side, bool keptLines) const {
        // The sides are compared as text so that a failure prints readable lines. Both maps are
        // sorted, so equal sides give equal text, and the brackets make an empty value visible.
        std::string text;
        for (const auto& [uid, item] : side) {
            text += uid + (keptLines && item.keepsLine ? " (kept line)" : "") + ":";
            for (const auto& [field, value] : item.fields) text += " [" + value + "]";
            text += "\n";
        }
        return text;
    }

    std::string Extension() const { return kind_ == ItemKind::Contact ? ".vcf" : ".ics"; }

    static std::string Bytes(const fs::path& file) {
        std::ifstream stream(file, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(stream), {});
    }

    static void WriteFile(const fs::path& file, const std::string& text) {
        std::ofstream(file, std::ios::binary | std::ios::trunc) << text;
    }

    ItemKind kind_;
    std::mt19937_64 random_;
    // Members are destroyed in reverse order, so store_, declared further down, is let go before
    // the folder its volume lies in.
    ppc::testing::TemporaryFolder temporary_;
    fs::path folder_;
    std::shared_ptr<pimstore::Store> store_;
    Side base_, folder_side_, store_side_;
    std::vector<ModelItem> pendingCopies_;
    std::map<std::string, fs::path> fileOfUid_;
    int made_ = 0, revision_ = 0;
    std::set<std::string> touched_;  // files changed since the last sync
    std::string log_;
};

ModelItem SyncModel::ItemOfFile(const std::string& text) {
    // Fields are read with the sync's own reader, which has to undo what Escape did for the values
    // to match the model's plain ones.
    const ItemRecord record = ItemOfText(text);
    ModelItem item{kind_, {}, false};
    for (const ModelField& field : FieldsOf(kind_)) item.fields[field.field] = kernel::ToUtf8(record.Text(field.field));
    return item;
}

TEST(SyncModel, AThousandRoundsOfChangesOnBothSidesEndWithBothSidesAsTheModelSays) {
    for (const ItemKind kind : {ItemKind::Contact, ItemKind::Task}) {
        SCOPED_TRACE(std::string(pimstore::KindName(kind)));
        // The fixed seed makes a failing round come back with the same draws. Each kind starts
        // with a new, empty model.
        SyncModel model(kind, 20270102);
        const int rounds = kind == ItemKind::Contact ? 700 : 300;
        // The loop stops at the first failure, because from then on the real sides no longer match
        // the state the model starts from, and later rounds would only repeat the error.
        for (int round = 0; round < rounds && !::testing::Test::HasFailure(); ++round) model.Round(round);
        // The rounds went through what they are for.
        EXPECT_GT(model.killed_, size_t(rounds / 10));
        EXPECT_GT(model.conflicts_, size_t(rounds / 20));
    }
}

}  // namespace
}  // namespace ppc::pim::sync
