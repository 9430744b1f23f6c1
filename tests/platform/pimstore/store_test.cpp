// The store itself: identifiers (never reused, 2^31 and above), round trips
// of every field, and walks in oid order after inserts and deletes.
#include "store_fixture.h"

#include <sqlite3.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <set>

#include "com/automation_date.h"
#include "kernel/unicode_text.h"
#include "older_store_tables.h"
#include "pimstore/failure_text.h"
#include "pimstore/store_transaction.h"
#include "program.h"

namespace ppc::pimstore::testing {
namespace {

using ppc::testing::OlderStoreTables;
using StoreTest = StoreFixture;

// Parses the restriction, walks the items it selects and lists their oids in the order the walk
// gives them, so an expected vector checks order as well as membership. The loop ends at any
// result but S_OK, and a null walk gives an empty list.
std::vector<uint32_t> WalkOids(Store& store, ItemKind kind, std::u16string_view restriction) {
    const RestrictionResult parsed = ParseRestriction(kind, restriction);
    EXPECT_TRUE(parsed.valid) << parsed.error;
    std::vector<uint32_t> oids;
    auto walk = store.Walk(kind, parsed.condition);
    ItemRecord record;
    while (walk && walk->Next(record) == S_OK) oids.push_back(record.oid);
    return oids;
}

// Saves one item of each kind, reads each into a fresh record and compares the two whole, so a
// column that is dropped, swapped or rounded shows up without a check of its own.
TEST_F(StoreTest, EveryFieldSurvivesARoundTrip) {
    auto store = OpenStore();
    // The subject mixes a letter outside Latin-1, both kinds of quote and a character that takes
    // two UTF-16 units, so quoting and conversion errors both change it.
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
    // Gives each text field that is still empty a value with its own number, so two fields stored
    // in each other's place no longer compare equal. The names set above are left alone.
    for (int field = 0; field <= int(TextField::Categories); ++field) {
        if (contact.texts[size_t(field)].empty()) contact.texts[size_t(field)] = u"value " + kernel::ToUtf16(std::to_string(field));
    }
    // An empty subject has to come back as empty text.
    ItemRecord task = Subjected(ItemKind::Task, u"");
    task.due = 45400.0;
    task.complete = true;
    // The loop goes over pointers because Save writes the new oid and UID into the record it is
    // given, and both the read and the comparison need them there.
    for (ItemRecord* record : {&appointment, &contact, &task}) {
        ASSERT_EQ(store->Save(*record), S_OK);
        EXPECT_EQ(record->uid.size(), 36u) << "a new item gets a UUID";
        ItemRecord read;
        ASSERT_EQ(store->Read(record->oid, read), S_OK);
        EXPECT_EQ(read, *record) << KindName(record->kind);
    }
}

// Moves the counter close to its two edges, the sign bit of a 32-bit number and the last 32-bit
// value, and checks both what Save gives out there and what restrictions find.
TEST_F(StoreTest, OidsAreNeverReusedAndWorkAboveTwoToTheThirtyOne) {
    auto store = OpenStore();
    ItemRecord first = Contact(u"first");
    ASSERT_EQ(store->Save(first), S_OK);
    // A new store starts counting at 1.
    EXPECT_EQ(first.oid, 1u);
    ASSERT_EQ(store->Delete(first.oid), S_OK);
    ItemRecord second = Contact(u"second");
    ASSERT_EQ(store->Save(second), S_OK);
    EXPECT_EQ(second.oid, 2u) << "a deleted oid is not given out again";

    // Oids 1 and 2 are given out by now, so the counter stands at 3 and 1 lies behind it.
    EXPECT_EQ(store->SetNextOid(1), E_INVALIDARG) << "the counter never goes back";
    // 0x100000000 is 2^32, one more than the largest value a 32-bit oid can hold.
    EXPECT_EQ(store->SetNextOid(0x100000000ull), E_INVALIDARG);
    // Starts one below the sign bit, so the three saves that follow cross it: 2147483647,
    // 2147483648, 2147483649.
    ASSERT_EQ(store->SetNextOid(0x7FFFFFFF), S_OK);
    std::vector<uint32_t> saved;
    for (int index = 0; index < 3; ++index) {
        ItemRecord record = Contact(u"high");
        ASSERT_EQ(store->Save(record), S_OK);
        saved.push_back(record.oid);
    }
    EXPECT_EQ(saved, (std::vector<uint32_t>{0x7FFFFFFFu, 0x80000000u, 0x80000001u}));
    // Read as a signed 32-bit number, 0x80000000 would be negative: this restriction would miss it
    // and the next one, above 2147483647, would find nothing.
    EXPECT_EQ(WalkOids(*store, ItemKind::Contact, u"[Oid] = 2147483648"), std::vector<uint32_t>{0x80000000u});
    EXPECT_EQ(WalkOids(*store, ItemKind::Contact, u"[Oid] > 2147483647"),
              (std::vector<uint32_t>{0x80000000u, 0x80000001u}));
    // Holds for whatever oid an item has, so it lists each contact left: 2 and the three high
    // ones, without the deleted 1.
    EXPECT_EQ(WalkOids(*store, ItemKind::Contact, u"[Oid] <> 0 OR [Oid] = 0"),
              (std::vector<uint32_t>{2u, 0x7FFFFFFFu, 0x80000000u, 0x80000001u}));

    // The largest oid is still allowed and goes to one item; after it there is none left to give.
    ASSERT_EQ(store->SetNextOid(0xFFFFFFFF), S_OK);
    ItemRecord last = Contact(u"last");
    ASSERT_EQ(store->Save(last), S_OK);
    EXPECT_EQ(last.oid, 0xFFFFFFFFu);
    ItemRecord overflow = Contact(u"overflow");
    EXPECT_EQ(store->Save(overflow), E_POOM_FULL);
    // A refused item keeps oid 0, so its record does not look like a stored one.
    EXPECT_EQ(overflow.oid, 0u);
    // The second contact, the three high ones and the last; neither the deleted nor the refused
    // one counts.
    EXPECT_EQ(CountOf(*store, ItemKind::Contact), 5);
}

TEST_F(StoreTest, WalksFollowInsertsAndDeletesInOidOrder) {
    auto store = OpenStore();
    std::vector<ItemRecord> records;
    // Indexes 0, 3, 6 and 9 become tasks with oids 1, 4, 7 and 10; the contacts between them get
    // 2, 3, 5, 6, 8 and 9.
    for (int index = 0; index < 10; ++index) {
        records.push_back(index % 3 == 0 ? Subjected(ItemKind::Task, u"task") : Contact(u"c" + kernel::ToUtf16(std::to_string(index))));
    }
    // SaveAll writes the oids back into the vector, and the deletes and the update below rely on
    // that.
    ASSERT_EQ(store->SaveAll(records), S_OK);
    // These two are oids 2 and 6. Without them, and with the late contact at 11, the contacts left
    // are 3, 5, 8, 9 and 11.
    ASSERT_EQ(store->Delete(records[1].oid), S_OK);
    ASSERT_EQ(store->Delete(records[5].oid), S_OK);
    // A second delete of the same item is an error of its own, not a success with nothing to do.
    EXPECT_EQ(store->Delete(records[5].oid), E_POOM_NOITEM);
    ItemRecord late = Contact(u"late");
    ASSERT_EQ(store->Save(late), S_OK);
    // An update keeps the item's place: order is by oid, not by when it changed.
    records[2].Text(TextField::FirstName) = u"changed";
    // The record still has oid 3, so this save updates that row instead of adding one.
    ASSERT_EQ(store->Save(records[2]), S_OK);
    EXPECT_EQ(WalkOids(*store, ItemKind::Contact, u"[Oid] <> 0 OR [Oid] = 0"),
              (std::vector<uint32_t>{3, 5, 8, 9, 11}));
    EXPECT_EQ(WalkOids(*store, ItemKind::Task, u"[Oid] <> 0 OR [Oid] = 0"), (std::vector<uint32_t>{1, 4, 7, 10}));
    EXPECT_EQ(WalkOids(*store, ItemKind::Contact, u"[FirstName] = \"changed\""), std::vector<uint32_t>{3});
    // An item without a value never matches, whatever the comparison.
    EXPECT_EQ(WalkOids(*store, ItemKind::Contact, u"[LastName] <> \"x\" OR [LastName] = \"x\""), std::vector<uint32_t>{});
}

// Walk hands back an object even when its SQL is no good; the failure comes out of Next. Code that
// loops while Next gives S_OK has to look at the result that ended the loop to tell a failure from
// the end.
TEST_F(StoreTest, AWalkThatCannotBePreparedFailsAtItsFirstStepAndNeverLooksFinished) {
    auto store = OpenStore();
    ItemRecord contact = Contact(u"Ada");
    ASSERT_EQ(store->Save(contact), S_OK);
    // The condition is made by hand instead of by ParseRestriction, so it can name a column the
    // table does not have.
    const auto walk = store->Walk(ItemKind::Contact, SqlCondition{"no_such_column = 1", {}});
    ASSERT_TRUE(walk);
    ItemRecord record;
    EXPECT_EQ(walk->Next(record), E_FAIL);
    EXPECT_EQ(walk->Next(record), E_FAIL) << "a failed walk stays failed";
}

// Covers the difference between a whole Read, which gives the UID, and a Walk, which does not: an
// item that came from a walk can be changed and saved without its stored UID being cleared.
TEST_F(StoreTest, UidAndDeletedOccurrencesAreKeptAndAWalkedItemSavesWithoutLosingThem) {
    auto store = OpenStore();
    ItemRecord appointment = Subjected(ItemKind::Appointment, u"Review");
    // A UID given by the caller is stored as it is; a UUID is made only for an item that comes
    // without one.
    appointment.uid = u"040000008200E00074C5B7101A82E008@example.com";
    appointment.start = 45351.375;
    appointment.end = 45351.5;
    Recurrence weekly;
    weekly.type = RecurrenceType::Weekly;
    weekly.dayOfWeekMask = 2;
    weekly.patternStart = 45351.375;
    // Days are kept as whole day numbers: one and two weeks after day 45351, on which the pattern
    // starts.
    weekly.deletedDays = {45358, 45365};
    appointment.recurrence = weekly;
    ASSERT_EQ(store->Save(appointment), S_OK);
    ItemRecord read;
    ASSERT_EQ(store->Read(appointment.oid, read), S_OK);
    EXPECT_EQ(read, appointment);
    uint32_t found = 0;
    EXPECT_EQ(store->FindUid(ItemKind::Appointment, appointment.uid, found), S_OK);
    EXPECT_EQ(found, appointment.oid);
    // S_FALSE is a success code, so SUCCEEDED would take this for a match; callers must compare
    // with S_OK.
    EXPECT_EQ(store->FindUid(ItemKind::Task, appointment.uid, found), S_FALSE) << "a UID belongs to one kind";

    // A walk leaves the UID out; saving what it read keeps the stored one.
    auto walk = store->Walk(ItemKind::Appointment, ParseRestriction(ItemKind::Appointment, u"[Oid] <> 0").condition);
    ItemRecord walked;
    ASSERT_EQ(walk->Next(walked), S_OK);
    // Unlike the UID, the deleted days are part of what a walk reads, as they decide which
    // occurrences there are.
    EXPECT_EQ(walked.recurrence->deletedDays, weekly.deletedDays);
    walked.Text(TextField::Subject) = u"Review, moved";
    walk.reset();
    // The record has no UID at this point, which Save takes as nothing said about it and not as a
    // wish to clear it.
    ASSERT_EQ(store->Save(walked), S_OK);
    ASSERT_EQ(store->Read(appointment.oid, read), S_OK);
    EXPECT_EQ(read.uid, appointment.uid);
    EXPECT_EQ(read.Text(TextField::Subject), u"Review, moved");
}

// Builds a file of the oldest tables with plain SQLite, so that Store::Open has to bring it up to
// date, then checks the old rows, the UIDs they gain and the counter that goes on from where it
// was.
TEST_F(StoreTest, AStoreMadeBeforeUidsOpensWithItsItemsAndGainsThem) {
    {
        sqlite3* connection = nullptr;
        ASSERT_EQ(sqlite3_open(StoreFile().c_str(), &connection), SQLITE_OK);
        // The counter holds the next oid to give out, 8, one above the highest row. The
        // appointment has a recurrence but no deleted days, for which these tables have no column.
        const std::string older = OlderStoreTables(0) + R"sql(
INSERT INTO counters(name, value) VALUES ('next_oid', 8);
INSERT INTO items(oid, kind, first_name, last_name) VALUES (7, 2, 'Ada', 'Lovelace');
INSERT INTO items(oid, kind, subject, start, end_, recur_type, recur_interval, recur_start, recur_count)
  VALUES (5, 1, 'Daily', 45351.375, 45351.5, 0, 1, 45351.375, 4);
)sql";
        ASSERT_EQ(sqlite3_exec(connection, older.c_str(), nullptr, nullptr, nullptr), SQLITE_OK)
            << sqlite3_errmsg(connection);
        // Closed before the store opens the file, so the upgrade does not meet a second
        // connection.
        sqlite3_close(connection);
    }
    auto store = OpenStore();
    ASSERT_TRUE(store);
    ItemRecord contact;
    ASSERT_EQ(store->Read(7, contact), S_OK);
    EXPECT_EQ(contact.Text(TextField::LastName), u"Lovelace");
    EXPECT_EQ(contact.uid.size(), 36u) << "each item gets a UUID";
    ItemRecord appointment;
    ASSERT_EQ(store->Read(5, appointment), S_OK);
    ASSERT_TRUE(appointment.recurrence);
    // The count of 4 stored in recur_count comes back as the number of occurrences.
    EXPECT_EQ(appointment.recurrence->occurrences, 4);
    EXPECT_TRUE(appointment.recurrence->deletedDays.empty());
    // The UUIDs are made item by item; one value shared by all rows would break the lookup by UID.
    EXPECT_NE(appointment.uid, contact.uid);
    contact.uid = u"urn:uuid:1";
    // Oid 0 makes the record a new item, so the save adds a copy under its own UID instead of
    // changing item 7. It gets 8, the value the old counter held.
    contact.oid = 0;
    ASSERT_EQ(store->Save(contact), S_OK);
    EXPECT_EQ(contact.oid, 8u);
    // Drops the only reference, which closes the file, so the next open is a real second one.
    store.reset();
    // Opened again, the migrated file needs no further change.
    store = OpenStore();
    uint32_t found = 0;
    EXPECT_EQ(store->FindUid(ItemKind::Contact, u"urn:uuid:1", found), S_OK);
    EXPECT_EQ(found, 8u);
}

// Every row of every table, as text: what a change must leave as it was.
std::string Dump(const std::filesystem::path& file) {
    // A read-only connection of its own: it sees only what the store has committed and cannot
    // change the file it describes.
    sqlite3* connection = nullptr;
    std::string dump;
    if (sqlite3_open_v2(file.c_str(), &connection, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) return "cannot open";
    // Only these three tables are dumped. A change to another one does not show here, which is why
    // kept contact properties have KeptRows and zones are checked through reads.
    for (const char* table : {"counters", "items", "exceptions"}) {
        sqlite3_stmt* statement = nullptr;
        // Sorted by the first two columns, so equal contents give equal text however the rows are
        // laid out in the file.
        const std::string sql = std::string("SELECT * FROM ") + table + " ORDER BY 1, 2";
        if (sqlite3_prepare_v2(connection, sql.c_str(), -1, &statement, nullptr) != SQLITE_OK) {
            continue;  // a table the store's version does not have
        }
        while (sqlite3_step(statement) == SQLITE_ROW) {
            dump += table;
            for (int column = 0; column < sqlite3_column_count(statement); ++column) {
                // SQLite turns each value into text and gives a null pointer for NULL. It is
                // written out as a word, so NULL and empty text stay different.
                const unsigned char* text = sqlite3_column_text(statement, column);
                // The column's name goes in with its value, so an added or renamed column changes
                // the text. The test that strips new columns relies on this form: a space, the
                // name, an equals sign, the value.
                dump += std::string(" ") + sqlite3_column_name(statement, column) + "=" +
                        (text != nullptr ? reinterpret_cast<const char*>(text) : "NULL");
            }
            dump += "\n";
        }
        sqlite3_finalize(statement);
    }
    sqlite3_close(connection);
    return dump;
}

// The store as the version before notes, reminders and changed occurrences
// made it, with items of each kind.
const std::string VersionOneStore = OlderStoreTables(1) + R"sql(
INSERT INTO counters(name, value) VALUES ('next_oid', 2147483660);
INSERT INTO items(oid, kind, first_name, last_name, mobile, email1, categories, uid)
  VALUES (2147483650, 2, 'Zoë', 'Łukasiewicz', '+48 600 100 200', 'zoe@example.com', 'Friends', 'urn:uuid:zoe');
INSERT INTO items(oid, kind, subject, location, categories, start, end_, complete, recur_type, recur_interval,
                  recur_mask, recur_day, recur_month, recur_instance, recur_start, recur_end, recur_count, uid,
                  recur_deleted)
  VALUES (2147483655, 1, 'Stand-up', 'Room 4', 'Work', 46363.375, 46363.3958333333, 0, 1, 1, 42, 0, 0, 0,
          46363.375, NULL, 12, 'standup@example.com', '2026-12-09 2026-12-14');
INSERT INTO items(oid, kind, subject, start, due, complete, uid)
  VALUES (2147483659, 3, 'Pay the rent', 46357.0, 46387.0, 1, 'rent@example.com');
)sql";

// Compares dumps from before and after the upgrade, then reads the items through the store, so
// both the raw rows and what the store makes of them are checked. Afterwards it stores a changed
// occurrence, which the older tables could not hold.
TEST_F(StoreTest, AStoreOfTheVersionBeforeChangedOccurrencesKeepsEverythingItHeld) {
    {
        sqlite3* connection = nullptr;
        ASSERT_EQ(sqlite3_open(StoreFile().c_str(), &connection), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(connection, VersionOneStore.c_str(), nullptr, nullptr, nullptr), SQLITE_OK)
            << sqlite3_errmsg(connection);
        sqlite3_close(connection);
    }
    // Taken before the store first opens the file. The exceptions table is not there yet, so the
    // dump skips it; after the upgrade it is there but has no rows, which adds nothing to the
    // text.
    const std::string before = Dump(StoreFile());
    auto store = OpenStore();
    ASSERT_TRUE(store);
    // Every row and value is as it was; the new columns are empty.
    std::string after = Dump(StoreFile());
    // Only a new column that is NULL is cut out. One that the upgrade filled with another value,
    // such as 0, would stay in the text and make the comparison fail.
    for (const char* added : {" body=NULL", " reminder_set=NULL", " reminder_minutes=NULL"}) {
        // Searches again from the start after each cut, until the column is found in no row.
        for (size_t at; (at = after.find(added)) != std::string::npos;) after.erase(at, std::string(added).size());
    }
    EXPECT_EQ(after, before);

    ItemRecord series;
    ASSERT_EQ(store->Read(2147483655u, series), S_OK);
    EXPECT_EQ(series.Text(TextField::Subject), u"Stand-up");
    EXPECT_EQ(series.uid, u"standup@example.com");
    ASSERT_TRUE(series.recurrence);
    // 42 is 2 + 8 + 32, so three weekdays are set in the mask and have to survive together.
    EXPECT_EQ(series.recurrence->dayOfWeekMask, 42);
    EXPECT_EQ(series.recurrence->occurrences, 12);
    // The column holds the deleted days as dates separated by a space; the store reads them as day
    // numbers, in the same order.
    EXPECT_EQ(series.recurrence->deletedDays,
              (std::vector<int64_t>{com::DayNumber(2026, 12, 9), com::DayNumber(2026, 12, 14)}));
    EXPECT_TRUE(series.recurrence->exceptions.empty());
    EXPECT_FALSE(series.reminderSet);
    ItemRecord task;
    ASSERT_EQ(store->Read(2147483659u, task), S_OK);
    EXPECT_TRUE(task.complete);
    uint64_t next = 0;
    EXPECT_EQ(store->NextOid(next), S_OK);
    // The upgrade must not set the counter back or work it out afresh; the next item still gets
    // the oid the old version would have given.
    EXPECT_EQ(next, 2147483660u);

    // The migrated store keeps changed occurrences, and they survive it being
    // opened again, which changes nothing more.
    ItemRecord changed = series;
    changed.start = com::AutomationDate(2026, 12, 11, 13);
    changed.end = com::AutomationDate(2026, 12, 11, 14);
    changed.Text(TextField::Body) = u"Moved for the review.";
    // The occurrence is named by the series' oid and the day it originally fell on, so it would
    // still be found if it moved to another day.
    ASSERT_EQ(store->SaveOccurrence(series.oid, com::DayNumber(2026, 12, 11), changed), S_OK);
    store.reset();
    const std::string migrated = Dump(StoreFile());
    store = OpenStore();
    // An upgrade that ran again on each open would change rows here. This time the dump includes
    // the new exceptions row.
    EXPECT_EQ(Dump(StoreFile()), migrated);
    ASSERT_EQ(store->Read(2147483655u, series), S_OK);
    ASSERT_EQ(series.recurrence->exceptions.size(), 1u);
    EXPECT_EQ(series.recurrence->exceptions[0].body, u"Moved for the review.");
}

// Every kept line of every contact, as text.
std::string KeptRows(const std::filesystem::path& file) {
    // The result tells three cases apart: "cannot open", "no table" for a version without one, and
    // empty text for a table with no rows. Otherwise there is one entry for each row, the item's
    // oid and then its lines.
    sqlite3* connection = nullptr;
    std::string rows;
    if (sqlite3_open_v2(file.c_str(), &connection, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) return "cannot open";
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(connection, "SELECT item, lines FROM kept_properties ORDER BY item", -1, &statement,
                           nullptr) == SQLITE_OK) {
        while (sqlite3_step(statement) == SQLITE_ROW) {
            rows += std::to_string(sqlite3_column_int64(statement, 0)) + " " +
                    reinterpret_cast<const char*>(sqlite3_column_text(statement, 1)) + "\n";
        }
    } else {
        rows = "no table";
    }
    // Finalizing a null statement does nothing, so the path on which the prepare failed can come
    // through here too.
    sqlite3_finalize(statement);
    sqlite3_close(connection);
    return rows;
}

// The kept properties have three states: not set means nothing is said and a save leaves the
// stored ones, empty text means there are none, and other text replaces them. The test takes two
// contacts through all three.
TEST_F(StoreTest, AContactKeepsItsPropertiesThroughSavesOfWhatAWalkReadAndLosesThemWithItself) {
    auto store = OpenStore();
    ItemRecord anna = Contact(u"Anna", u"Berg");
    // Two property lines with a line break between them and an escaped comma. They have to come
    // back character for character, neither unescaped nor split.
    anna.keptProperties = u"ADR;TYPE=HOME:;;Storgatan 1;Stockholm;;;\r\nNOTE:Tea\\, not coffee";
    ItemRecord bo = Contact(u"Bo", u"Ek");
    // The array holds copies. Save gives those their oids, while `anna` keeps the original text to
    // compare with.
    ItemRecord kept[] = {anna, bo};
    ASSERT_EQ(store->SaveAll(kept), S_OK);
    ItemRecord read;
    ASSERT_EQ(store->Read(kept[0].oid, read), S_OK);
    EXPECT_EQ(read.keptProperties, anna.keptProperties);
    // The second contact went in with the field not set and comes out with it set to empty: after
    // a save, the record says what the store holds.
    EXPECT_EQ(kept[1].keptProperties, u"") << "a contact saved without them has none";
    ASSERT_EQ(store->Read(kept[1].oid, read), S_OK);
    EXPECT_EQ(read.keptProperties, u"");

    // A walk of the object model leaves them out, even after a contact that
    // has them; saving what it read keeps the stored ones.
    ItemRecord walked;
    auto walk = store->Walk(ItemKind::Contact, ParseRestriction(ItemKind::Contact, u"[Oid] <> 0").condition);
    ASSERT_EQ(walk->Next(walked), S_OK);
    // Checks that the field is not set, which differs from empty: empty text here would make the
    // save below delete the stored lines.
    EXPECT_FALSE(walked.keptProperties);
    walk.reset();
    walked.Text(TextField::CompanyName) = u"Fabrikam";
    ASSERT_EQ(store->Save(walked), S_OK);
    EXPECT_EQ(walked.keptProperties, anna.keptProperties) << "the save leaves the record with what the store kept";
    // A whole walk, as the export makes, reads them; none leak to the next contact.
    auto whole = store->WalkWhole(ItemKind::Contact);
    ASSERT_EQ(whole->Next(walked), S_OK);
    EXPECT_EQ(walked.keptProperties, anna.keptProperties);
    EXPECT_EQ(walked.Text(TextField::CompanyName), u"Fabrikam");
    // The same record is filled again on purpose. A step that did not reset the field would leave
    // the first contact's lines on the second.
    ASSERT_EQ(whole->Next(walked), S_OK);
    EXPECT_EQ(walked.keptProperties, u"");
    whole.reset();

    // Given as none, they go; so do they with their contact.
    bo = kept[1];
    bo.keptProperties = u"X-SPOUSE:Eva";
    ASSERT_EQ(store->Save(bo), S_OK);
    // Looks at the rows through another connection, in order of oid, with the text converted to
    // UTF-8 as the file has it.
    EXPECT_EQ(KeptRows(StoreFile()), std::to_string(kept[0].oid) + " " + kernel::ToUtf8(*anna.keptProperties) + "\n" +
                                         std::to_string(bo.oid) + " X-SPOUSE:Eva\n");
    // Empty text is an order to remove the lines, and the row goes with them.
    bo.keptProperties = u"";
    ASSERT_EQ(store->Save(bo), S_OK);
    ASSERT_EQ(store->Delete(kept[0].oid), S_OK);
    // One row went with the empty text and the other with its deleted contact; neither leaves an
    // empty row behind.
    EXPECT_EQ(KeptRows(StoreFile()), "");
}

// The store as the version before contacts kept their vCard properties made
// it: items of each kind and a changed occurrence.
const std::string VersionTwoStore = OlderStoreTables(2) + R"sql(
INSERT INTO counters(name, value) VALUES ('next_oid', 9);
INSERT INTO items(oid, kind, first_name, last_name, company, file_as, home2, email3, categories, uid)
  VALUES (3, 2, 'Zoë', 'Łukasiewicz', 'Bistro ', 'Zoë Łukasiewicz', '+48 22 555 0101', 'zoe@example.com',
          'Friends', 'urn:uuid:zoe');
INSERT INTO items(oid, kind, subject, location, body, categories, start, end_, complete, recur_type, recur_interval,
                  recur_mask, recur_start, recur_count, uid, recur_deleted, reminder_set, reminder_minutes)
  VALUES (5, 1, 'Stand-up', 'Room 4', 'Daily', 'Work', 46363.375, 46363.3958333333, 0, 1, 1, 42, 46363.375, 12,
          'standup@example.com', '2026-12-09', 1, 15);
INSERT INTO exceptions(series, original_day, start, end_, subject) VALUES (5, '2026-12-11', 46367.5, 46367.55, 'Moved');
INSERT INTO items(oid, kind, subject, start, due, complete, uid)
  VALUES (8, 3, 'Pay the rent', 46357.0, 46387.0, 1, 'rent@example.com');
)sql";

