// The order pim sync goes along its three sides in: the store's items along
// its UID index, read as the store reads them; a state of an earlier version,
// in the order of UTF-8 UIDs, read in full; a file that now holds an item
// whose key comes before its own.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>

#include "kernel/unicode_text.h"
#include "pimstore/store.h"
#include "sync_engine.h"
#include "sync_state.h"
#include "sync_store_walk.h"
#include "temporary_folder.h"

namespace ppc::pim::sync {
namespace {

namespace fs = std::filesystem;
using pimstore::ItemKind;
using pimstore::ItemRecord;
using pimstore::TextField;

// UIDs whose UTF-16LE order is not their UTF-8 order (U+0100 before U+00E9,
// a surrogate pair before U+4E2D), one the start of another, and one twice.
const std::vector<std::u16string> Uids = {u"b", u"a", u"ab", u"\u00e9-1", u"\u0100-1", u"\u4e2d", u"\U0001F600", u"Z", u"b"};

ItemRecord Contact(const std::u16string& uid, const std::u16string& name) {
    ItemRecord record;
    record.kind = ItemKind::Contact;
    record.uid = uid;
    record.Text(TextField::FirstName) = name;
    return record;
}

TEST(SyncOrder, TheStoreIsWalkedAlongItsUidIndexWithEachItemAsTheStoreReadsIt) {
    testing::TemporaryFolder temporary;
    auto store = pimstore::Store::Open(temporary.path() / "pim.vol").store;
    ASSERT_TRUE(store);
    std::vector<uint32_t> oids;
    for (const std::u16string& uid : Uids) {
        ItemRecord contact = Contact(uid, u"Ann");
        ASSERT_EQ(store->Save(contact), S_OK);
        // A series with a changed occurrence, of the same UID, in another kind.
        ItemRecord series;
        series.kind = ItemKind::Appointment;
        series.uid = uid;
        series.Text(TextField::Subject) = u"Standup";
        series.start = 47000.375;
        series.end = 47000.4;
        series.recurrence = pimstore::Recurrence{};
        series.recurrence->patternStart = 47000;
        series.recurrence->occurrences = 5;
        ASSERT_EQ(store->Save(series), S_OK);
        ItemRecord occurrence = series;
        occurrence.Text(TextField::Subject) = u"Moved";
        occurrence.start = 47001.5;
        occurrence.end = 47001.55;
        ASSERT_EQ(store->SaveOccurrence(series.oid, 47001, occurrence), S_OK);
        oids.push_back(contact.oid);
        oids.push_back(series.oid);
    }
    StoreWalk walk(*store, {ItemKind::Contact, ItemKind::Appointment});
    std::vector<uint32_t> walked;
    std::optional<ItemKey> previous;
    StoreItem item;
    while (walk.Next(item)) {
        ItemRecord read;
        ASSERT_EQ(store->Read(item.oid, read), S_OK);
        EXPECT_EQ(item.key, ItemKey(read.kind, read.uid));
        EXPECT_EQ(item.hash, HashOfRecord(read)) << kernel::ToUtf8(read.uid);
        if (previous) {
            EXPECT_FALSE(KeyLess(item.key, *previous)) << kernel::ToUtf8(item.key.second);
        }
        previous = item.key;
        walked.push_back(item.oid);
    }
    std::sort(oids.begin(), oids.end());
    std::sort(walked.begin(), walked.end());
    EXPECT_EQ(walked, oids);
}

std::optional<uint32_t> OidOf(pimstore::Store& store, const std::u16string& uid) {
    uint32_t oid = 0;
    if (store.FindUid(ItemKind::Contact, uid, oid) != S_OK) return std::nullopt;
    return oid;
}

std::string Bytes(const fs::path& file) {
    std::ifstream stream(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(stream), {});
}

// Files of the folder that hold an item, by name.
std::vector<std::string> ItemFiles(const fs::path& folder) {
    std::vector<std::string> names;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
        if (entry.is_regular_file()) names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

std::vector<std::u16string> StoreUids(pimstore::Store& store) {
    std::vector<std::u16string> uids;
    auto walk = store.WalkWhole(ItemKind::Contact);
    ItemRecord record;
    while (walk->Next(record) == S_OK) uids.push_back(record.uid);
    std::sort(uids.begin(), uids.end());
    return uids;
}

struct Paired {
    testing::TemporaryFolder temporary;
    fs::path folder = temporary.path() / "contacts";
    std::shared_ptr<pimstore::Store> store = pimstore::Store::Open(temporary.path() / "pim.vol").store;

    Paired() {
        for (const char16_t* uid : {u"a", u"\u00e9-1", u"\u0100-1", u"\u4e2d", u"z"}) {
            ItemRecord contact = Contact(uid, u"Ann");
            EXPECT_EQ(store->Save(contact), S_OK);
        }
        const SyncReport first = Sync();
        EXPECT_EQ(first.toFolder.added, 5u);
    }

    SyncReport Sync() { return SyncFolder(*store, "store", {folder, {ItemKind::Contact}}, {}); }

    fs::path FileOf(const std::string& uid) const {
        for (const std::string& name : ItemFiles(folder)) {
            if (Bytes(folder / name).find("UID:" + uid + "\r\n") != std::string::npos) return folder / name;
        }
        return {};
    }
};

TEST(SyncOrder, AStateInTheOrderOfUtf8UidsIsReadInFull) {
    Paired paired;
    // The state as an earlier version wrote it: its entries in the order of
    // their UTF-8 bytes, where U+00E9 comes before U+0100.
    const fs::path state = paired.folder / StateFolderName / StateFileName;
    std::istringstream lines(Bytes(state));
    std::string line, header;
    for (int count = 0; count < 3 && std::getline(lines, line); ++count) header += line + "\n";
    std::vector<std::string> entries;
    while (std::getline(lines, line)) entries.push_back(line);
    ASSERT_EQ(entries.size(), 5u);
    const std::vector<std::string> inOrder = entries;
    std::sort(entries.begin(), entries.end());
    ASSERT_NE(entries, inOrder) << "the UIDs do not tell the two orders apart";
    std::string earlier = header;
    for (const std::string& entry : entries) earlier += entry + "\n";
    std::ofstream(state, std::ios::binary | std::ios::trunc) << earlier;
    // A file deleted since: its item leaves the store, which it would not if
    // the state were lost (then it would come back to the folder).
    const fs::path deleted = paired.FileOf("\u00e9-1");
    ASSERT_FALSE(deleted.empty());
    fs::remove(deleted);
    const SyncReport report = paired.Sync();
    EXPECT_EQ(report.toStore, (DirectionCounts{0, 0, 1, 0}));
    EXPECT_EQ(report.toFolder, (DirectionCounts{0, 0, 0, 0}));
    EXPECT_EQ(StoreUids(*paired.store), (std::vector<std::u16string>{u"a", u"z", u"\u0100-1", u"\u4e2d"}));
    // Written again in the store's order, and read as such.
    EXPECT_EQ(paired.Sync().toStore, (DirectionCounts{}));
    EXPECT_EQ(paired.Sync().toFolder, (DirectionCounts{}));
}

TEST(SyncOrder, AFileThatNowHoldsAnItemWhoseKeyComesEarlierIsThatItem) {
    // The UID the file of "z" is given: one before every other key, one
    // among them, and one another file has (which leaves it alone). The item
    // of "z" leaves the store: its file holds another.
    struct Case {
        std::string uid;
        DirectionCounts toStore, toFolder;
        size_t leftAlone;
    };
    for (const Case& test : {Case{"0-first", {1, 0, 1, 0}, {}, 0}, Case{"b-among", {1, 0, 1, 0}, {}, 0},
                             Case{"a", {0, 0, 1, 0}, {}, 1}}) {
        SCOPED_TRACE(test.uid);
        Paired paired;
        const fs::path file = paired.FileOf("z");
        ASSERT_FALSE(file.empty());
        std::string text = Bytes(file);
        text.replace(text.find("UID:z\r\n"), 7, "UID:" + test.uid + "\r\n");
        std::ofstream(file, std::ios::binary | std::ios::trunc) << text;
        const SyncReport report = paired.Sync();
        EXPECT_EQ(report.toStore, test.toStore);
        EXPECT_EQ(report.toFolder, test.toFolder);
        EXPECT_EQ(report.leftAlone.size(), test.leftAlone);
        // Nothing doubled on either side.
        std::vector<std::u16string> uids = StoreUids(*paired.store);
        EXPECT_EQ(std::adjacent_find(uids.begin(), uids.end()), uids.end());
        EXPECT_EQ(paired.Sync().toStore, (DirectionCounts{}));
    }
}

TEST(SyncOrder, TheSyncedCopiesAreThoseTheStateNames) {
    Paired paired;
    // A file changed, an item changed in the store, one deleted in each.
    std::string text = Bytes(paired.FileOf("a"));
    text.insert(text.find("END:VCARD"), "NOTE:changed\r\n");
    std::ofstream(paired.FileOf("a"), std::ios::binary | std::ios::trunc) << text;
    ItemRecord changed;
    const auto oid = OidOf(*paired.store, u"z");
    ASSERT_TRUE(oid);
    ASSERT_EQ(paired.store->Read(*oid, changed), S_OK);
    changed.Text(TextField::LastName) = u"Ould";
    ASSERT_EQ(paired.store->Save(changed), S_OK);
    fs::remove(paired.FileOf("\u4e2d"));
    ASSERT_EQ(paired.store->Delete(*OidOf(*paired.store, u"\u0100-1")), S_OK);
    const SyncReport report = paired.Sync();
    EXPECT_EQ(report.toStore, (DirectionCounts{0, 1, 1, 0}));
    EXPECT_EQ(report.toFolder, (DirectionCounts{0, 1, 1, 0}));
    std::set<std::string> named, kept;
    std::istringstream lines(Bytes(paired.folder / StateFolderName / StateFileName));
    std::string line;
    for (int count = 0; std::getline(lines, line); ++count) {
        if (count < 3) continue;
        // The content hash is the entry's eighth field.
        std::istringstream fields(line);
        std::string field;
        for (int index = 0; index < 8; ++index) std::getline(fields, field, '\t');
        named.insert("base-" + field);
    }
    for (const fs::directory_entry& entry : fs::directory_iterator(paired.folder / StateFolderName)) {
        const std::string name = entry.path().filename().string();
        if (name.rfind("base-", 0) == 0) kept.insert(name);
    }
    EXPECT_EQ(named.size(), 3u);
    EXPECT_EQ(kept, named);
}

std::u16string Numbered(int number) {
    char text[16];
    std::snprintf(text, sizeof text, "u%04d", number);
    return kernel::ToUtf16(text);
}

struct Killed {};

TEST(SyncOrder, ASyncOfMoreItemsThanAPageAndATransactionHoldGoesOnAcrossThem) {
    testing::TemporaryFolder temporary;
    const fs::path folder = temporary.path() / "contacts";
    auto store = pimstore::Store::Open(temporary.path() / "pim.vol").store;
    ASSERT_TRUE(store);
    // 1,200 items, and the 256th UID twice: its two items on two pages of
    // the walk. The later one is the UID's, as the store finds it.
    std::vector<ItemRecord> records;
    for (int number = 0; number < 1200; ++number) records.push_back(Contact(Numbered(number), u"Ann"));
    records.push_back(Contact(Numbered(255), u"Twice"));
    ASSERT_EQ(store->SaveAll(records), S_OK);
    // With `killed`, killed at the first step after which it holds.
    auto sync = [&](const std::function<bool()>& killed) {
        SyncOptions options;
        if (killed) {
            options.afterStep = [&] {
                if (killed()) throw Killed{};
            };
        }
        return SyncFolder(*store, "store", {folder, {ItemKind::Contact}}, options);
    };
    EXPECT_EQ(sync(nullptr).toFolder, (DirectionCounts{1200, 0, 0, 0}));
    EXPECT_NE(Bytes(folder / "u0255.vcf").find("FN:Twice"), std::string::npos);
    // Changes on both sides on either side of the first transaction's end
    // (the first 1,000 keys), the sync killed in its second, after it wrote
    // the file of u1004 and saved u1001 uncommitted: the next one finishes.
    for (int number = 0; number < 1200; number += 7) {
        std::string text = Bytes(folder / (kernel::ToUtf8(Numbered(number)) + ".vcf"));
        text.insert(text.find("END:VCARD"), "ORG:Acme\r\n");
        std::ofstream(folder / (kernel::ToUtf8(Numbered(number)) + ".vcf"), std::ios::binary | std::ios::trunc) << text;
    }
    for (int number = 3; number < 1200; number += 11) {
        ItemRecord record;
        ASSERT_EQ(store->Read(*OidOf(*store, Numbered(number)), record), S_OK);
        record.Text(TextField::JobTitle) = u"Chief";
        ASSERT_EQ(store->Save(record), S_OK);
    }
    for (int number = 5; number < 1200; number += 100) fs::remove(folder / (kernel::ToUtf8(Numbered(number)) + ".vcf"));
    EXPECT_THROW(sync([&] { return Bytes(folder / "u1004.vcf").find("TITLE:Chief") != std::string::npos; }), Killed);
    const SyncReport report = sync(nullptr);
    EXPECT_EQ(report.toStore.deleted, 2u);  // u1005 and u1105: the others before the kill
    EXPECT_EQ(report.toFolder.added + report.toFolder.deleted, 0u);
    EXPECT_EQ(sync(nullptr).toStore, (DirectionCounts{}));
    size_t files = 0;
    for (int number = 0; number < 1200; ++number) {
        const fs::path file = folder / (kernel::ToUtf8(Numbered(number)) + ".vcf");
        // Deleted in the folder, unless changed in the store (u0905): then
        // kept, as changed.
        if (number % 100 == 5 && number % 11 != 3) {
            EXPECT_FALSE(fs::exists(file));
            EXPECT_FALSE(OidOf(*store, Numbered(number)));
            continue;
        }
        ++files;
        const std::string text = Bytes(file);
        EXPECT_EQ(text.find("ORG:Acme") != std::string::npos, number % 7 == 0) << number;
        EXPECT_EQ(text.find("TITLE:Chief") != std::string::npos, number % 11 == 3) << number;
        ItemRecord record;
        ASSERT_EQ(store->Read(*OidOf(*store, Numbered(number)), record), S_OK);
        EXPECT_EQ(record.Text(TextField::CompanyName), number % 7 == 0 ? u"Acme" : u"") << number;
        EXPECT_EQ(record.Text(TextField::JobTitle), number % 11 == 3 ? u"Chief" : u"") << number;
    }
    EXPECT_EQ(ItemFiles(folder).size(), files);
}

}  // namespace
}  // namespace ppc::pim::sync
