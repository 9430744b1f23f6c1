// The search run against a small store made for its matching rules: each
// contact option alone and together, both modes, the combined name forms,
// blanks, empty texts, "No Subject", long queries and letters beyond ASCII.
#include "../../../search/engine/search_engine.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "../../../search/panel/search_panel.h"
#include "kernel/unicode_text.h"
#include "panel_device.h"
#include "pimstore/store.h"

namespace ppc::testing {
namespace {

using pimstore::ItemKind;
using pimstore::ItemRecord;
using pimstore::TextField;

// Option bits as the table writes them; each is stored in the registry.
enum : unsigned { First = 1, Last = 2, Home = 4, Mobile = 8, Company = 16, Email = 32, AllOptions = 63 };
// The position in this array is the bit number: entry n belongs to the option 1 << n, so index 4
// goes with Company = 16. Options() relies on that pairing, so a change of order here has to be
// made in the enum as well.
const char16_t* const OptionValues[] = {u"SearchContactFirstName", u"SearchContactLastName",
                                        u"SearchContactHomePhoneNum", u"SearchContactMobileNum",
                                        u"SearchContactComapnyName", u"SearchContactEmailAddr"};

constexpr DWORD Contacts = SCOPE_CONTACTS, Calendar = SCOPE_CALENDAR, Tasks = SCOPE_TASKS;
constexpr DWORD Begins = MATCH_BEGINS_WITH, Contains = MATCH_CONTAINS;
constexpr DWORD Everywhere = Contacts | Calendar | Tasks;

// 17 and 18 December 2026 as automation dates.
constexpr double December17 = 46373.375, December18 = 46374.0;

// An item of the test store with the short name that expected hits are written with. The letter is
// more than a reading aid: Search() compares it with the kind of each hit, so a contact must be
// labelled C, an appointment A and a task T.
struct Labelled {
    std::string label;  // C.., A.., T..: the kind's first letter
    ItemRecord record;
};

// The order of the arguments is mobile, company, home, and not the order of the option bits.
// Fields left out are stored as empty texts, which several cases rely on.
ItemRecord Contact(std::u16string first, std::u16string last, std::u16string mobile = {}, std::u16string company = {},
                   std::u16string home = {}, std::u16string home2 = {}, std::u16string email1 = {},
                   std::u16string email2 = {}, std::u16string email3 = {}) {
    ItemRecord record;
    record.kind = ItemKind::Contact;
    record.Text(TextField::FirstName) = first;
    record.Text(TextField::LastName) = last;
    record.Text(TextField::MobileTelephoneNumber) = mobile;
    record.Text(TextField::CompanyName) = company;
    record.Text(TextField::HomeTelephoneNumber) = home;
    record.Text(TextField::Home2TelephoneNumber) = home2;
    record.Text(TextField::Email1Address) = email1;
    record.Text(TextField::Email2Address) = email2;
    record.Text(TextField::Email3Address) = email3;
    return record;
}

// The start is set for tasks as well, yet the expected hits show a date only for appointments.
ItemRecord Subjected(ItemKind kind, std::u16string subject, double start = December17) {
    ItemRecord record;
    record.kind = kind;
    record.Text(TextField::Subject) = subject;
    record.start = start;
    // Automation dates count days, so 1.0 / 24 is one hour: an appointment at 46373.375 starts at
    // 09:00 and ends at 10:00.
    if (kind == ItemKind::Appointment) record.end = start + 1.0 / 24;
    return record;
}

// Saved in this order, so that the store's walk (by identifier) gives them
// in this order too.
std::vector<Labelled> SmallStore() {
    // Words recur across kinds on purpose of the cases: Berg is a last name and part of A1, Anker
    // a last name and part of T1. C3 has no name at all, A2 and T2 have no subject, and C4 and T3
    // start with a letter beyond ASCII. A change to any text here, or a further item, alters
    // expected hits and tick counts below.
    return {
        {"C1", Contact(u"Anna", u"Berg", u"555 0101", u"Contoso", u"555 0202", u"555 0303", u"anna@berg.example",
                       u"a.berg@mail.example", u"ab@third.example")},
        {"C2", Contact(u"Berit", u"Anker", u"777 1234", u"Northwind", u"", u"", u"berit@nw.example")},
        {"C3", Contact(u"", u"", u"999", u"Emptyco")},
        {"C4", Contact(u"élodie", u"Ström")},
        {"A1", Subjected(ItemKind::Appointment, u"Berg meeting")},
        {"A2", Subjected(ItemKind::Appointment, u"", December18)},
        {"A3", Subjected(ItemKind::Appointment, u"Standup")},
        {"T1", Subjected(ItemKind::Task, u"Call Anker")},
        {"T2", Subjected(ItemKind::Task, u"")},
        {"T3", Subjected(ItemKind::Task, u"Écrire")},
    };
}

// Gives each test a freshly filled store and a search panel on it. The store is filled before the
// panel is created, and the handle used for filling lives only until SetUp returns, so a test that
// adds items opens the store again.
class SearchEngineTest : public PanelDevice {
protected:
    void SetUp() override {
        PanelDevice::SetUp();
        std::filesystem::create_directories(root);
        auto store = pimstore::Store::Open(root / "pim.vol").store;
        ASSERT_TRUE(store);
        for (Labelled& item : items) {
            ASSERT_EQ(store->Save(item.record), S_OK) << item.label;
            // The identifier is read only after Save, which leaves it in the record; that is why
            // the loop takes each item by non-const reference.
            labels[item.record.oid] = item.label;
        }
        panel = std::make_unique<SearchPanel>();
        ASSERT_NE(CreateSearchPanel(panel.get(), instance, mainWindow), nullptr);
        Pump();
    }
    // CreateSearchPanel was given the raw pointer, so the panel's state is kept until the base
    // class has finished and is freed last.
    void TearDown() override {
        PanelDevice::TearDown();
        panel.reset();
    }