// The upgrade from these tables adds a table and no columns, so the dumps have to match without
// anything being cut out first.
TEST_F(StoreTest, AStoreOfTheVersionBeforeKeptPropertiesKeepsEverythingItHeldAndGainsThem) {
    {
        sqlite3* connection = nullptr;
        ASSERT_EQ(sqlite3_open(StoreFile().c_str(), &connection), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(connection, VersionTwoStore.c_str(), nullptr, nullptr, nullptr), SQLITE_OK)
            << sqlite3_errmsg(connection);
        sqlite3_close(connection);
    }
    const std::string before = Dump(StoreFile());
    // Shows that the file really starts without the table; otherwise the check for empty text
    // after the open would prove little.
    EXPECT_EQ(KeptRows(StoreFile()), "no table");
    auto store = OpenStore();
    ASSERT_TRUE(store);
    EXPECT_EQ(Dump(StoreFile()), before) << "every row and value is as it was";
    EXPECT_EQ(KeptRows(StoreFile()), "");
    ItemRecord contact;
    ASSERT_EQ(store->Read(3, contact), S_OK);
    // The trailing space is part of the stored value; an upgrade that trimmed text would lose it.
    EXPECT_EQ(contact.Text(TextField::CompanyName), u"Bistro ");
    EXPECT_EQ(contact.Text(TextField::FileAs), u"Zoë Łukasiewicz");
    EXPECT_EQ(contact.keptProperties, u"");
    ItemRecord series;
    ASSERT_EQ(store->Read(5, series), S_OK);
    ASSERT_TRUE(series.recurrence);
    // The row in the exceptions table belongs to series 5 and has to be found again under it.
    ASSERT_EQ(series.recurrence->exceptions.size(), 1u);
    EXPECT_EQ(series.recurrence->exceptions[0].subject, u"Moved");
    contact.keptProperties = u"BDAY:1990-01-31";
    ASSERT_EQ(store->Save(contact), S_OK);
    store.reset();
    const std::string migrated = Dump(StoreFile());
    store = OpenStore();
    EXPECT_EQ(Dump(StoreFile()), migrated) << "opened again, the store needs no further change";
    // The dump leaves the kept lines out, so whether they survived the second open needs this
    // read.
    ASSERT_EQ(store->Read(3, contact), S_OK);
    EXPECT_EQ(contact.keptProperties, u"BDAY:1990-01-31");
}

