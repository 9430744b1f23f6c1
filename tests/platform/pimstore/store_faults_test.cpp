// The PIM store under injected I/O failures: a failing open, read, write,
// sync, truncate, size or delete of the store, its WAL or its shared memory,
// and a disk that fills up, at every step of opening the store, saving and
// closing it. Afterwards the store opens, passes SQLite's integrity check
// and holds the old or the new content, whole; the call's result says which;
// nothing else is lost.
#include <gtest/gtest.h>

#include <sqlite3.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>

#include "faulty_vfs.h"
#include "older_store_tables.h"
#include "pimstore/store.h"
#include "store_content.h"
#include "temporary_folder.h"

namespace {

using namespace ppc::pimstore;
using ppc::testing::FaultyVfs;
using ppc::testing::IntegrityCheck;
using ppc::testing::OlderStoreTables;
using ppc::testing::StoreContent;
using ppc::testing::FileCall;
using ppc::testing::StoreFault;

ItemRecord Contact(std::u16string first, std::u16string last, std::u16string uid) {
    ItemRecord record;
    record.kind = ItemKind::Contact;
    record.Text(TextField::FirstName) = std::move(first);
    record.Text(TextField::LastName) = std::move(last);
    record.Text(TextField::MobileTelephoneNumber) = u"+48 600 100 200";
    record.uid = std::move(uid);
    return record;
}

ItemRecord Appointment(std::u16string subject, double start, std::u16string uid) {
    ItemRecord record;
    record.kind = ItemKind::Appointment;
    record.Text(TextField::Subject) = std::move(subject);
    record.Text(TextField::Location) = u"Room 4";
    record.start = start;
    record.end = start + 1.0 / 24;
    record.uid = std::move(uid);
    return record;
}

// A store of a few items of each kind, one a weekly series: oids 1 to 5.
void Fill(Store& store) {
    std::vector<ItemRecord> records = {Contact(u"Zoë", u"Łukasiewicz", u"contact-1"),
                                       Contact(u"Bo", u"Ek", u"contact-2"),
                                       Appointment(u"Stand-up", 46372.375, u"appointment-3"),
                                       Appointment(u"Dentist", 46380.625, u"appointment-4")};
    Recurrence weekly;
    weekly.type = RecurrenceType::Weekly;
    weekly.dayOfWeekMask = 1 << 3;
    weekly.patternStart = 46372;
    weekly.occurrences = 10;
    records[2].recurrence = weekly;
    ItemRecord task;
    task.kind = ItemKind::Task;
    task.Text(TextField::Subject) = u"Pay the rent";
    task.due = 46387;
    task.uid = u"task-5";
    records.push_back(task);
    for (ItemRecord& record : records) ASSERT_EQ(store.Save(record), S_OK);
}

// A store as the previous version left it: items with UIDs and deleted
// occurrences, but no notes, reminders or changed occurrences yet.
const std::string PreviousVersion = OlderStoreTables(1) + R"sql(
INSERT INTO counters(name, value) VALUES ('next_oid', 8);
INSERT INTO items(oid, kind, first_name, last_name, uid) VALUES (7, 2, 'Ada', 'Lovelace', 'contact-7');
INSERT INTO items(oid, kind, subject, start, end_, recur_type, recur_interval, recur_start, recur_count, uid,
  recur_deleted) VALUES (5, 1, 'Daily', 45351.375, 45351.5, 0, 1, 45351.375, 4, 'appointment-5', '2024-03-02');
)sql";

// The store a round starts from.
enum class Start { Filled, WithoutStore, PreviousVersion };

// What one round does with the open store; its result.
struct Operation {
    const char* name;
    std::function<HRESULT(Store&)> run;
    Start start = Start::Filled;
};

HRESULT AddContact(Store& store) {
    ItemRecord record = Contact(u"Anna", u"Nowak", u"contact-new");
    return store.Save(record);
}

const Operation Operations[] = {
    {"add a contact", AddContact},
    {"change a contact",
     [](Store& store) {
         ItemRecord record;
         if (const HRESULT read = store.Read(2, record); read != S_OK) return read;
         record.Text(TextField::LastName) = u"Ekström";
         record.Text(TextField::CompanyName) = u"Fabrikam";
         return store.Save(record);
     }},
    {"delete a series", [](Store& store) { return store.Delete(3); }},
    {"import three items",
     [](Store& store) {
         std::vector<ItemRecord> records = {Contact(u"Zoe", u"Lukasiewicz", u"contact-1"),
                                            Appointment(u"Review", 46390.5, u"appointment-new"),
                                            Contact(u"Ida", u"Berg", u"contact-other")};
         size_t replaced = 0;
         return store.SaveAllByUid(records, &replaced);
     }},
    {"add a sample of three items one at a time",
     [](Store& store) {
         int made = 0;
         uint64_t added = 0;
         return store.InsertEach(
             [&](ItemRecord& record) {
                 if (made == 3) return false;
                 // UIDs of their own: the store's random ones would differ from run to run.
                 const std::u16string uid = u"sample-" + std::u16string(1, char16_t(u'0' + made));
                 record = made == 1 ? Appointment(u"Sample", 46390.5, uid) : Contact(u"Sample", u"Person", uid);
                 ++made;
                 return true;
             },
             &added);
     }},
    {"move the oid counter", [](Store& store) { return store.SetNextOid(5000); }},
    {"make the store with its first item", AddContact, Start::WithoutStore},
    {"bring a store of the previous version up to date and add a contact", AddContact, Start::PreviousVersion},
};