    // Writes all six values each time, zeros included, so nothing is left over from the search
    // before. For Home | Company, which is 20, the values become 0, 0, 1, 0, 1, 0. The panel's own
    // copy is then loaded from the registry, since storing alone would not change it.
    void Options(unsigned bits) {
        for (int field = 0; field < 6; ++field) StoreNumber(OptionValues[field], (bits >> field) & 1);
        LoadContactFieldOptions(&panel->options);
    }

    // The hits as "label text", in list order, and how many items were ticked.
    std::vector<std::string> Search(DWORD flags, unsigned options, const std::u16string& query, int* ticked = nullptr) {
        Options(options);
        // Scope and match mode share this one word, so a case gives both at once, as in Contacts |
        // Begins.
        panel->scope.flags = flags;
        SetWindowText(panel->queryEdit, query.c_str());
        LONG before = panel->results.tickCount;
        RunSearch(panel.get());
        // The counter runs on from one search to the next and is taken to wrap at 30, so the
        // difference is brought back into 0 to 29: from 28 to 2 gives 2 - 28 + 30 = 4 items. A
        // walk over 30 items would read as 0, so the store has to stay smaller than that.
        if (ticked) *ticked = int((panel->results.tickCount - before + 30) % 30);
        std::vector<std::string> hits;
        for (const ResultEntry* entry = panel->results.entries.head; entry; entry = entry->next) {
            auto label = labels.find(entry->oid);
            // An identifier without a label becomes "?" and its number, so an unexpected hit can
            // be recognised in the failure message.
            std::string name = label == labels.end() ? "?" + std::to_string(entry->oid) : label->second;
            const char kindLetter[] = {'?', 'C', 'A', 'T'};
            // Kinds 1, 2 and 3 stand for contact, appointment and task. The range check comes
            // before the array is indexed, so a kind outside it gives "?" and fails against a
            // labelled hit.
            EXPECT_EQ(entry->kind >= 1 && entry->kind <= 3 ? kindLetter[entry->kind] : '?', name[0])
                << "the kind of " << name;
            hits.push_back(name + " " + kernel::ToUtf8(entry->text));
        }
        return hits;
    }