// An appointment keeps the zone it came in and whether it takes whole days:
// read whole it has them, a walk leaves them out and a save of what the
// walk read keeps them, an empty zone makes it floating; a store of the
// version before gains their table, its appointments floating and all-day
// as their times say.
TEST_F(StoreTest, AnAppointmentKeepsItsZoneAndAllDayFlagAndAnOlderStoreGainsTheTable) {
    {
        sqlite3* connection = nullptr;
        ASSERT_EQ(sqlite3_open(StoreFile().c_str(), &connection), SQLITE_OK);
        const std::string older = OlderStoreTables(3) + R"sql(
INSERT INTO counters(name, value) VALUES ('next_oid', 4);
INSERT INTO items(oid, kind, subject, start, end_, uid) VALUES (3, 1, 'Call', 46363.5, 46363.55, 'call@example.com');
)sql";
        ASSERT_EQ(sqlite3_exec(connection, older.c_str(), nullptr, nullptr, nullptr), SQLITE_OK)
            << sqlite3_errmsg(connection);
        sqlite3_close(connection);
    }
    // The table that holds the zones is not among those Dump reads, so gaining it does not change
    // the text.
    const std::string before = Dump(StoreFile());
    auto store = OpenStore();
    ASSERT_TRUE(store);
    EXPECT_EQ(Dump(StoreFile()), before) << "every row and value is as it was";
    ItemRecord call;
    ASSERT_EQ(store->Read(3, call), S_OK);
    // The zone is set but empty: the old appointment is floating, which a whole read says
    // outright.
    EXPECT_EQ(call.timeZone, u"");
    // This looks at whether the flag has a value, not at the value. The older row has none, and
    // its times decide whether it takes whole days.
    EXPECT_FALSE(call.allDay);
    const std::u16string zone = u"BEGIN:VTIMEZONE\r\nTZID:America/New_York\r\nEND:VTIMEZONE";
    call.timeZone = zone;
    // Now the flag is set to false, which is different from having none. The checks further down
    // that compare with false need it to be set.
    call.allDay = false;
    ASSERT_EQ(store->Save(call), S_OK);
    ItemRecord walked;
    auto walk = store->Walk(ItemKind::Appointment, ParseRestriction(ItemKind::Appointment, u"[Oid] <> 0").condition);
    ASSERT_TRUE(walk);
    ASSERT_EQ(walk->Next(walked), S_OK);
    walk.reset();
    // A walk leaves both fields without a value, so the save that follows says nothing about them
    // and the stored ones stay.
    EXPECT_FALSE(walked.timeZone);
    EXPECT_FALSE(walked.allDay);
    walked.Text(TextField::Subject) = u"Call back";
    ASSERT_EQ(store->Save(walked), S_OK);
    EXPECT_EQ(walked.timeZone, zone) << "the save leaves the record with the zone the store kept";
    EXPECT_EQ(walked.allDay, false);
    ItemRecord read;
    ASSERT_EQ(store->Read(3, read), S_OK);
    EXPECT_EQ(read.timeZone, zone);
    EXPECT_EQ(read.allDay, false);
    ItemRecord whole;
    auto wholeWalk = store->WalkWhole(ItemKind::Appointment);
    ASSERT_TRUE(wholeWalk);
    ASSERT_EQ(wholeWalk->Next(whole), S_OK);
    wholeWalk.reset();
    EXPECT_EQ(whole.timeZone, zone);
    // An empty zone is a value and replaces the stored one. Left without a value, the field would
    // have kept the New York zone.
    read.timeZone = u"";
    read.allDay.reset();  // not said: the stored flag stays
    ASSERT_EQ(store->Save(read), S_OK);
    ASSERT_EQ(store->Read(3, read), S_OK);
    EXPECT_EQ(read.timeZone, u"");
    EXPECT_EQ(read.allDay, false);
    // Runs from the start of one day to the start of the next, 46363 to 46364, so its times and
    // its flag agree.
    ItemRecord fair = Subjected(ItemKind::Appointment, u"Fair");
    fair.start = 46363;
    fair.end = 46364;
    fair.allDay = true;
    ASSERT_EQ(store->Save(fair), S_OK);
    ASSERT_EQ(store->Read(fair.oid, fair), S_OK);
    EXPECT_EQ(fair.allDay, true);
    // An appointment saved without a zone reads back with an empty one, the same answer as for an
    // item from an older store.
    EXPECT_EQ(fair.timeZone, u"");
    ItemRecord task = Subjected(ItemKind::Task, u"Pay");
    ASSERT_EQ(store->Save(task), S_OK);
    ASSERT_EQ(store->Read(task.oid, task), S_OK);
    // No value at all, where an appointment would give empty text.
    EXPECT_FALSE(task.timeZone) << "a task has no zone of its own";
}