class StoreFaultsTest : public ::testing::Test {
protected:
    std::filesystem::path file() const { return folder.path() / "round" / "pim.vol"; }

    void PrepareRound(Start start) {
        std::filesystem::remove_all(folder.path() / "round");
        std::filesystem::create_directories(folder.path() / "round");
        if (start == Start::Filled) std::filesystem::copy_file(folder.path() / "filled.vol", file());
        if (start == Start::PreviousVersion) std::filesystem::copy_file(folder.path() / "previous.vol", file());
    }

    void SetUp() override {
        auto store = Store::Open(folder.path() / "filled.vol").store;
        ASSERT_TRUE(store);
        Fill(*store);
        sqlite3* connection = nullptr;
        ASSERT_EQ(sqlite3_open((folder.path() / "previous.vol").c_str(), &connection), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(connection, PreviousVersion.c_str(), nullptr, nullptr, nullptr), SQLITE_OK)
            << sqlite3_errmsg(connection);
        sqlite3_close(connection);
    }

    // Opens the store as a program does, runs the operation and closes the
    // store, all under `fault`.
    HRESULT Round(const Operation& operation, const StoreFault& fault, std::vector<ppc::testing::CountedCall>* calls,
                  bool* injected, long long* written = nullptr) {
        PrepareRound(operation.start);
        FaultyVfs vfs(fault);
        HRESULT result = E_FAIL;
        {
            OpenedStore opened = Store::Open(file());
            if (opened.store) {
                result = operation.run(*opened.store);
            } else {
                EXPECT_FALSE(opened.error.empty());
            }
        }
        if (calls != nullptr) *calls = vfs.Calls();
        if (injected != nullptr) *injected = vfs.Injected();
        return result;
    }

    // The store opened again without faults: its content, after the check.
    std::string Reopened(const std::string& where) {
        OpenedStore opened = Store::Open(file());
        const std::shared_ptr<Store>& store = opened.store;
        if (!store) {
            ADD_FAILURE() << where << ": the store does not open: " << opened.error;
            return "no store";
        }
        EXPECT_EQ(IntegrityCheck(store->Connection()), "ok") << where;
        const std::string content = StoreContent(store->Connection());
        // And it takes a save.
        ItemRecord record = Contact(u"After", u"Wards", u"");
        EXPECT_EQ(store->Save(record), S_OK) << where;
        return content;
    }

    ppc::testing::TemporaryFolder folder;
};

TEST_F(StoreFaultsTest, EveryFailingStepLeavesTheOldOrTheNewStoreAndSaysWhich) {
    int injected = 0;
    for (const Operation& operation : Operations) {
        int refused = 0;
        int roundsInjected = 0;
        // The content before and after a clean round, each as a program
        // opening the store then finds it (a new store empty, an old one
        // brought up to date), and the calls of the round.
        PrepareRound(operation.start);
        const std::string oldContent = Reopened(operation.name);
        std::vector<ppc::testing::CountedCall> calls;
        ASSERT_EQ(Round(operation, StoreFault{}, &calls, nullptr), S_OK) << operation.name;
        const std::string newContent = Reopened(operation.name);
        ASSERT_NE(newContent, oldContent) << operation.name;

        std::vector<StoreFault> faults;
        int writes = 0;
        for (int call = 0; call < int(calls.size()); ++call) {
            faults.push_back(StoreFault{call, false, -1});
            if (calls[call].call == FileCall::Write) {
                faults.push_back(StoreFault{call, true, -1});
                ++writes;
            }
        }
        ASSERT_GE(writes, 3) << operation.name;
        for (const long long room : {0LL, 1LL, 4096LL, 8192LL, 16384LL, 32768LL, 65536LL}) {
            faults.push_back(StoreFault{-1, false, room});
        }

        for (const StoreFault& fault : faults) {
            std::string where = std::string(operation.name) + ", " + ppc::testing::Describe(fault);
            if (fault.failingCall >= 0) where += " (" + ppc::testing::Describe(calls[fault.failingCall]) + ")";
            bool reached = false;
            const HRESULT result = Round(operation, fault, nullptr, &reached);
            if (!reached) continue;  // a disk with room enough
            ++roundsInjected;
            EXPECT_TRUE(result == S_OK || FAILED(result)) << where << ": " << result;
            if (FAILED(result)) ++refused;
            const std::string content = Reopened(where);
            EXPECT_EQ(content, result == S_OK ? newContent : oldContent) << where;
        }
        std::printf("%s: %zu calls, %d failures injected, %d refused\n", operation.name, calls.size(),
                    roundsInjected, refused);
        injected += roundsInjected;
    }
    std::printf("injected %d failures into store rounds\n", injected);
}

}  // namespace