    std::vector<Labelled> items = SmallStore();
    // Labels by item identifier. A test that saves further items adds their labels here, or its
    // hits come back with "?".
    std::map<ULONG, std::string> labels;
    std::unique_ptr<SearchPanel> panel;
};

// One search and the hits it must give, each written as label, blank and shown text, in list
// order.
struct MatchCase {
    DWORD flags;
    unsigned options;
    std::u16string query;
    std::vector<std::string> hits;
};

TEST_F(SearchEngineTest, ContactOptionsAloneAndTogetherInBothModes) {
    // In joined text each chosen field has a blank before it. Last with Company makes " Berg
    // Contoso" of C1, so "rg con" is found across two fields. Home with Email puts three blanks
    // before C2's address, because both its home numbers are empty. C3 has no names, so its shown
    // text is a single blank and the expected string ends in two.
    const MatchCase cases[] = {
        // Begins-with, one option at a time.
        {Contacts | Begins, First, u"an", {"C1 Anna Berg"}},
        {Contacts | Begins, Last, u"an", {"C2 Berit Anker"}},
        {Contacts | Begins, Mobile, u"777", {"C2 Berit Anker"}},
        {Contacts | Begins, Mobile, u"0101", {}},
        {Contacts | Begins, Company, u"north", {"C2 Berit Anker"}},
        {Contacts | Begins, Company, u"emp", {"C3  "}},
        {Contacts | Begins, Home, u"555 02", {"C1 Anna Berg"}},
        {Contacts | Begins, Home, u"555 03", {"C1 Anna Berg"}},
        {Contacts | Begins, Email, u"A.BERG", {"C1 Anna Berg"}},
        {Contacts | Begins, Email, u"ab@", {"C1 Anna Berg"}},
        {Contacts | Begins, AllOptions & ~Email, u"ab@", {}},
        // The combined forms need both name options.
        {Contacts | Begins, First | Last, u"anna b", {"C1 Anna Berg"}},
        {Contacts | Begins, First | Last, u"berg a", {"C1 Anna Berg"}},
        {Contacts | Begins, First | Last, u"anna berg", {"C1 Anna Berg"}},
        {Contacts | Begins, Last, u"berg a", {}},
        {Contacts | Begins, First, u"anna b", {}},
        {Contacts | Begins, First | Last | Company, u"b", {"C1 Anna Berg", "C2 Berit Anker"}},
        // Contains: the display text first, then the fields joined by blanks.
        {Contacts | Contains, First, u"nn", {"C1 Anna Berg"}},
        {Contacts | Contains, First | Last, u"na be", {"C1 Anna Berg"}},
        {Contacts | Contains, First, u"na be", {}},
        {Contacts | Contains, Last | Company, u"rg con", {"C1 Anna Berg"}},
        {Contacts | Contains, Mobile | Email, u"1234 berit@", {"C2 Berit Anker"}},
        {Contacts | Contains, Company, u" emp", {"C3  "}},
        {Contacts | Contains, Home, u"0303", {"C1 Anna Berg"}},
        {Contacts | Contains, Email, u"third", {"C1 Anna Berg"}},
        // Empty fields add their blank and nothing else; those after them are found.
        {Contacts | Contains, Home | Email, u"  berit@", {"C2 Berit Anker"}},
        {Contacts | Contains, AllOptions, u"berg 555", {"C1 Anna Berg"}},
        // Case is folded beyond ASCII, both ways.
        {Contacts | Begins, First, u"ÉLO", {"C4 élodie Ström"}},
        {Contacts | Contains, Last, u"tRÖm", {"C4 élodie Ström"}},
        {Tasks | Begins, 0, u"écr", {"T3 Écrire"}},
    };
    // Search() sets options, flags and query anew, so the cases do not depend on their order.
    for (const MatchCase& test : cases)
        EXPECT_EQ(Search(test.flags, test.options, test.query), test.hits)
            << "query \"" << kernel::ToUtf8(test.query) << "\", flags " << test.flags << ", options " << test.options;
}

TEST_F(SearchEngineTest, AppointmentsAndTasksBySubjectWithNoSubjectForEmptyOnes) {
    // The subject is compared without the date shown before it: "berg" in begins-with mode finds
    // A1 although its line starts with a bracket. Contact options have no say over these two
    // kinds, so 0 still finds them.
    const MatchCase cases[] = {
        {Calendar | Begins, 0, u"berg", {"A1 [12/17/2026] Berg meeting"}},
        {Calendar | Begins, 0, u"meet", {}},
        {Calendar | Contains, 0, u"MEET", {"A1 [12/17/2026] Berg meeting"}},
        {Calendar | Tasks | Begins, 0, u"no s", {"A2 [12/18/2026] No Subject", "T2 No Subject"}},
        {Calendar | Tasks | Contains, 0, u"subj", {"A2 [12/18/2026] No Subject", "T2 No Subject"}},
        {Tasks | Begins, AllOptions, u"call", {"T1 Call Anker"}},
        // Whatever order the scope was ticked in: contacts, calendar, tasks.
        {Everywhere | Contains, First | Last, u"ank", {"C2 Berit Anker", "T1 Call Anker"}},
        {Everywhere | Contains, AllOptions, u"berg", {"C1 Anna Berg", "A1 [12/17/2026] Berg meeting"}},
    };
    for (const MatchCase& test : cases)
        EXPECT_EQ(Search(test.flags, test.options, test.query), test.hits)
            << "query \"" << kernel::ToUtf8(test.query) << "\", flags " << test.flags << ", options " << test.options;
}

TEST_F(SearchEngineTest, OneBlankInContainsModeFindsEveryContactOnceAnOptionIsSet) {
    // A3 and T3 are missing because their one-word subjects hold no blank, while the empty
    // subjects of A2 and T2 match through the blank in "No Subject".
    const std::vector<std::string> subjectsWithBlanks = {"A1 [12/17/2026] Berg meeting", "A2 [12/18/2026] No Subject",
                                                         "T1 Call Anker", "T2 No Subject"};
    std::vector<std::string> everything = {"C1 Anna Berg", "C2 Berit Anker", "C3  ", "C4 élodie Ström"};
    everything.insert(everything.end(), subjectsWithBlanks.begin(), subjectsWithBlanks.end());
    // C4 has no mobile number, but its empty field still adds a blank to the joined text, and that
    // is enough for a hit.
    EXPECT_EQ(Search(Everywhere | Contains, Mobile, u" "), everything);
    EXPECT_EQ(Search(Everywhere | Contains, 0, u" "), subjectsWithBlanks);
    EXPECT_EQ(Search(Contacts | Begins, Company, u" "), std::vector<std::string>{})
        << "begins-with has no joined text";
}

TEST_F(SearchEngineTest, AllOptionsOffVisitsEveryContactButFindsNone) {
    int ticked = 0;
    EXPECT_EQ(Search(Contacts | Contains, 0, u"a", &ticked), std::vector<std::string>{});
    // Ticks count items visited, not hits: the store holds 4 contacts, and the wider search below
    // visits 4 + 3 + 3 = 10.
    EXPECT_EQ(ticked, 4);
    EXPECT_EQ(Search(Contacts | Begins, 0, u"a", &ticked), std::vector<std::string>{});
    EXPECT_EQ(ticked, 4);
    EXPECT_EQ(Search(Everywhere | Begins, 0, u"zzz", &ticked), std::vector<std::string>{});
    EXPECT_EQ(ticked, 10);
}

TEST_F(SearchEngineTest, NoScopeBitWalksNoFolder) {
    // Starts at -1 so that the 0 expected below must have been written by Search().
    int ticked = -1;
    EXPECT_EQ(Search(Contains, AllOptions, u"a", &ticked), std::vector<std::string>{});
    EXPECT_EQ(ticked, 0);
    EXPECT_EQ(Search(Begins, AllOptions, u"a", &ticked), std::vector<std::string>{});
    EXPECT_EQ(ticked, 0);
}

TEST_F(SearchEngineTest, ALongQueryIsSearchedByItsFirst255Characters) {
    std::u16string name(300, u'Q');
    auto store = pimstore::Store::Open(root / "pim.vol").store;
    ASSERT_TRUE(store);
    ItemRecord contact = Contact(name, u"Long");
    ASSERT_EQ(store->Save(contact), S_OK);
    ItemRecord task = Subjected(ItemKind::Task, name + u" task");
    ASSERT_EQ(store->Save(task), S_OK);
    // The handle is let go before the first search, as SetUp does with its own.
    store.reset();
    labels[contact.oid] = "C5";
    labels[task.oid] = "T4";

    // This makes 256 characters, so the X stands just past the limit. It is lower case against the
    // stored capitals, so folding is covered too.
    std::u16string query = std::u16string(255, u'q') + u"X";  // the X is never read
    const std::string kept = "C5 " + std::string(255, 'Q');
    EXPECT_EQ(Search(Everywhere | Begins, First, query),
              (std::vector<std::string>{kept, "T4 " + std::string(255, 'Q')}))
        << "texts are cut at 255 characters too";
    // The joined text starts with a blank, so it keeps only 254 of the name's letters.
    EXPECT_EQ(Search(Everywhere | Contains, First, query), (std::vector<std::string>{"T4 " + std::string(255, 'Q')}));
    EXPECT_EQ(Search(Everywhere | Contains, First | Last, query), (std::vector<std::string>{kept, "T4 " + std::string(255, 'Q')}))
        << "with both names the display text is compared first";
    // Here the X is the 255th character and does count: the texts have a Q in that place, so
    // nothing matches.
    EXPECT_EQ(Search(Everywhere | Begins, First, std::u16string(254, u'q') + u"X"), std::vector<std::string>{});
}

// A store text may hold a zero (another program may write one into the
// file): the search reads it as a text that ends there, in every field and
// in the joined text, which goes on with the next field.
TEST_F(SearchEngineTest, AStoreTextHoldingAZeroEndsThere) {
    using namespace std::string_literals;
    auto store = pimstore::Store::Open(root / "pim.vol").store;
    ASSERT_TRUE(store);
    // The s suffix keeps the length of the literal. Without it the text would be built up to the
    // first zero, and "Hidden" would never reach the store.
    ItemRecord contact = Contact(u"Nils", u"Nul", u"", u"Zero\0Hidden"s, u"", u"", u"after@z.example");
    ASSERT_EQ(store->Save(contact), S_OK);
    ItemRecord task = Subjected(ItemKind::Task, u"Plan\0Secret"s);
    ASSERT_EQ(store->Save(task), S_OK);
    store.reset();
    labels[contact.oid] = "C5";
    labels[task.oid] = "T4";
    const std::vector<std::string> none;
    EXPECT_EQ(Search(Contacts | Contains, Company | Email, u"zero after"), std::vector<std::string>{"C5 Nils Nul"});
    EXPECT_EQ(Search(Contacts | Contains, Company | Email, u"hidden"), none);
    EXPECT_EQ(Search(Contacts | Begins, Company, u"zero"), std::vector<std::string>{"C5 Nils Nul"});
    EXPECT_EQ(Search(Contacts | Begins, Company, u"hidden"), none);
    EXPECT_EQ(Search(Tasks | Contains, 0, u"plan"), std::vector<std::string>{"T4 Plan"});
    EXPECT_EQ(Search(Tasks | Contains, 0, u"secret"), none);
}

TEST_F(SearchEngineTest, EachHitCarriesItsItemsIdentifierAndANewSearchStartsAfresh) {
    Search(Everywhere | Contains, AllOptions, u"a");
    // Makes sure the loop below has several entries to check; with this store C1, C2, A3 and T1
    // contain an "a".
    ASSERT_GT(panel->results.entries.count, 2);
    LONG index = 0;
    for (const ResultEntry* entry = panel->results.entries.head; entry; entry = entry->next, ++index) {
        // The index follows list order from 0 without gaps, across all kinds.
        EXPECT_EQ(entry->sortIndex, index);
        EXPECT_TRUE(labels.count(entry->oid)) << entry->oid;
    }
    EXPECT_EQ(Search(Tasks | Begins, 0, u"call"), std::vector<std::string>{"T1 Call Anker"});
    // One entry with index 0 shows that the earlier hits were dropped and the numbering began
    // again, rather than the new hit being added at the end.
    EXPECT_EQ(panel->results.entries.count, 1);
    EXPECT_EQ(panel->results.entries.head->sortIndex, 0);
}

}  // namespace
}  // namespace ppc::testing