// One way for a write to fail halfway. The test runs `refusal` on the store's own connection, then
// `change`, and expects the given result and a file whose rows are as they were.
struct RefusedWrite {
    const char* what;
    const char* refusal;  // SQL that makes one of the writes fail
    // Gets the series as the store read it back, with its oid and its one changed occurrence, and
    // may edit it freely.
    std::function<HRESULT(Store&, ItemRecord& series)> change;
    HRESULT expected;
};

// Items made one at a time are added in their order with the next oids and
// new UIDs, all or none: a refused one leaves the store as it was, and the
// store goes on adding afterwards.
// The memory of a connection's page cache, in bytes.
int CacheBytes(Store& store) {
    int used = 0, highest = 0;
    // Asks for the present use, not the highest. The last argument, 0, leaves SQLite's high-water
    // mark alone.
    sqlite3_db_status(store.Connection(), SQLITE_DBSTATUS_CACHE_USED, &used, &highest, 0);
    return used;
}

// A walk goes along the file once: over a store many times the reading
// cache it keeps within it, whether or not a write came first; a write of
// many items holds its pages until it commits instead of spilling them.
TEST_F(StoreTest, AWalkKeepsWithinTheReadingCacheAndAWriteHoldsItsPages) {
    constexpr int Contacts = 3000;
    // With 400 characters in each of 3000 contacts, the company names alone come to 1,200,000
    // bytes.
    const std::u16string company(400, u'c');
    const int readingBytes = ReadingCacheKilobytes * 1024;
    {
        // The store lives only within this block, so the first case below starts with an empty
        // cache.
        auto store = OpenStore();
        int mostDuringTheWrite = 0;
        int next = 0;
        uint64_t added = 0;
        ASSERT_EQ(store->InsertEach(
                      [&](ItemRecord& record) {
                          if (next == Contacts) return false;
                          record = Contact(u"first" + kernel::ToUtf16(std::to_string(next++)));
                          record.Text(TextField::CompanyName) = company;
                          // Sampled while the transaction is open, just before the next record
                          // goes in. After the commit the pages may be let go, and the figure
                          // would say nothing about the write.
                          mostDuringTheWrite = std::max(mostDuringTheWrite, CacheBytes(*store));
                          return true;
                      },
                      &added),
                  S_OK);
        // A write held to the reading cache would write pages out early and stay near that size,
        // so going past twice as much shows that it kept them.
        EXPECT_GT(mostDuringTheWrite, 2 * readingBytes) << "the write spilled its pages";
    }
    struct Case {
        const char* name;
        bool writeFirst;
    } cases[] = {
        {"a store just opened", false},
        {"after a write", true},
    };
    for (const Case& test : cases) {
        auto store = OpenStore();
        if (test.writeFirst) {
            ItemRecord late = Contact(u"late");
            ASSERT_EQ(store->Save(late), S_OK) << test.name;
        }
        auto walk = store->Walk(ItemKind::Contact, ParseRestriction(ItemKind::Contact, u"[Oid] <> 0").condition);
        ASSERT_TRUE(walk) << test.name;
        ItemRecord record;
        int walked = 0;
        while (walk->Next(record) == S_OK) ++walked;
        // At least, not exactly: the second case adds a contact of its own and walks 3001.
        EXPECT_GE(walked, Contacts) << test.name;
        // Each page costs its bytes and a little bookkeeping beside them.
        EXPECT_LE(CacheBytes(*store), readingBytes + readingBytes / 4) << test.name;
    }
}

