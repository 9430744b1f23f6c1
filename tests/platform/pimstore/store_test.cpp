// The store itself: identifiers (never reused, 2^31 and above), round trips
// of every field, and walks in oid order after inserts and deletes.
#include "store_fixture.h"

#include <sqlite3.h>

#include <fstream>

namespace ppc::pimstore::testing {
namespace {

using StoreTest = StoreFixture;

std::vector<uint32_t> WalkOids(Store& store, ItemKind kind, std::u16string_view restriction) {
    const RestrictionResult parsed = ParseRestriction(kind, restriction);
    EXPECT_TRUE(parsed.valid) << parsed.error;
    std::vector<uint32_t> oids;
    auto walk = store.Walk(kind, parsed.condition);
    ItemRecord record;
    while (walk && walk->Next(record) == S_OK) oids.push_back(record.oid);
    return oids;
}

TEST_F(StoreTest, EveryFieldSurvivesARoundTrip) {
    auto store = OpenStore();
    ItemRecord appointment = Subjected(ItemKind::Appointment, u"Łukasz's \"party\" 🎉");
    appointment.Text(TextField::Location) = u"Zürich";
    appointment.start = 45351.375;
    appointment.end = 45351.5;
    Recurrence pattern;
    pattern.type = RecurrenceType::MonthNth;
    pattern.interval = 2;
    pattern.dayOfWeekMask = 32;
    pattern.instance = 5;
    pattern.patternStart = 45351.0;
    pattern.patternEnd = 46000.0;
    appointment.recurrence = pattern;
    ItemRecord contact = Contact(u"Émile", u"Zoë");
    for (int field = 0; field <= int(TextField::Categories); ++field) {
        if (contact.texts[size_t(field)].empty()) contact.texts[size_t(field)] = u"value " + kernel::ToUtf16(std::to_string(field));
    }
    ItemRecord task = Subjected(ItemKind::Task, u"");
    task.due = 45400.0;
    task.complete = true;
    for (ItemRecord* record : {&appointment, &contact, &task}) {
        ASSERT_EQ(store->Save(*record), S_OK);
        ItemRecord read;
        ASSERT_EQ(store->Read(record->oid, read), S_OK);
        EXPECT_EQ(read, *record) << KindName(record->kind);
    }
}

TEST_F(StoreTest, OidsAreNeverReusedAndWorkAboveTwoToTheThirtyOne) {
    auto store = OpenStore();
    ItemRecord first = Contact(u"first");
    ASSERT_EQ(store->Save(first), S_OK);
    EXPECT_EQ(first.oid, 1u);
    ASSERT_EQ(store->Delete(first.oid), S_OK);
    ItemRecord second = Contact(u"second");
    ASSERT_EQ(store->Save(second), S_OK);
    EXPECT_EQ(second.oid, 2u) << "a deleted oid is not given out again";

    std::string error;
    EXPECT_EQ(store->SetNextOid(1, &error), E_INVALIDARG) << "the counter never goes back";
    EXPECT_EQ(store->SetNextOid(0x100000000ull, &error), E_INVALIDARG);
    ASSERT_EQ(store->SetNextOid(0x7FFFFFFF, &error), S_OK) << error;
    std::vector<uint32_t> saved;
    for (int index = 0; index < 3; ++index) {
        ItemRecord record = Contact(u"high");
        ASSERT_EQ(store->Save(record), S_OK);
        saved.push_back(record.oid);
    }
    EXPECT_EQ(saved, (std::vector<uint32_t>{0x7FFFFFFFu, 0x80000000u, 0x80000001u}));
    EXPECT_EQ(WalkOids(*store, ItemKind::Contact, u"[Oid] = 2147483648"), std::vector<uint32_t>{0x80000000u});
    EXPECT_EQ(WalkOids(*store, ItemKind::Contact, u"[Oid] > 2147483647"),
              (std::vector<uint32_t>{0x80000000u, 0x80000001u}));
    EXPECT_EQ(WalkOids(*store, ItemKind::Contact, u"[Oid] <> 0 OR [Oid] = 0"),
              (std::vector<uint32_t>{2u, 0x7FFFFFFFu, 0x80000000u, 0x80000001u}));

    ASSERT_EQ(store->SetNextOid(0xFFFFFFFF, &error), S_OK);
    ItemRecord last = Contact(u"last");
    ASSERT_EQ(store->Save(last), S_OK);
    EXPECT_EQ(last.oid, 0xFFFFFFFFu);
    ItemRecord overflow = Contact(u"overflow");
    EXPECT_EQ(store->Save(overflow), E_POOM_FULL);
    EXPECT_EQ(overflow.oid, 0u);
    EXPECT_EQ(store->Count(ItemKind::Contact), 5);
}

TEST_F(StoreTest, WalksFollowInsertsAndDeletesInOidOrder) {
    auto store = OpenStore();
    std::vector<ItemRecord> records;
    for (int index = 0; index < 10; ++index) {
        records.push_back(index % 3 == 0 ? Subjected(ItemKind::Task, u"task") : Contact(u"c" + kernel::ToUtf16(std::to_string(index))));
    }
    ASSERT_EQ(store->SaveAll(records), S_OK);
    ASSERT_EQ(store->Delete(records[1].oid), S_OK);
    ASSERT_EQ(store->Delete(records[5].oid), S_OK);
    EXPECT_EQ(store->Delete(records[5].oid), E_POOM_NOITEM);
    ItemRecord late = Contact(u"late");
    ASSERT_EQ(store->Save(late), S_OK);
    // An update keeps the item's place: order is by oid, not by when it changed.
    records[2].Text(TextField::FirstName) = u"changed";
    ASSERT_EQ(store->Save(records[2]), S_OK);
    EXPECT_EQ(WalkOids(*store, ItemKind::Contact, u"[Oid] <> 0 OR [Oid] = 0"),
              (std::vector<uint32_t>{3, 5, 8, 9, 11}));
    EXPECT_EQ(WalkOids(*store, ItemKind::Task, u"[Oid] <> 0 OR [Oid] = 0"), (std::vector<uint32_t>{1, 4, 7, 10}));
    EXPECT_EQ(WalkOids(*store, ItemKind::Contact, u"[FirstName] = \"changed\""), std::vector<uint32_t>{3});
    // An item without a value never matches, whatever the comparison.
    EXPECT_EQ(WalkOids(*store, ItemKind::Contact, u"[LastName] <> \"x\" OR [LastName] = \"x\""), std::vector<uint32_t>{});
}

TEST_F(StoreTest, ADamagedFileIsRefusedWithAReason) {
    {
        std::ofstream file(StoreFile(), std::ios::binary);
        file << std::string(8192, 'x');
    }
    std::string error;
    EXPECT_FALSE(Store::Open(StoreFile(), &error));
    EXPECT_NE(error.find("store"), std::string::npos) << error;
}

}  // namespace
}  // namespace ppc::pimstore::testing