TEST_F(StoreTest, InsertEachAddsItemsInOrderAllOrNone) {
    auto store = OpenStore();
    // Makes a producer for InsertEach: each call fills one record and returns true, and false ends
    // the batch. It holds its own copy of the subjects and its position, hence `mutable`.
    auto make = [](std::vector<std::u16string> subjects) {
        return [subjects, next = size_t(0)](ItemRecord& record) mutable {
            if (next == subjects.size()) return false;
            // Kinds alternate by position, so "One" and "Three" are appointments with oids 1 and 3
            // and "Two" is a task with oid 2. One run of oids goes through both kinds.
            record = Subjected(next % 2 ? ItemKind::Task : ItemKind::Appointment, subjects[next]);
            ++next;
            return true;
        };
    };
    // Starts at a value no call here gives, so an empty batch has to write the 0 itself.
    uint64_t added = 99;
    ASSERT_EQ(store->InsertEach(make({}), &added), S_OK);
    EXPECT_EQ(added, 0u);
    ASSERT_EQ(store->InsertEach(make({u"One", u"Two", u"Three"}), &added), S_OK);
    EXPECT_EQ(added, 3u);
    EXPECT_EQ(WalkOids(*store, ItemKind::Appointment, u"[Oid] <> 0"), (std::vector<uint32_t>{1, 3}));
    EXPECT_EQ(WalkOids(*store, ItemKind::Task, u"[Oid] <> 0"), std::vector<uint32_t>{2});
    ItemRecord third;
    ASSERT_EQ(store->Read(3, third), S_OK);
    EXPECT_EQ(third.Text(TextField::Subject), u"Three");
    EXPECT_EQ(third.uid.size(), 36u) << "a new UID";

    // The trigger refuses a single subject, so the batch below fails at its second item, after the
    // first has gone in. It stays in the file, and the last insert shows that other subjects still
    // pass.
    ASSERT_EQ(sqlite3_exec(store->Connection(),
                           "CREATE TRIGGER refuse BEFORE INSERT ON items WHEN NEW.subject = 'Refused' BEGIN "
                           "SELECT RAISE(ABORT, 'refused'); END",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    const std::string before = Dump(StoreFile());
    EXPECT_EQ(store->InsertEach(make({u"Four", u"Refused", u"Six"}), &added), E_FAIL);
    // "Four" had been inserted before the refusal, but the count tells what was kept, not what was
    // tried.
    EXPECT_EQ(added, 0u);
    EXPECT_EQ(Dump(StoreFile()), before) << "none of the three is kept";
    ASSERT_EQ(store->InsertEach(make({u"Four"}), &added), S_OK);
    // "Four" gets oid 4 although the failed batch had already given that oid out: it went back
    // with the rest.
    EXPECT_EQ(WalkOids(*store, ItemKind::Appointment, u"[Oid] <> 0"), (std::vector<uint32_t>{1, 3, 4}));
}

// Items saved one at a time by UID: one whose UID is stored (or was saved
// earlier in the batch) replaces that item; an exception out of the
// producer takes back the whole batch.
TEST_F(StoreTest, SaveEachByUidReplacesByUidAndIsTakenBackWhole) {
    auto store = OpenStore();
    ItemRecord stored = Contact(u"Stored");
    stored.uid = u"kept";
    ASSERT_EQ(store->Save(stored), S_OK);
    // Starts at a value the batch cannot give, so the count has to be written by the call.
    size_t replaced = 99;
    ASSERT_EQ(store->SaveEachByUid(
                  [](const Store::SaveOne& save) {
                      const struct {
                          const char16_t* uid;
                          const char16_t* name;
                          HRESULT expected;
                      } items[] = {{u"kept", u"Replaced", S_FALSE}, {u"new", u"Added", S_OK}, {u"new", u"Again", S_FALSE}};
                      for (const auto& item : items) {
                          ItemRecord record = Contact(item.name);
                          record.uid = item.uid;
                          // Both results are successes: S_OK means the item was added, S_FALSE
                          // that it replaced the one with its UID. Two of the three replace, which
                          // is the count expected below.
                          EXPECT_EQ(save(record), item.expected) << kernel::ToUtf8(item.name);
                          // The record learns its oid in both cases, also when it took over that
                          // of an item already there.
                          EXPECT_NE(record.oid, 0u);
                      }
                  },
                  &replaced),
              S_OK);
    EXPECT_EQ(replaced, 2u);
    // Three saves leave two items: the replaced one keeps its oid and the new one is added once.
    EXPECT_EQ(WalkOids(*store, ItemKind::Contact, u"[Oid] <> 0"), (std::vector<uint32_t>{stored.oid, stored.oid + 1}));
    ItemRecord record;
    ASSERT_EQ(store->Read(stored.oid, record), S_OK);
    EXPECT_EQ(record.Text(TextField::FirstName), u"Replaced");
    ASSERT_EQ(store->Read(stored.oid + 1, record), S_OK);
    EXPECT_EQ(record.Text(TextField::FirstName), u"Again");

    const std::string before = Dump(StoreFile());
    // A type known only here, so the test can pass only if this very exception comes through
    // SaveEachByUid to the caller.
    struct Thrown {};
    EXPECT_THROW(store->SaveEachByUid(
                     [](const Store::SaveOne& save) {
                         ItemRecord record = Contact(u"Lost");
                         EXPECT_EQ(save(record), S_OK);
                         throw Thrown();
                     },
                     nullptr),
                 Thrown);
    EXPECT_EQ(Dump(StoreFile()), before) << "nothing of the batch is kept";
    // A transaction still open after the exception would get in the way of this save.
    ItemRecord later = Contact(u"Later");
    EXPECT_EQ(store->Save(later), S_OK) << "the store goes on after the batch";
}

// Each case changes more than one row and is stopped partway, so a write that was not one
// transaction would leave its first half in the file. The series, with its one changed occurrence,
// is made anew for each case.
TEST_F(StoreTest, AWriteRefusedMidwayLeavesTheStoreAsItWas) {
    const RefusedWrite cases[] = {
        {"a new pattern whose dropped change cannot be removed",
         "CREATE TRIGGER refuse BEFORE DELETE ON exceptions BEGIN SELECT RAISE(ABORT, 'refused'); END",
         [](Store& store, ItemRecord& series) {
             // The shorter count is a new pattern, which drops the stored change of 10 December.
             // The trigger refuses that delete, so the new subject and count must not stay either.
             series.recurrence->occurrences = 2;
             series.Text(TextField::Subject) = u"Shorter";
             return store.Save(series);
         },
         E_FAIL},
        {"a deleted occurrence whose change cannot be removed",
         "CREATE TRIGGER refuse BEFORE DELETE ON exceptions BEGIN SELECT RAISE(ABORT, 'refused'); END",
         [](Store& store, ItemRecord& series) { return store.DeleteOccurrence(series.oid, series.recurrence->exceptions[0].originalDay); },
         E_FAIL},
        {"an import whose series' changes cannot be written",
         "CREATE TRIGGER refuse BEFORE INSERT ON exceptions BEGIN SELECT RAISE(ABORT, 'refused'); END",
         [](Store& store, ItemRecord& series) {
             // The new contact comes first, so something has been written by the time the series
             // fails, and it has to be taken back with it.
             std::vector<ItemRecord> records{Contact(u"New"), series};
             records[1].oid = 0;  // found again by its UID
             records[1].Text(TextField::Subject) = u"Imported";
             return store.SaveAllByUid(records, nullptr);
         },
         E_FAIL},
        {"an import one item at a time whose series' changes cannot be written",
         "CREATE TRIGGER refuse BEFORE INSERT ON exceptions BEGIN SELECT RAISE(ABORT, 'refused'); END",
         [](Store& store, ItemRecord& series) {
             // The callback returns nothing, so the batch itself has to remember that a save
             // failed and give that as its result.
             return store.SaveEachByUid(
                 [&](const Store::SaveOne& save) {
                     ItemRecord contact = Contact(u"New");
                     EXPECT_EQ(save(contact), S_OK);
                     ItemRecord imported = series;
                     imported.oid = 0;  // found again by its UID
                     imported.Text(TextField::Subject) = u"Imported";
                     EXPECT_EQ(save(imported), E_FAIL);
                     ItemRecord after = Contact(u"After");
                     // This contact would be fine on its own. It is refused because the batch can
                     // no longer be committed whole.
                     EXPECT_EQ(save(after), E_FAIL) << "nothing is saved after a failure";
                 },
                 nullptr);
         },
         E_FAIL},
        {"a store that cannot be written", "PRAGMA query_only = ON",
         [](Store& store, ItemRecord& series) {
             // With query_only on, SQLite refuses writes as it does for a read-only database,
             // which the store reports with a code of its own instead of E_FAIL.
             series.Text(TextField::Subject) = u"Renamed";
             return store.Save(series);
         },
         E_POOM_READONLY},
    };
    for (const RefusedWrite& test : cases) {
        SCOPED_TRACE(test.what);
        // The store of the case before is closed by now, and a new file gets rid of the trigger
        // that case left in the old one.
        std::filesystem::remove(StoreFile());
        auto store = OpenStore();
        ItemRecord series = Subjected(ItemKind::Appointment, u"Stand-up");
        series.start = com::AutomationDate(2026, 12, 7, 9);
        series.end = com::AutomationDate(2026, 12, 7, 9, 30);
        series.recurrence = Recurrence{};
        series.recurrence->patternStart = *series.start;
        series.recurrence->occurrences = 5;
        OccurrenceException moved;
        moved.originalDay = com::DayNumber(2026, 12, 10);
        moved.start = com::AutomationDate(2026, 12, 10, 15);
        moved.end = com::AutomationDate(2026, 12, 10, 16);
        series.recurrence->exceptions = {moved};
        ASSERT_EQ(store->Save(series), S_OK);
        // Read back, so the change works on what the store holds instead of on what the test put
        // together.
        ASSERT_EQ(store->Read(series.oid, series), S_OK);
        ASSERT_EQ(series.recurrence->exceptions.size(), 1u);
        const std::string before = Dump(StoreFile());
        // Put in place only after the series is saved: the triggers on the exceptions table would
        // otherwise refuse the setup.
        ASSERT_EQ(sqlite3_exec(store->Connection(), test.refusal, nullptr, nullptr, nullptr), SQLITE_OK);
        const std::string refused = Dump(StoreFile());  // with the trigger, if one was made
        EXPECT_EQ(test.change(*store, series), test.expected);
        // Compared with the dump made after the refusal was put in place, just before the change
        // ran.
        EXPECT_EQ(Dump(StoreFile()), refused);
        // Two dumps that both failed to open the file would be equal too. Finding the series in
        // the text shows that rows were compared.
        EXPECT_NE(refused.find("Stand-up"), std::string::npos) << before;
    }
    EXPECT_EQ(FailureReason(E_POOM_READONLY), "the store's file is read-only");
}

TEST_F(StoreTest, ADamagedFileIsRefusedWithAReason) {
    {
        std::ofstream file(StoreFile(), std::ios::binary);
        // The file has content but no SQLite header. An empty file would not do, as SQLite takes
        // one for a new database.
        file << std::string(8192, 'x');
    }
    const OpenedStore opened = Store::Open(StoreFile());
    EXPECT_FALSE(opened.store);
    EXPECT_TRUE(FAILED(opened.result));
    // Looks for one word only, so the message can be reworded.
    EXPECT_NE(opened.error.find("store"), std::string::npos) << opened.error;
}

// With ExistingOnly a missing file is a failure with a reason, and the attempt leaves nothing on
// disk. The default mode then makes the file, and the same call succeeds.
TEST_F(StoreTest, OpeningOnlyAnExistingStoreMakesNoFile) {
    const OpenedStore missing = Store::Open(StoreFile(), OpenMode::ExistingOnly);
    EXPECT_FALSE(missing.store);
    EXPECT_TRUE(FAILED(missing.result));
    EXPECT_FALSE(missing.error.empty());
    EXPECT_FALSE(std::filesystem::exists(StoreFile()));
    // The store is closed at the end of this statement; only its file is wanted.
    ASSERT_TRUE(Store::Open(StoreFile()).store);
    const OpenedStore existing = Store::Open(StoreFile(), OpenMode::ExistingOnly);
    EXPECT_EQ(existing.result, S_OK) << existing.error;
    EXPECT_TRUE(existing.store);
}

// While the device store is open, its folder is renamed and a link to another folder takes its
// name. Later writes, and the removal of the journal at closing, must still reach the folder that
// was opened and touch nothing where the name now leads.
TEST_F(StoreTest, TheDeviceStoreKeepsToTheFolderItWasOpenedInWhateverTakesThatFolderAfter) {
    // Both folders lie beside the root, so the renames stay within one parent directory.
    const std::filesystem::path moved = root.parent_path() / (root.filename().string() + "-moved");
    const std::filesystem::path outside = root.parent_path() / (root.filename().string() + "-outside");
    std::filesystem::create_directories(outside);
    // Files of the same names outside, which a delete by name would take.
    for (const char* end : {"-wal", "-shm"}) std::ofstream(outside / ("pim.vol" + std::string(end))) << "precious";
    {
        OpenedStore device = Store::OpenDevice();
        ASSERT_TRUE(device.store) << device.error;
        ItemRecord first = Contact(u"Before");
        ASSERT_EQ(device.store->Save(first), S_OK);
        std::filesystem::rename(root, moved);
        // From here on the root's old path leads outside, so a file opened or deleted by its full
        // path would be one of the files there.
        std::filesystem::create_directory_symlink(outside, root);
        ItemRecord second = Contact(u"After");
        ASSERT_EQ(device.store->Save(second), S_OK);
    }
    // The store closed while the link was still in place, so its tidying up was tested as well.
    // This removes only the link, not the folder it points to, and the real root then gets its
    // name back.
    std::filesystem::remove(root);
    std::filesystem::rename(moved, root);
    for (const char* end : {"-wal", "-shm"}) {
        EXPECT_EQ(ppc::testing::ReadWholeFile(outside / ("pim.vol" + std::string(end))), "precious") << end;
    }
    // The second save did not make a store where the link led.
    EXPECT_FALSE(std::filesystem::exists(outside / "pim.vol"));
    // Closed where it was opened, the store took its changes in and removed its journal there.
    EXPECT_FALSE(std::filesystem::exists(root / "pim.vol-wal"));
    auto store = OpenStore();
    ASSERT_TRUE(store);
    // Both contacts are in the one file, the one saved before the swap and the one saved after it.
    EXPECT_EQ(CountOf(*store, ItemKind::Contact), 2);
    std::filesystem::remove_all(outside);
}

// Tries a link to a store inside the device root and one to a store beside it. Where the target
// lies makes no difference: the link itself is what OpenDevice refuses.
TEST_F(StoreTest, TheDeviceStoreIsNeverOpenedThroughALinkNotEvenOneThatStaysInside) {
    const std::filesystem::path targets[] = {root / "Temp" / "other.vol",
                                             root.parent_path() / (root.filename().string() + "-elsewhere.vol")};
    std::filesystem::create_directories(root / "Temp");
    for (const std::filesystem::path& target : targets) {
        SCOPED_TRACE(target.string());
        // Makes a real store at the target, so the refusal can only come from the link and not
        // from a missing or damaged file.
        ASSERT_TRUE(Store::Open(target).store);
        // Removes the link of the turn before, not its target; on the first turn there is nothing
        // to remove, which is no error.
        std::filesystem::remove(StoreFile());
        std::filesystem::create_symlink(target, StoreFile());
        // Neither mode may follow the link: not the one that could make a file, nor the one that
        // only opens.
        for (const OpenMode mode : {OpenMode::CreateWhenMissing, OpenMode::ExistingOnly}) {
            const OpenedStore device = Store::OpenDevice(mode);
            EXPECT_FALSE(device.store);
            EXPECT_TRUE(FAILED(device.result));
            // The reason has to name the link, which tells this refusal from other failures to
            // open.
            EXPECT_NE(device.error.find("symbolic link"), std::string::npos) << device.error;
        }
        // Clears away the target and the journal files a store may have beside it.
        for (const char* end : {"", "-wal", "-shm"}) std::filesystem::remove(target.string() + end);
    }
}

// The oid counter's row as another connection reads it: what was committed.
int64_t CommittedNextOid(const std::filesystem::path& file) {
    sqlite3* connection = nullptr;
    // Stays -1 when the file or the row cannot be read. That is never a counter value, so the
    // comparisons in the tests fail.
    int64_t value = -1;
    if (sqlite3_open_v2(file.c_str(), &connection, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(connection, "SELECT value FROM counters WHERE name = 'next_oid'", -1, &statement,
                               nullptr) == SQLITE_OK &&
            sqlite3_step(statement) == SQLITE_ROW) {
            value = sqlite3_column_int64(statement, 0);
        }
        sqlite3_finalize(statement);
    }
    sqlite3_close(connection);
    return value;
}

uint64_t NextOidOf(Store& store) {
    // Stays 0 if the call leaves it alone when it fails; the check has marked the test failed by
    // then.
    uint64_t next = 0;
    EXPECT_EQ(store.NextOid(next), S_OK);
    return next;
}

// A transaction that gave out oids and was then taken back, at its last
// insert, by an exception, or by its commit, gives none of them out: the
// next insert gets the first of them, and the row holds the same.
TEST_F(StoreTest, ATransactionTakenBackGivesOutNoOid) {
    auto store = OpenStore();
    // Two ways to fail. The first trigger refuses an insert at once. The second adds a row that
    // refers to oid 0, which no item has; as the reference is deferred, the insert passes and the
    // commit fails. That works only while foreign keys are enforced on this connection.
    ASSERT_EQ(sqlite3_exec(store->Connection(),
                           "CREATE TRIGGER refuse BEFORE INSERT ON items WHEN NEW.first_name = 'Refused' BEGIN "
                           "SELECT RAISE(ABORT, 'refused'); END;"
                           // Checked only at the commit, which it makes fail.
                           "CREATE TABLE pairs(oid INTEGER REFERENCES items(oid) DEFERRABLE INITIALLY DEFERRED);"
                           "CREATE TRIGGER unpaired AFTER INSERT ON items WHEN NEW.first_name = 'Unpaired' BEGIN "
                           "INSERT INTO pairs VALUES (0); END;",
                           nullptr, nullptr, nullptr),
              SQLITE_OK)
        << sqlite3_errmsg(store->Connection());
    // Makes a producer that gives one contact for each name, then false to end the batch.
    auto contacts = [](std::vector<std::u16string> names) {
        return [names, next = size_t(0)](ItemRecord& record) mutable {
            if (next == names.size()) return false;
            record = Contact(names[next++]);
            return true;
        };
    };
    struct Thrown {};
    const struct {
        const char* what;
        std::function<HRESULT(Store&)> write;
    } cases[] = {
        {"inserts one at a time, the last refused",
         [&](Store& store) {
             // Two inserts have taken oids by the time the third is refused.
             uint64_t added = 0;
             return store.InsertEach(contacts({u"One", u"Two", u"Refused"}), &added);
         }},
        {"a batch by UID whose producer throws",
         [](Store& store) {
             try {
                 return store.SaveEachByUid(
                     [](const Store::SaveOne& save) {
                         for (const char16_t* name : {u"One", u"Two"}) {
                             ItemRecord record = Contact(name);
                             record.uid = name;
                             EXPECT_EQ(save(record), S_OK);
                         }
                         throw Thrown();
                     },
                     nullptr);
             } catch (const Thrown&) {
                 // The exception becomes a failure code, so the loop can treat all three cases
                 // alike. Which code it is does not matter.
                 return E_UNEXPECTED;
             }
         }},
        {"a batch whose commit fails",
         [](Store& store) {
             // The middle record plants the broken reference, yet the third is still inserted: all
             // three have oids when the commit fails.
             std::vector<ItemRecord> records{Contact(u"One"), Contact(u"Unpaired"), Contact(u"Three")};
             return store.SaveAll(records);
         }},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.what);
        // Moves the counter on, so each case starts from another value. In the first case this
        // contact gets 1, the failed write would take 2 onwards, the later contact gets 2 and the
        // row then holds 3.
        ItemRecord earlier = Contact(u"Earlier");
        ASSERT_EQ(store->Save(earlier), S_OK);
        const uint64_t next = NextOidOf(*store);
        EXPECT_TRUE(FAILED(each.write(*store)));
        // The store's own answer and the committed row are checked apart: a counter kept in memory
        // could stay ahead after the row was taken back.
        EXPECT_EQ(NextOidOf(*store), next);
        EXPECT_EQ(CommittedNextOid(StoreFile()), int64_t(next));
        ItemRecord later = Contact(u"Later");
        ASSERT_EQ(store->Save(later), S_OK);
        EXPECT_EQ(later.oid, next);
        EXPECT_EQ(CommittedNextOid(StoreFile()), int64_t(next + 1));
    }
}

// Inside a transaction NextOid gives the oid its next insert gets; after
// it, the oid after its last, which the committed row holds too, and which
// SetNextOid moves on from.
TEST_F(StoreTest, NextOidFollowsTheInsertsOfATransactionAndWhatItLeft) {
    auto store = OpenStore();
    ItemRecord first = Contact(u"First");
    ASSERT_EQ(store->Save(first), S_OK);
    std::vector<uint64_t> seenBefore;
    std::vector<uint32_t> given;
    size_t made = 0;
    uint64_t added = 0;
    ASSERT_EQ(store->InsertEach(
                  [&](ItemRecord& record) {
                      // The producer is asked again only after its last record is in, so the
                      // counter less one is the oid that record got. This comes before the check
                      // for the end, so the fourth call notes the third oid.
                      if (made > 0) given.push_back(uint32_t(NextOidOf(*store) - 1));
                      if (made == 3) return false;
                      // With the first contact at oid 1, the three calls see 2, 3 and 4, and the
                      // counter stands at 5 afterwards.
                      seenBefore.push_back(NextOidOf(*store));
                      record = Contact(u"Made");
                      ++made;
                      return true;
                  },
                  &added),
              S_OK);
    const std::vector<uint64_t> expected{first.oid + 1u, first.oid + 2u, first.oid + 3u};
    EXPECT_EQ(seenBefore, expected);
    // The oids worked out from the counter have to be those the items really have.
    EXPECT_EQ(WalkOids(*store, ItemKind::Contact, u"[FirstName] = \"Made\""), given);
    EXPECT_EQ(NextOidOf(*store), first.oid + 4u);
    EXPECT_EQ(CommittedNextOid(StoreFile()), int64_t(first.oid + 4));

    size_t replaced = 0;
    ASSERT_EQ(store->SaveEachByUid(
                  [&](const Store::SaveOne& save) {
                      ItemRecord record = Contact(u"By UID");
                      record.uid = u"by-uid";
                      // The new batch starts where the last transaction left the counter, and
                      // within it the counter moves with each save, before anything is committed.
                      EXPECT_EQ(NextOidOf(*store), first.oid + 4u);
                      EXPECT_EQ(save(record), S_OK);
                      EXPECT_EQ(record.oid, first.oid + 4u);
                      EXPECT_EQ(NextOidOf(*store), first.oid + 5u);
                  },
                  &replaced),
              S_OK);
    EXPECT_EQ(CommittedNextOid(StoreFile()), int64_t(first.oid + 5));

    // The contact saved by UID has this oid, so the counter cannot go back to it.
    EXPECT_EQ(store->SetNextOid(first.oid + 4), E_INVALIDARG) << "given out already";
    // A jump forward is allowed; the oids skipped are never given out, and the next save gets
    // exactly the new value.
    ASSERT_EQ(store->SetNextOid(first.oid + 20), S_OK);
    EXPECT_EQ(NextOidOf(*store), first.oid + 20u);
    EXPECT_EQ(CommittedNextOid(StoreFile()), int64_t(first.oid + 20));
    ItemRecord after = Contact(u"After");
    ASSERT_EQ(store->Save(after), S_OK);
    EXPECT_EQ(after.oid, first.oid + 20u);
}

// Two connections to one store taking turns, each with transactions of
// several inserts, single saves and moves of the counter, never give out
// one oid twice: each reads the counter its turn begins with.
TEST_F(StoreTest, TwoStoresTakingTurnsNeverGiveOutOneOidTwice) {
    // Two separate connections to one file. A counter that either kept from its last turn would be
    // out of date after the other's turn.
    std::shared_ptr<Store> stores[] = {OpenStore(), OpenStore()};
    ASSERT_TRUE(stores[0] && stores[1]);
    std::vector<uint32_t> given;
    for (int turn = 0; turn < 8; ++turn) {
        // Even turns use the first store and odd turns the second.
        Store& store = *stores[turn % 2];
        SCOPED_TRACE(turn);
        int made = 0;
        uint64_t added = 0;
        ASSERT_EQ(store.InsertEach(
                      [&](ItemRecord& record) {
                          if (made == 3) return false;
                          record = Contact(u"Turn", kernel::ToUtf16(std::to_string(turn)));
                          ++made;
                          return true;
                      },
                      &added),
                  S_OK);
        ItemRecord single = Contact(u"Single");
        ASSERT_EQ(store.Save(single), S_OK);
        // Turns 2 and 5, one for each store, skip two oids between the single save and the batch.
        // In turn 2 the inserts get 13 to 15 and the single save 16; the counter goes from 17 to
        // 19, and the batch gets 19 and 20.
        if (turn % 3 == 2) {
            ASSERT_EQ(store.SetNextOid(NextOidOf(store) + 2), S_OK);
        }
        std::vector<ItemRecord> batch{Contact(u"Batch"), Contact(u"Batch")};
        ASSERT_EQ(store.SaveAll(batch), S_OK);
        // Holds the oids that Save and SaveAll wrote back. Those of InsertEach are not collected
        // here and are covered by the walk below.
        given.push_back(single.oid);
        for (const ItemRecord& record : batch) given.push_back(record.oid);
    }
    const std::vector<uint32_t> walked = WalkOids(*stores[0], ItemKind::Contact, u"[Oid] <> 0");
    // Each of the 8 turns adds 3 + 1 + 2 contacts. An oid that was skipped leaves no item, so it
    // does not count.
    EXPECT_EQ(walked.size(), 8u * 6u);
    // A set drops repeats, so equal sizes mean that no oid occurs twice.
    EXPECT_EQ(std::set<uint32_t>(walked.begin(), walked.end()).size(), walked.size());
    EXPECT_EQ(std::set<uint32_t>(given.begin(), given.end()).size(), given.size());
    // Rising through the whole list, also where one store takes over from the other.
    EXPECT_TRUE(std::is_sorted(given.begin(), given.end()));
    // Walked through one store and asked of the other: the counter has to be past the highest oid
    // that either gave out.
    EXPECT_GT(NextOidOf(*stores[1]), walked.back());
}

}  // namespace
}  // namespace ppc::pimstore::testing
