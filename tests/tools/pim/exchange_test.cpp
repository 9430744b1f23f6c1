// vCard and iCalendar through the pim tool: the fixture files imported with
// the values they hold, exported and imported again unchanged, imported
// twice without duplicates, and bad files refused whole with file and line.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <functional>
#include <map>

#include "com/automation_date.h"
#include "kernel/unicode_text.h"
#include "pim_process.h"
#include "pimstore/recurrence.h"

namespace ppc::pim::testing {
namespace {

using pimstore::ItemKind;
using pimstore::ItemRecord;
using pimstore::TextField;

// The tests append "/" and a file name to this path, so FIXTURES_PATH, which has to come from the
// build, should name the folder without a trailing slash.
const std::string Fixtures = FIXTURES_PATH;

// Makes the items of two stores comparable. The list is taken by value so that each record can be
// moved into the map, and the map's order by UID hides any difference in the order the stores
// return them. The key is copied before the record is moved, because the members of a pair are
// constructed in order. Of two items with one UID, emplace keeps the first, so the size of the map
// counts distinct UIDs.
std::map<std::u16string, ItemRecord> ByUid(std::vector<ItemRecord> items) {
    std::map<std::u16string, ItemRecord> byUid;
    for (ItemRecord& item : items) {
        item.oid = 0;  // oids are the store's own
        byUid.emplace(item.uid, std::move(item));
    }
    return byUid;
}

// One round trip: the inputs are imported, exported as `format` and imported again on another
// device.
struct RoundTrip {
    const char* what;
    std::vector<std::string> inputs;  // under the fixtures folder
    // Compared with the size of the ByUid map, so it counts distinct UIDs after all of the case's
    // inputs are in.
    size_t items;
    // A case that names no format here is exported twice, once as vCard and once as iCalendar, and
    // both exports are imported together. A folder that mixes contacts with calendar items needs
    // this, since one export alone would not bring everything back.
    const char* format;
    // Puts a slash after the export's target, which makes the tool write a folder with one file
    // per item instead of a single file.
    bool intoFolder;
};

// Each case runs in three stages that build on each other: the first import gives the snapshot
// `imported`, a second import on the same device must leave that snapshot as it is, and only then
// is the device exported and read into a second one. A failure in an early stage ends the test, as
// the later ones would compare against nothing useful.
TEST(Exchange, EachFixtureComesBackWithTheSameValuesAndASecondImportAddsNothing) {
    const RoundTrip cases[] = {
        {"vCard 2.1: quoted-printable, soft breaks, CHARSET, bare types", {"contacts-21.vcf"}, 2, "vcard", false},
        {"vCard 3.0: folding, escapes, types, groups, non-ASCII", {"contacts-30.vcf"}, 2, "vcard", false},
        {"vCard 4.0: URIs, quoted types, formatted name", {"contacts-40.vcf"}, 2, "vcard", true},
        {"a folder of one item per file", {"folder"}, 3, "", false},
        {"iCalendar: each pattern kind, EXDATEs, zones, all-day, tasks", {"calendar.ics"}, 12, "icalendar", false},
        {"iCalendar into a folder of one file per item", {"calendar.ics"}, 12, "icalendar", true},
    };
    for (const RoundTrip& test : cases) {
        SCOPED_TRACE(test.what);
        PimFolder folder;
        // The command line is built once and run twice, so the second import gets exactly the same
        // inputs in the same order.
        std::vector<std::string> import = {"import"};
        for (const std::string& input : test.inputs) import.push_back(Fixtures + "/" + input);
        const PimResult first = folder.Run(import);
        ASSERT_EQ(first.exitCode, 0) << first.errors;
        const auto imported = ByUid(folder.Items());
        ASSERT_EQ(imported.size(), test.items);

        const PimResult again = folder.Run(import);
        ASSERT_EQ(again.exitCode, 0) << again.errors;
        // The summary reads like "(2 new, 0 updated)". After the first import of two contacts the
        // second must say "(0 new, 2 updated)". The text searched for would appear if any input
        // had updated nothing, so its absence shows that existing items were found for each of
        // them.
        EXPECT_EQ(again.output.find(" new, 0 updated"), std::string::npos) << again.output;
        EXPECT_EQ(ByUid(folder.Items()), imported) << "a second import changes nothing and adds nothing";

        // Exported and imported into a fresh device: the same items.
        std::vector<std::string> formats = {test.format};
        if (*test.format == 0) formats = {"vcard", "icalendar"};
        std::vector<std::string> reimport = {"import"};
        for (const std::string& format : formats) {
            // For vCard this gives "export-vcard" under the test's root, or "export-vcard/" when
            // the case wants a folder. The format is part of the name, so a case that exports both
            // formats does not write one over the other.
            const std::string target = (folder.root / ("export-" + format)).string() + (test.intoFolder ? "/" : "");
            const PimResult exported = folder.Run({"export", "--format", format, target});
            ASSERT_EQ(exported.exitCode, 0) << exported.errors;
            reimport.push_back(target);
        }
        // The name selects another device under the same root. Importing into the first device
        // again would find each item by its UID and could not show that the exported files hold
        // the values by themselves.
        const PimResult back = folder.Run(reimport, "second");
        ASSERT_EQ(back.exitCode, 0) << back.errors;
        // Notes about values that cannot be kept go to standard error even when the exit code is
        // 0, so the exit code alone would not show a loss. Empty output here means that the
        // exporter wrote nothing the importer has to drop.
        EXPECT_EQ(back.errors, "") << "what was exported is all kept";
        EXPECT_EQ(ByUid(folder.Items("second")), imported);
    }
}

// These items come from the command line and not from a file, so the exporter has to cope with
// what no fixture gave it: contacts without a name, one without any field, and a subject with the
// semicolon, comma and backslash that iCalendar text must escape. The order of the list matters,
// because a later step addresses the last item by its number.
TEST(Exchange, ItemsMadeOnTheDeviceGoOutAndComeBackAlike) {
    PimFolder folder;
    const std::vector<std::vector<std::string>> made = {
        {"add", "contact", "--company", "Contoso"},
        {"add", "contact", "--email1", "someone@example.com"},
        {"add", "contact"},
        {"add", "contact", "--first", "Zoë", "--last", "Łukasiewicz", "--home2", "2", "--email2", "b@example.com"},
        {"add", "appointment", "--subject", "Talk; with, marks\\", "--start", "2026-12-07T09:00", "--recur", "monthly",
         "--until", "2027-06-30"},
        {"add", "appointment", "--subject", "", "--start", "2026-12-31", "--end", "2026-12-31"},
        {"add", "task", "--subject", "Rent", "--start", "2026-12-01T08:30", "--due", "2026-12-31"},
    };
    for (const auto& arguments : made) ASSERT_EQ(folder.Run(arguments).exitCode, 0);
    // The tool numbers items from 1 in the order they are added, so 7 is the task at the end of
    // the list. Adding or moving an entry above it changes which item this edits.
    ASSERT_EQ(folder.Run({"edit", "7", "--complete", "yes", "--categories", "Home, Money"}).exitCode, 0);
    const auto items = ByUid(folder.Items());
    // The map drops repeated UIDs, so seven entries for seven added items show that each one, even
    // the contact without any field, was given a UID of its own. The later imports depend on that
    // to find the items again.
    ASSERT_EQ(items.size(), made.size());
    const std::string contacts = (folder.root / "out.vcf").string(), calendar = (folder.root / "out.ics").string();
    ASSERT_EQ(folder.Run({"export", "--format", "vcard", contacts}).exitCode, 0);
    ASSERT_EQ(folder.Run({"export", "--format", "icalendar", calendar}).exitCode, 0);
    const PimResult back = folder.Run({"import", contacts, calendar}, "second");
    ASSERT_EQ(back.exitCode, 0) << back.errors;
    EXPECT_EQ(ByUid(folder.Items("second")), items);
    // Into the device they came from: each found by its UID, none added.
    const PimResult home = folder.Run({"import", contacts, calendar});
    // Each file has its own summary in the output: the four contacts are in the vCard file, the
    // two appointments and the task in the calendar. Hence the two separate searches, for 4 and
    // for 3 updated, and not one for 7.
    EXPECT_NE(home.output.find("(0 new, 4 updated)"), std::string::npos) << home.output;
    EXPECT_NE(home.output.find("(0 new, 3 updated)"), std::string::npos) << home.output;
    EXPECT_EQ(ByUid(folder.Items()), items);
}

// Looks an item up by UID, last name or subject, whichever matches, and returns the first in the
// order of the list. The pointer refers into `items`, so that vector must outlive it and must not
// be changed meanwhile. Null means that nothing matched; callers that dereference the result
// directly rely on the fixture holding the item.
const ItemRecord* Find(const std::vector<ItemRecord>& items, const std::u16string& uidOrName) {
    for (const ItemRecord& item : items) {
        if (item.uid == uidOrName || item.Text(TextField::LastName) == uidOrName ||
            item.Text(TextField::Subject) == uidOrName) {
            return &item;
        }
    }
    return nullptr;
}

// Round trips show that import and export agree with each other, which they could also do while
// both misread a property. Here the values are spelt out field by field. The three vCard versions
// are loaded into one store, so the names looked up must be distinct across the files.
TEST(Exchange, ContactsKeepEveryFieldTheStoreHas) {
    PimFolder folder;
    ASSERT_EQ(folder.Run({"import", Fixtures + "/contacts-21.vcf", Fixtures + "/contacts-30.vcf",
                          Fixtures + "/contacts-40.vcf"}).exitCode,
              0);
    const auto items = folder.Items();
    struct Expected {
        const char16_t* who;
        TextField field;
        const char16_t* value;
    };
    // Text is compared after decoding: folds joined, escapes resolved and character sets
    // converted. A case with an empty value requires that the field holds no text, so the importer
    // may not fill it with a name made up from the others.
    const Expected cases[] = {
        {u"Łukasiewicz", TextField::FirstName, u"Zoë"},
        {u"Łukasiewicz", TextField::CompanyName, u"Bistro à la carte, S.A."},
        {u"Łukasiewicz", TextField::JobTitle, u"Chef de cuisine et responsable des approvisionnements du marché central"},
        {u"Łukasiewicz", TextField::MobileTelephoneNumber, u"+48 600 100 200"},
        {u"Łukasiewicz", TextField::HomeTelephoneNumber, u"+48 22 555 0101"},
        {u"Łukasiewicz", TextField::BusinessTelephoneNumber, u"+48 22 555 0199"},
        {u"Łukasiewicz", TextField::FileAs, u""},
        {u"Müller", TextField::FirstName, u"Jürgen"},
        {u"Müller", TextField::HomeTelephoneNumber, u"+49 30 1234567"},
        {u"Yamada", TextField::FileAs, u"山田 太郎"},
        {u"Yamada", TextField::CompanyName, u"Tanaka, Suzuki & Partners"},  // folded, escaped comma
        {u"Yamada", TextField::JobTitle, u"Head of research; development"},
        {u"Yamada", TextField::Home2TelephoneNumber, u"+81 3 1111 3333"},
        {u"Yamada", TextField::Email3Address, u"taro.yamada@example.org"},
        {u"O'Brien", TextField::Email1Address, u"siobhan@example.ie"},
        {u"Ñúñez", TextField::MobileTelephoneNumber, u"+34-600-123-456"},
        {u"Ñúñez", TextField::FileAs, u"Dr. José Luis Ñúñez"},  // folded before a blank
        {u"Acme Support", TextField::HomeTelephoneNumber, u"+1 425 555 0100"},
    };
    for (const Expected& test : cases) {
        const ItemRecord* contact = Find(items, test.who);
        // Find does not look at first names. A card that gives just one whole name can have it
        // stored as the first name, and this second search finds such a contact. It does not stop
        // at a match, so the last one would win if several had that name.
        if (contact == nullptr) {
            for (const ItemRecord& item : items) {
                if (item.Text(TextField::FirstName) == test.who) contact = &item;
            }
        }
        // Fatal, because the next line dereferences the pointer. The name is converted to UTF-8 so
        // that it can be printed in the message.
        ASSERT_NE(contact, nullptr) << kernel::ToUtf8(test.who);
        EXPECT_EQ(contact->Text(test.field), test.value) << kernel::ToUtf8(test.who) << " field " << int(test.field);
    }
    // A round trip proves that a UID stays the same, not which text it is, so one is compared
    // literally.
    EXPECT_EQ(Find(items, u"Yamada")->uid, u"3f2a6c1e-0d4b-4c8e-9a57-6b1d2e3f4a5b");
}

// Shorthand for the store's way of holding times: a double whose whole part counts days and whose
// fraction is the time of day. 15:00 adds 0.625, and with hour and minute left out the result is a
// whole number, which is how the tests below name a day.
double At(int year, int month, int day, int hour = 0, int minute = 0) {
    return com::AutomationDate(year, month, day, hour, minute);
}

// The expected times are Berlin time, the zone of the device under test. Each series is asked
// about single days through OccurrenceOn, the store's own calculation, so the cases check the
// occurrences that result from the imported pattern and not how the pattern is stored.
TEST(Exchange, AppointmentsKeepTheirOccurrencesInTheDevicesTimeZone) {
    PimFolder folder;
    const PimResult result = folder.Run({"import", Fixtures + "/calendar.ics"});
    ASSERT_EQ(result.exitCode, 0) << result.errors;
    // A rule that is reduced to its first occurrence is reported as a note and leaves the exit
    // code at 0, as the check before this shows. The number in the message is the line in the
    // fixture, so adding lines above that rule there changes it.
    EXPECT_NE(result.errors.find("calendar.ics:107: note: a rule the store cannot hold, kept as its first occurrence"),
              std::string::npos)
        << result.errors;
    const auto items = folder.Items();
    // `day` is a day on the device's calendar, and `start` the exact time expected on it. No start
    // means that the series has no occurrence that day, because it was excluded, lies past the end
    // or is not in the pattern.
    struct Occurrence {
        const char16_t* uid;
        double day;
        std::optional<double> start;  // of that day's occurrence
    };
    // Days with and without an occurrence are paired to pin the edges. The daily series has its
    // tenth and last on the 16th, which counts from the 7th with the excluded 9th included: an
    // EXDATE does not lengthen a COUNT. A call on Tuesday evening in Los Angeles must be found on
    // Wednesday and not on Tuesday, so the weekday of the pattern has to move along with the time.
    // Patterns on a month's last days follow its length: the 31st in January, the 30th in April,
    // and 28 or 29 February by leap year.
    const Occurrence cases[] = {
        {u"daily-standup@example.com", At(2026, 12, 8), At(2026, 12, 8, 9, 15)},
        {u"daily-standup@example.com", At(2026, 12, 9), std::nullopt},  // EXDATE
        {u"daily-standup@example.com", At(2026, 12, 16), At(2026, 12, 16, 9, 15)},  // the tenth
        {u"daily-standup@example.com", At(2026, 12, 17), std::nullopt},
        // 09:00 in New York is 15:00 in Berlin.
        {u"weekly-review@example.com", At(2026, 12, 9), At(2026, 12, 9, 15)},
        {u"weekly-review@example.com", At(2026, 12, 14), std::nullopt},
        {u"weekly-review@example.com", At(2026, 12, 21), std::nullopt},  // EXDATE in its own zone
        {u"weekly-review@example.com", At(2026, 12, 23), At(2026, 12, 23, 15)},
        {u"weekly-review@example.com", At(2027, 3, 1), At(2027, 3, 1, 15)},  // UNTIL
        {u"weekly-review@example.com", At(2027, 3, 3), std::nullopt},
        // Tuesday 18:00 in Los Angeles is Wednesday 03:00 in Berlin.
        {u"late-call@example.com", At(2026, 12, 16), At(2026, 12, 16, 3)},
        {u"late-call@example.com", At(2026, 12, 15), std::nullopt},
        {u"month-end@example.com", At(2027, 1, 31), At(2027, 1, 31, 17)},
        {u"month-end@example.com", At(2027, 2, 28), std::nullopt},  // EXDATE
        {u"month-end@example.com", At(2027, 4, 30), At(2027, 4, 30, 17)},
        {u"second-tuesday@example.com", At(2027, 1, 12), At(2027, 1, 12, 19)},
        {u"second-tuesday@example.com", At(2028, 1, 11), std::nullopt},  // after UNTIL
        {u"last-workday@example.com", At(2027, 1, 29), At(2027, 1, 29, 8)},
        {u"last-workday@example.com", At(2027, 1, 31), std::nullopt},  // a Sunday
        {u"leap-birthday@example.com", At(2029, 2, 28), At(2029, 2, 28)},
        {u"leap-birthday@example.com", At(2030, 2, 28), std::nullopt},  // EXDATE
        {u"leap-birthday@example.com", At(2032, 2, 29), At(2032, 2, 29)},
        {u"thanksgiving@example.com", At(2027, 11, 25), At(2027, 11, 25)},
        {u"thanksgiving@example.com", At(2027, 11, 26), std::nullopt},
    };
    for (const Occurrence& test : cases) {
        const ItemRecord* appointment = Find(items, test.uid);
        ASSERT_NE(appointment, nullptr) << kernel::ToUtf8(test.uid);
        // Checked before it is dereferenced: an item that was imported without its recurrence
        // would otherwise crash the test instead of failing it.
        ASSERT_TRUE(appointment->recurrence) << kernel::ToUtf8(test.uid);
        const auto found = pimstore::OccurrenceOn(*appointment->recurrence, *appointment->start, test.day);
        // Presence is compared before the values. When it agrees, a found occurrence implies an
        // expected one, so both can be dereferenced inside the branch below.
        ASSERT_EQ(found.has_value(), test.start.has_value()) << kernel::ToUtf8(test.uid) << " on day " << test.day;
        if (found) {
            // Times are fractions of a day, and zone conversion and adding a duration can leave
            // rounding errors in them. The tolerance of 1e-6 of a day is about 0.09 seconds, far
            // below the minute the cases are given in.
            EXPECT_NEAR(*found, *test.start, 1e-6) << kernel::ToUtf8(test.uid);
        }
    }
    const ItemRecord* holiday = Find(items, u"holiday@example.com");
    EXPECT_EQ(holiday->start, At(2026, 12, 24));
    // The end is the midnight that opens the 27th, so the last day the holiday covers is the 26th.
    EXPECT_EQ(holiday->end, At(2026, 12, 27));
    const ItemRecord* hourly = Find(items, u"hourly@example.com");
    EXPECT_FALSE(hourly->recurrence) << "kept as its first occurrence";
    EXPECT_EQ(hourly->start, At(2026, 12, 7, 10));
    const ItemRecord* standup = Find(items, u"daily-standup@example.com");
    EXPECT_EQ(standup->Text(TextField::Subject), u"Stand-up, daily");
    EXPECT_EQ(standup->Text(TextField::Location), u"Room 4; by the stairs");
    EXPECT_EQ(standup->Text(TextField::Categories), u"Work, Team");
    EXPECT_EQ(Find(items, u"weekly-review@example.com")->Text(TextField::Subject), u"Review with New York") << "folded";
    // The end is worked out from the start and a length: the first call begins at 03:00 on the
    // 9th, Berlin time, and 45 minutes more make 03:45. A length is the same in each zone, so only
    // the start needs converting.
    EXPECT_NEAR(*Find(items, u"late-call@example.com")->end, At(2026, 12, 9, 3, 45), 1e-6) << "DURATION";
    const ItemRecord* rent = Find(items, u"task-rent@example.com");
    EXPECT_EQ(rent->kind, ItemKind::Task);
    // A due date without a time is held as the midnight of its day, a whole number, while the
    // report below keeps its 09:00 and 17:00.
    EXPECT_EQ(rent->due, At(2026, 12, 31));
    EXPECT_FALSE(rent->complete);
    const ItemRecord* report = Find(items, u"task-report@example.com");
    EXPECT_EQ(report->start, At(2026, 12, 10, 9));
    EXPECT_EQ(report->due, At(2026, 12, 18, 17));
    EXPECT_TRUE(report->complete);
}

// The series' occurrence on a day of December 2026, as `change` leaves it,
// saved as an exception through the store.
void ChangeOccurrence(pimstore::Store& store, uint32_t oid, int day, const std::function<void(ItemRecord&)>& change) {
    // Starts from the whole series item, so that the fields `change` does not touch equal those of
    // the series. The ASSERT macros need a function that returns void, and when one fails it
    // leaves just this helper: the calling test goes on.
    ItemRecord occurrence;
    ASSERT_EQ(store.Read(oid, occurrence), S_OK);
    // A whole number of days, because the time of day is cut from the start before subtracting.
    // For a series that starts on the 7th at 09:00 and day 9 the shift is 2, which gives the 9th
    // at 09:00. Start and end move by the same amount, so the length stays.
    const double shift = double(com::DayNumber(2026, 12, day)) - std::floor(*occurrence.start);
    *occurrence.start += shift;
    *occurrence.end += shift;
    // Runs after the shift, so a callback that leaves the times alone gets those of the day asked
    // for, and one that sets them can give absolute ones.
    change(occurrence);
    // The day passed is the one the pattern gives, even when `change` has moved the start to
    // another. It is how the store knows which occurrence of the series is replaced.
    ASSERT_EQ(store.SaveOccurrence(oid, com::DayNumber(2026, 12, day), occurrence), S_OK);
}

// Two series are changed through the store and then followed through each way out: the show and
// agenda commands, the exported text, and imports into two fresh devices and the original one. The
// exceptions are chosen to differ in kind: one changes only text, one clears fields and moves
// within its day, one moves to another day, and one belongs to an all-day series.
TEST(Exchange, ChangedAndDeletedOccurrencesGoOutAndComeBack) {
    PimFolder folder;
    // `add` prints the number of the new item. The exact output is required because the changes
    // below address the series as 1 and 2.
    ASSERT_EQ(folder.Run({"add", "appointment", "--subject", "Stand-up", "--start", "2026-12-07T09:00", "--end",
                          "2026-12-07T09:30", "--location", "Room 4", "--body", "Blockers first.", "--reminder", "10",
                          "--recur", "daily", "--count", "10"})
                  .output,
              "1\n");
    ASSERT_EQ(folder.Run({"add", "appointment", "--subject", "Market", "--start", "2026-12-05", "--end", "2026-12-06",
                          "--recur", "weekly", "--count", "4"})
                  .output,
              "2\n");
    {
        // The changes are made in this process, on the same volume file the tool uses. The
        // surrounding block ends the variable's life before the next Run, so that the tool starts
        // after this access is over.
        auto store = pimstore::Store::Open(folder.Device("device") / "pim.vol").store;
        ASSERT_TRUE(store);
        ChangeOccurrence(*store, 1, 9, [](ItemRecord& third) { third.Text(TextField::Subject) = u"Stand-up, long"; });
        // The body is emptied and the reminder switched off on purpose. Both are changes against
        // the series, which has a body and a reminder, and must not be taken for values that were
        // simply left as they are.
        ChangeOccurrence(*store, 1, 10, [](ItemRecord& fourth) {
            fourth.start = At(2026, 12, 10, 14);
            fourth.end = At(2026, 12, 10, 15, 30);
            fourth.Text(TextField::Location) = u"Hall; upstairs";
            fourth.Text(TextField::Body) = u"";
            fourth.reminderSet = false;
        });
        // The sixth occurrence moves onto the 13th, where the seventh already stands at 09:00. The
        // exception therefore has to be known by its original day, the 12th, as the day it now
        // falls on has two.
        ChangeOccurrence(*store, 1, 12, [](ItemRecord& sixth) {
            sixth.start = At(2026, 12, 13, 11);
            sixth.end = At(2026, 12, 13, 11, 45);
            sixth.reminderMinutes = 45;
            sixth.Text(TextField::Body) = u"Line one\nline two";
        });
        ASSERT_EQ(store->DeleteOccurrence(1, com::DayNumber(2026, 12, 11)), S_OK);
        // The all-day market moves from one Saturday to the Sunday after.
        ChangeOccurrence(*store, 2, 12, [](ItemRecord& second) {
            second.start = At(2026, 12, 13);
            second.end = At(2026, 12, 14);
        });
    }
    // An exception is listed under its original day, always with its start and end but otherwise
    // just with the fields that differ from the series. A cleared body shows as an empty column
    // and a removed reminder as "none", which keeps both apart from an unchanged field. A line
    // break within a value is shown as a blank, so that each entry stays on one line.
    const std::string shown = folder.Run({"show", "1"}).output;
    for (const char* line : {"Body\tBlockers first.\n", "Reminder\t10 minutes before\n",
                             "DeletedOccurrences\t2026-12-11\n",
                             "Exception\t2026-12-09\tStart\t2026-12-09T09:00\tEnd\t2026-12-09T09:30\tSubject\tStand-up, long\n",
                             "Exception\t2026-12-10\tStart\t2026-12-10T14:00\tEnd\t2026-12-10T15:30\tLocation\tHall; "
                             "upstairs\tBody\t\tReminder\tnone\n",
                             "Exception\t2026-12-12\tStart\t2026-12-13T11:00\tEnd\t2026-12-13T11:45\tBody\tLine one line "
                             "two\tReminder\t45 minutes before\n"}) {
        EXPECT_NE(shown.find(line), std::string::npos) << line << "in:\n" << shown;
    }
    // The whole output is compared, so what is absent counts too: nothing on the 11th, which was
    // deleted, and nothing on the 12th, from which both series moved away. The 13th has three
    // entries in order of time: the moved market, the regular seventh stand-up and the moved
    // sixth.
    EXPECT_EQ(folder.Run({"agenda", "2026-12-09", "2026-12-13"}).output,
              "2026-12-09T09:00\t1\tappointment\tStand-up, long\n"
              "2026-12-10T14:00\t1\tappointment\tStand-up\n"
              "2026-12-13T00:00\t2\tappointment\tMarket\n"
              "2026-12-13T09:00\t1\tappointment\tStand-up\n"
              "2026-12-13T11:00\t1\tappointment\tStand-up\n");

    const auto items = ByUid(folder.Items());
    const std::string file = (folder.root / "out.ics").string();
    ASSERT_EQ(folder.Run({"export", "--format", "icalendar", file}).exitCode, 0);
    const std::string text = ppc::testing::ReadWholeFile(file);
    // RECURRENCE-ID names the start the pattern gives, not the new one: the occurrence moved to
    // 14:00 on the 10th is still identified by 09:00. For the all-day series it is a date without
    // a time. These series were made on the device and have no zone of their own, so their times
    // carry neither a TZID nor a Z.
    for (const char* written : {"RECURRENCE-ID:20261209T090000", "RECURRENCE-ID:20261210T090000",
                                "RECURRENCE-ID:20261212T090000", "RECURRENCE-ID;VALUE=DATE:20261212",
                                "EXDATE:20261211T090000", "TRIGGER:-PT10M", "DESCRIPTION:Blockers first."}) {
        EXPECT_NE(text.find(written), std::string::npos) << written;
    }
    // Into a fresh device, from a file and from a folder of one file per
    // item: the same series with the same changes; into the device they came
    // from: found again by their UIDs.
    const PimResult back = folder.Run({"import", file}, "second");
    ASSERT_EQ(back.exitCode, 0) << back.errors;
    EXPECT_EQ(back.errors, "");
    EXPECT_EQ(ByUid(folder.Items("second")), items);
    // The trailing slash asks for one file per item. A changed occurrence must then be in the same
    // file as its series, since an importer cannot attach it to a series it has not got.
    const std::string each = (folder.root / "each").string() + "/";
    ASSERT_EQ(folder.Run({"export", "--format", "icalendar", each}).exitCode, 0);
    ASSERT_EQ(folder.Run({"import", each}, "third").exitCode, 0);
    EXPECT_EQ(ByUid(folder.Items("third")), items);
    const PimResult home = folder.Run({"import", file});
    // Two series count as two items. Their exceptions are part of them and are not counted.
    EXPECT_NE(home.output.find("(0 new, 2 updated)"), std::string::npos) << home.output;
    EXPECT_EQ(ByUid(folder.Items()), items);
}

TEST(Exchange, ChangedOccurrencesFromOtherCalendarsJoinTheirSeries) {
    PimFolder folder;
    // The stream below is a temporary, so the file is flushed and closed at the end of that
    // statement, before the tool reads it. Binary mode keeps the CRLF line ends as written. The
    // notes checked later name lines of this text, so a line added to an event changes the numbers
    // expected for those after it.
    const std::filesystem::path file = folder.root / "team.ics";
    // 09:00 in New York is 15:00 in Berlin. The changed occurrences come
    // first, as some calendars write them.
    std::ofstream(file, std::ios::binary) << "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Other//EN\r\n"
        "BEGIN:VEVENT\r\nUID:sync@example.com\r\nRECURRENCE-ID;TZID=America/New_York:20261214T090000\r\n"
        "DTSTART;TZID=America/New_York:20261214T100000\r\nDTEND;TZID=America/New_York:20261214T110000\r\n"
        "SUMMARY:Sync, moved\r\nCATEGORIES:Other\r\nEND:VEVENT\r\n"
        "BEGIN:VEVENT\r\nUID:sync@example.com\r\nRECURRENCE-ID;TZID=America/New_York:20261221T090000\r\n"
        "DTSTART;TZID=America/New_York:20261221T090000\r\nDTEND;TZID=America/New_York:20261221T093000\r\n"
        "SUMMARY:Sync\r\nSTATUS:CANCELLED\r\nEND:VEVENT\r\n"
        "BEGIN:VEVENT\r\nUID:sync@example.com\r\nDTSTART;TZID=America/New_York:20261207T090000\r\n"
        "DTEND;TZID=America/New_York:20261207T093000\r\nRRULE:FREQ=WEEKLY;BYDAY=MO;COUNT=5\r\nSUMMARY:Sync\r\n"
        "DESCRIPTION:Notes\\nfor all\r\nBEGIN:VALARM\r\nACTION:DISPLAY\r\nTRIGGER:-PT5M\r\nDESCRIPTION:x\r\n"
        "END:VALARM\r\nEND:VEVENT\r\n"
        "BEGIN:VEVENT\r\nUID:sync@example.com\r\nRECURRENCE-ID;TZID=America/New_York:20261228T090000\r\n"
        "DTSTART;TZID=America/New_York:20261228T090000\r\nDTEND;TZID=America/New_York:20261228T093000\r\n"
        "SUMMARY:Sync\r\nDESCRIPTION:Notes\\nfor all\r\nBEGIN:VALARM\r\nACTION:DISPLAY\r\nTRIGGER:-PT5M\r\n"
        "DESCRIPTION:x\r\nEND:VALARM\r\nEND:VEVENT\r\n"
        "BEGIN:VEVENT\r\nUID:sync@example.com\r\nRECURRENCE-ID;TZID=America/New_York:20261215T090000\r\n"
        "DTSTART;TZID=America/New_York:20261215T090000\r\nSUMMARY:Not a Monday\r\nEND:VEVENT\r\n"
        "BEGIN:VEVENT\r\nUID:elsewhere@example.com\r\nRECURRENCE-ID:20261214T090000\r\n"
        "DTSTART:20261214T090000\r\nSUMMARY:No series here\r\nEND:VEVENT\r\n"
        "END:VCALENDAR\r\n";
    const PimResult result = folder.Run({"import", file.string()});
    ASSERT_EQ(result.exitCode, 0) << result.errors;
    const std::string name = file.string();
    for (const std::string& note : {name + ":4: note: CATEGORIES of a changed occurrence are not kept",
                                   name + ":46: note: a changed occurrence on a day its series does not have is not kept",
                                   name + ":52: note: a changed occurrence (RECURRENCE-ID) whose series is not in the file"}) {
        EXPECT_NE(result.errors.find(note), std::string::npos) << note << " in:\n" << result.errors;
    }
    const auto items = folder.Items();
    // Six VEVENTs leave one item: four of them are folded into the series or dropped against it,
    // and the one whose UID has no series is not stored by itself.
    ASSERT_EQ(items.size(), 1u);
    const ItemRecord& series = items[0];
    EXPECT_EQ(series.Text(TextField::Body), u"Notes\nfor all");
    EXPECT_TRUE(series.reminderSet);
    EXPECT_EQ(series.reminderMinutes, 5);
    ASSERT_TRUE(series.recurrence);
    // An occurrence with STATUS:CANCELLED becomes a deleted day of the series and not an
    // exception.
    EXPECT_EQ(series.recurrence->deletedDays, std::vector<int64_t>{com::DayNumber(2026, 12, 21)});
    // The 28th is the occurrence as its series has it: no change to keep.
    ASSERT_EQ(series.recurrence->exceptions.size(), 1u);
    // Its day is that of RECURRENCE-ID, its times those of DTSTART and DTEND. New York is six
    // hours behind Berlin in December, so 10:00 to 11:00 becomes 16:00 to 17:00.
    const pimstore::OccurrenceException& moved = series.recurrence->exceptions[0];
    EXPECT_EQ(moved.originalDay, com::DayNumber(2026, 12, 14));
    EXPECT_NEAR(moved.start, At(2026, 12, 14, 16), 1e-6);
    EXPECT_NEAR(moved.end, At(2026, 12, 14, 17), 1e-6);
    EXPECT_EQ(moved.subject, u"Sync, moved");
    EXPECT_EQ(moved.body, u"") << "a changed occurrence is written whole: what it leaves out, it has not";
    // The series has a reminder of 5 minutes, but the changed event has no VALARM. It therefore
    // carries an explicit "off" and does not inherit the reminder.
    EXPECT_EQ(moved.reminderSet, false);
}

// Each calendar of a file has its own time zones, which may follow the
// events that name them.
TEST(Exchange, EventsTakeTheirCalendarsTimeZoneWhereverItStands) {
    // A zone with the same offset before and after its single change, so the offset holds at any
    // time of year. Both calendars call their zone Office, which is what makes a mix-up between
    // them visible.
    auto zone = [](const char* offset) {
        return std::string("BEGIN:VTIMEZONE\r\nTZID:Office\r\nBEGIN:STANDARD\r\nDTSTART:19700101T000000\r\n"
                           "TZOFFSETFROM:") + offset + "\r\nTZOFFSETTO:" + offset + "\r\nEND:STANDARD\r\nEND:VTIMEZONE\r\n";
    };
    auto event = [](const char* uid) {
        return std::string("BEGIN:VEVENT\r\nUID:") + uid + "\r\nDTSTART;TZID=Office:20261207T090000\r\nSUMMARY:" + uid +
               "\r\nEND:VEVENT\r\n";
    };
    PimFolder folder;
    const std::filesystem::path file = folder.root / "offices.ics";
    // The first calendar has its event before the zone, the second has it after. A reader that
    // resolved zones while reading would not find the first, and one that kept zones for the whole
    // file would give both events the same offset.
    std::ofstream(file, std::ios::binary) << "BEGIN:VCALENDAR\r\nVERSION:2.0\r\n" + event("east") + zone("+0300") +
                                                 "END:VCALENDAR\r\nBEGIN:VCALENDAR\r\nVERSION:2.0\r\n" + zone("-0500") +
                                                 event("west") + "END:VCALENDAR\r\n";
    const PimResult result = folder.Run({"import", file.string()});
    ASSERT_EQ(result.exitCode, 0) << result.errors;
    const auto items = folder.Items();
    // The items are taken by position below, in the order in which the file holds them.
    ASSERT_EQ(items.size(), 2u);
    // 09:00 at +03:00 is 07:00 in Berlin; at -05:00, 15:00.
    EXPECT_EQ(items[0].uid, u"east");
    EXPECT_NEAR(*items[0].start, At(2026, 12, 7, 7), 1e-6);
    EXPECT_EQ(items[1].uid, u"west");
    EXPECT_NEAR(*items[1].start, At(2026, 12, 7, 15), 1e-6);
}

// An import whose export is checked as text. The expected pieces that end in CRLF also show that
// nothing more follows on that line; UNTIL has no line end because it stands within an RRULE.
struct ZonedEvent {
    const char* what;
    std::string calendar;  // what the VCALENDAR holds
    std::vector<std::string> lines;  // what the export holds
};

// An event keeps the zone it came in: exported in it, with its TZID and a
// VTIMEZONE, not as the device's floating time; a series' deleted and
// changed occurrences and its end are named in that zone too, and the
// export imported again is what the first import made.
TEST(Exchange, AnEventIsExportedInTheZoneItCameIn) {
    // Changes on the first Sunday of November and the second Sunday of March, so it covers both
    // halves of the year that the series below spans.
    const std::string newYork =
        "BEGIN:VTIMEZONE\r\nTZID:America/New_York\r\nBEGIN:STANDARD\r\nDTSTART:20071104T020000\r\n"
        "RRULE:FREQ=YEARLY;BYMONTH=11;BYDAY=1SU\r\nTZOFFSETFROM:-0400\r\nTZOFFSETTO:-0500\r\nEND:STANDARD\r\n"
        "BEGIN:DAYLIGHT\r\nDTSTART:20070311T020000\r\nRRULE:FREQ=YEARLY;BYMONTH=3;BYDAY=2SU\r\n"
        "TZOFFSETFROM:-0500\r\nTZOFFSETTO:-0400\r\nEND:DAYLIGHT\r\nEND:VTIMEZONE\r\n";
    // The series shows why the zone must be kept. 14:00 in New York is 20:00 in Berlin, but only
    // 19:00 on 18 March, when New York already has summer time and Berlin does not, so no fixed
    // Berlin time describes it. UNTIL is in UTC: 18:00Z on 1 April is 14:00 in New York in summer
    // time, exactly the last occurrence.
    const std::vector<ZonedEvent> cases = {
        {"an event with its VTIMEZONE",
         newYork + "BEGIN:VEVENT\r\nUID:call\r\nDTSTART;TZID=America/New_York:20270211T140000\r\n"
                   "DTEND;TZID=America/New_York:20270211T150000\r\nSUMMARY:Call\r\nEND:VEVENT\r\n",
         {"DTSTART;TZID=America/New_York:20270211T140000\r\n", "DTEND;TZID=America/New_York:20270211T150000\r\n",
          "BEGIN:VTIMEZONE\r\nTZID:America/New_York\r\n"}},
        {"an event in a zone of the tz database, without a VTIMEZONE",
         "BEGIN:VEVENT\r\nUID:lunch\r\nDTSTART;TZID=Asia/Tokyo:20270701T120000\r\nSUMMARY:Lunch\r\nEND:VEVENT\r\n",
         {"DTSTART;TZID=Asia/Tokyo:20270701T120000\r\n", "BEGIN:VTIMEZONE\r\nTZID:Asia/Tokyo\r\n"}},
        {"a series across New York's change to summer time, with a deleted and a changed occurrence",
         newYork + "BEGIN:VEVENT\r\nUID:weekly\r\nDTSTART;TZID=America/New_York:20270211T140000\r\n"
                   "DTEND;TZID=America/New_York:20270211T143000\r\nSUMMARY:Weekly\r\n"
                   "RRULE:FREQ=WEEKLY;BYDAY=TH;UNTIL=20270401T180000Z\r\n"
                   "EXDATE;TZID=America/New_York:20270304T140000\r\nEND:VEVENT\r\n"
                   "BEGIN:VEVENT\r\nUID:weekly\r\nRECURRENCE-ID;TZID=America/New_York:20270318T140000\r\n"
                   "DTSTART;TZID=America/New_York:20270318T150000\r\nDTEND;TZID=America/New_York:20270318T153000\r\n"
                   "SUMMARY:Weekly, later\r\nEND:VEVENT\r\n",
         {"DTSTART;TZID=America/New_York:20270211T140000\r\n", "UNTIL=20270401T180000Z",
          "EXDATE;TZID=America/New_York:20270304T140000\r\n", "RECURRENCE-ID;TZID=America/New_York:20270318T140000\r\n",
          "DTSTART;TZID=America/New_York:20270318T150000\r\n"}},
    };
    for (const ZonedEvent& zoned : cases) {
        SCOPED_TRACE(zoned.what);
        PimFolder folder;
        const std::filesystem::path file = folder.root / "zoned.ics", out = folder.root / "out.ics";
        std::ofstream(file, std::ios::binary) << "BEGIN:VCALENDAR\r\nVERSION:2.0\r\n" + zoned.calendar + "END:VCALENDAR\r\n";
        const PimResult imported = folder.Run({"import", file.string()});
        ASSERT_EQ(imported.exitCode, 0) << imported.errors;
        ASSERT_EQ(folder.Run({"export", "--format", "icalendar", out.string()}).exitCode, 0);
        // Read in binary, as the expected lines include their CRLF.
        std::ifstream read(out, std::ios::binary);
        // The extra parentheses around the first iterator keep this from being parsed as the
        // declaration of a function.
        const std::string written((std::istreambuf_iterator<char>(read)), std::istreambuf_iterator<char>());
        for (const std::string& line : zoned.lines) EXPECT_NE(written.find(line), std::string::npos) << line << written;
        // The first and last positions are the same when the text occurs no more than once, even
        // though several properties and two VEVENTs may refer to the zone.
        EXPECT_EQ(written.find("BEGIN:VTIMEZONE"), written.rfind("BEGIN:VTIMEZONE")) << "the zone is written once";
        const PimResult back = folder.Run({"import", out.string()}, "second");
        ASSERT_EQ(back.exitCode, 0) << back.errors;
        EXPECT_EQ(ByUid(folder.Items("second")), ByUid(folder.Items()));
    }
}

// `name` is used both for the file to write and as the start of `message`, so the two must agree.
struct BadInput {
    const char* what;
    const char* name;
    std::string content;
    const char* message;  // what standard error holds: "NAME:LINE: ..."
};

// Strict, as without --strict for faults of the whole file (not a vCard or
// iCalendar file, a fold before any line, a time zone's rule).
TEST(Exchange, BadInputIsRefusedWithFileAndLineAndLeavesNothing) {
    const std::string card = "BEGIN:VCARD\r\nVERSION:3.0\r\nN:Good;One;;;\r\nEND:VCARD\r\n";
    const std::string calendar = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nBEGIN:VEVENT\r\nUID:a\r\nDTSTART:20261207T090000\r\n";
    // A calendar whose one event is in a zone of the rule given (on line 7).
    auto zoneRule = [](const std::string& rule) {
        // The DTSTART in 1601 is deliberate: expanding a rule from there to the event covers more
        // than four centuries, which makes a rule that repeats too often costly.
        return "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nBEGIN:VTIMEZONE\r\nTZID:Eastern\r\nBEGIN:STANDARD\r\n"
               "DTSTART:16011104T020000\r\nRRULE:" + rule + "\r\nTZOFFSETFROM:-0400\r\nTZOFFSETTO:-0500\r\n"
               "END:STANDARD\r\nEND:VTIMEZONE\r\nBEGIN:VEVENT\r\nUID:a\r\n"
               "DTSTART;TZID=Eastern:20261207T090000\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n";
    };
    const BadInput cases[] = {
        {"a line that is no property", "nocolon.vcf", card + "BEGIN:VCARD\r\nVERSION:3.0\r\nJust some words\r\nEND:VCARD\r\n",
         "nocolon.vcf:7: \"Just some words\" is not a property: it has no colon"},
        {"not a vCard or iCalendar at all", "notes.vcf", "Dear Anna,\nsee you soon\n", "notes.vcf:1: not a vCard or iCalendar file"},
        {"a line without a colon", "broken.vcf", card + "BEGIN:VCARD\r\nVERSION:3.0\r\nN;Bad\r\nEND:VCARD\r\n",
         "broken.vcf:7: the parameters of N are not followed by a colon"},
        {"a card never closed", "open.vcf", card + "BEGIN:VCARD\r\nVERSION:3.0\r\nN:Open;One;;;\r\n",
         "open.vcf:5: the vCard that begins here has no END:VCARD"},
        {"an unknown version", "version.vcf", "BEGIN:VCARD\r\nVERSION:5.0\r\nEND:VCARD\r\n",
         "version.vcf:2: vCard version 5.0 is not known"},
        {"bad quoted-printable", "qp.vcf", "BEGIN:VCARD\r\nVERSION:2.1\r\nN;ENCODING=QUOTED-PRINTABLE:M=ZZller\r\nEND:VCARD\r\n",
         "qp.vcf:3: the quoted-printable value of N has \"=\" without two hex digits"},
        {"an unknown character set", "charset.vcf", "BEGIN:VCARD\r\nVERSION:2.1\r\nN;CHARSET=KOI8-R:x\r\nEND:VCARD\r\n",
         "charset.vcf:3: unknown character set KOI8-R of N"},
        {"a wrong encoding", "latin.vcf", card + "BEGIN:VCARD\r\nVERSION:3.0\r\nN:M\xFCller;J;;;\r\nEND:VCARD\r\n",
         "latin.vcf:7: the value of N is not valid UTF-8 (and no CHARSET parameter names another set)"},
        {"a continuation with nothing before it", "fold.vcf", " BEGIN:VCARD\r\n", "fold.vcf:1: a folded line continues nothing"},
        {"iCalendar: an END that closes the wrong component", "wrong.ics", calendar + "END:VTODO\r\nEND:VCALENDAR\r\n",
         "wrong.ics:6: END:VTODO closes the VEVENT that begins on line 3"},
        {"iCalendar: a date libical cannot read", "date.ics",
         "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nBEGIN:VEVENT\r\nUID:a\r\nSUMMARY:x\r\nDTSTART:2026121T0900\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n",
         "date.ics:6: the value of DTSTART cannot be read"},
        {"iCalendar: a date beyond the store's range", "range.ics",
         "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nBEGIN:VEVENT\r\nUID:a\r\nDTSTART:00500101T090000\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n",
         "range.ics:5: DTSTART 00500101T090000 is outside the dates the store holds, 1900-01-01 to 2999-12-31"},
        {"iCalendar: an unknown time zone", "zone.ics",
         "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nBEGIN:VEVENT\r\nUID:a\r\nDTSTART;TZID=Mars/Olympus:20261207T090000\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n",
         "zone.ics:5: unknown time zone \"Mars/Olympus\""},
        {"iCalendar: not UTF-8", "bytes.ics", calendar + "SUMMARY:caf\xE9\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n",
         "bytes.ics:6: the text is not valid UTF-8"},
        {"iCalendar: an event that ends before it starts", "ends.ics",
         calendar + "DTEND:20261207T080000\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n",
         "ends.ics:3: the VEVENT that begins here ends before it starts"},
        {"iCalendar: a DURATION past the store's dates", "long.ics",
         calendar + "DURATION:P9999999W\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n",
         "long.ics:3: the VEVENT that begins here ends outside the dates the store holds, 1900-01-01 to 2999-12-31"},
        // Found by fuzzing: libical expands a zone's rule into every change
        // of offset since its DTSTART, and a minutely one never ended.
        {"iCalendar: a time zone whose offset changes hourly", "hourly.ics", zoneRule("FREQ=HOURLY;BYMONTH=11"),
         "hourly.ics:7: the time zone \"Eastern\" changes its offset by a rule that repeats HOURLY: "
         "a time zone's RRULE must be FREQ=YEARLY"},
        {"iCalendar: a time zone whose offset changes every minute, for a while", "minutely.ics",
         zoneRule("FREQ=MINUTELY;COUNT=2"), "minutely.ics:7: the time zone \"Eastern\" changes its offset by a rule that "
                                             "repeats MINUTELY: a time zone's RRULE must be FREQ=YEARLY"},
        {"iCalendar: a yearly zone rule that changes the offset every Sunday", "sundays.ics",
         zoneRule("FREQ=YEARLY;BYDAY=SU"),
         "sundays.ics:7: the time zone \"Eastern\" changes its offset more than 12 times a year by this RRULE"},
    };
    for (const BadInput& test : cases) {
        SCOPED_TRACE(test.what);
        PimFolder folder;
        const std::filesystem::path file = folder.root / test.name;
        std::ofstream(file, std::ios::binary) << test.content;
        const PimResult result = folder.Run({"import", "--strict", file.string()});
        EXPECT_EQ(result.exitCode, 1);
        // Cuts the file name off the path and appends the message, which begins with that name.
        // For "dir/qp.vcf" this removes six characters and yields "dir/qp.vcf:3: ...", so the tool
        // must print the path as it was given and not just the name.
        EXPECT_NE(result.errors.find(file.string().substr(0, file.string().size() - std::string(test.name).size()) +
                                     test.message),
                  std::string::npos)
            << result.errors;
        EXPECT_NE(result.errors.find("refused, nothing of it was stored"), std::string::npos) << result.errors;
        // Holds for the cases with a good card in front as well: the file is refused as a whole.
        EXPECT_TRUE(folder.Items().empty());
    }
}

// Components libical does not name (found by fuzzing: their name was read
// through a null pointer and the import aborted) are reported and skipped.
TEST(Exchange, ComponentsOfUnknownKindsAreReportedAndTheItemsAroundThemStored) {
    // Left without its END:VEVENT so that a case can close it at once or put another component
    // inside it first.
    const std::string event = "BEGIN:VEVENT\r\nUID:a\r\nDTSTART:20261207T090000\r\nSUMMARY:Kept\r\n";
    const struct {
        const char* what;
        std::string content;
        const char* note;
    } cases[] = {
        {"beside the event", "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nBEGIN:FOO\r\nEND:FOO\r\n" + event + "END:VEVENT\r\nEND:VCALENDAR\r\n",
         ":1: note: a component of an unknown kind is not kept"},
        {"inside the event", "BEGIN:VCALENDAR\r\nVERSION:2.0\r\n" + event + "BEGIN:FOO\r\nEND:FOO\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n",
         ":3: note: a component of an unknown kind inside a VEVENT is not kept"},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.what);
        PimFolder folder;
        const std::filesystem::path file = folder.root / "unknown.ics";
        std::ofstream(file, std::ios::binary) << test.content;
        const PimResult result = folder.Run({"import", file.string()});
        // Dropping an unknown component is no failure, as the item itself is complete.
        EXPECT_EQ(result.exitCode, 0) << result.errors;
        EXPECT_NE(result.errors.find("unknown.ics" + std::string(test.note)), std::string::npos) << result.errors;
        const auto items = folder.Items();
        ASSERT_EQ(items.size(), 1u);
        EXPECT_EQ(items[0].Text(TextField::Subject), u"Kept");
    }
}

// Items are stored as they are read: an item whose UID came earlier in the
// same file replaces that one in its place, and counts once.
TEST(Exchange, AnItemWhoseUidCameEarlierInTheFileReplacesThatOne) {
    auto card = [](const char* uid, const char* name) {
        return std::string("BEGIN:VCARD\r\nVERSION:3.0\r\nUID:") + uid + "\r\nN:" + name + ";;;;\r\nEND:VCARD\r\n";
    };
    // Created outside the loop, unlike in most tests with cases here, because the second run needs
    // the items that the first one stored.
    PimFolder folder;
    const std::filesystem::path file = folder.root / "repeated.vcf";
    std::ofstream(file, std::ios::binary) << card("a", "First") + card("b", "Other") + card("a", "Second") +
                                                 card("a", "Third");
    // Four cards give two contacts. Cards that replace one from the same file are not counted as
    // updates: the first run reports 2 new and 0 updated.
    const struct {
        const char* what;
        const char* counts;
    } runs[] = {
        {"into a new store", "2 contacts, 0 appointments, 0 tasks (2 new, 0 updated)"},
        {"over the items it stored before", "2 contacts, 0 appointments, 0 tasks (0 new, 2 updated)"},
    };
    for (const auto& run : runs) {
        SCOPED_TRACE(run.what);
        const PimResult result = folder.Run({"import", file.string()});
        EXPECT_EQ(result.exitCode, 0) << result.errors;
        EXPECT_NE(result.output.find(run.counts), std::string::npos) << result.output;
        EXPECT_NE(result.errors.find("repeated.vcf:11: note: an item with the UID of the one on line 1 replaces it (2 times)"),
                  std::string::npos)
            << result.errors;
        const auto items = folder.Items();
        ASSERT_EQ(items.size(), 2u);
        // The replaced item keeps its first place in the list, ahead of the other contact, while
        // its values are those of the last card.
        EXPECT_EQ(items[0].uid, u"a");
        EXPECT_EQ(items[0].Text(TextField::LastName), u"Third");
        EXPECT_EQ(items[1].Text(TextField::LastName), u"Other");
    }
}

// A UTF-16 file is converted once and read as the others are.
TEST(Exchange, AUtf16FileIsReadLikeAUtf8One) {
    const std::u16string text = u"BEGIN:VCARD\r\nVERSION:3.0\r\nN:Łukasiewicz;Zoë;;;\r\nEND:VCARD\r\n";
    PimFolder folder;
    const std::filesystem::path file = folder.root / "wide.vcf";
    // The byte order mark of little-endian UTF-16, without which the bytes could not be told from
    // another encoding so simply.
    std::string bytes = "\xFF\xFE";
    // Low byte first, to match the mark: "Ł", U+0141, becomes 41 01. The ASCII letters each add a
    // zero byte, which std::string holds and writes by its length like any other.
    for (char16_t unit : text) bytes += {char(unit & 0xFF), char(unit >> 8)};
    std::ofstream(file, std::ios::binary) << bytes;
    const PimResult result = folder.Run({"import", file.string()});
    EXPECT_EQ(result.exitCode, 0) << result.errors;
    const auto items = folder.Items();
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].Text(TextField::LastName), u"Łukasiewicz");
    EXPECT_EQ(items[0].Text(TextField::FirstName), u"Zoë");
}

TEST(Exchange, AFileIsStoredWholeOrNotAtAllAndOtherFilesGoOn) {
    PimFolder folder;
    // The oid space runs out at the second contact: the first goes too.
    ASSERT_EQ(folder.Run({"set-next-oid", "4294967295"}).exitCode, 0);
    const PimResult full = folder.Run({"import", Fixtures + "/contacts-21.vcf", Fixtures + "/folder/bo.vcf"});
    EXPECT_NE(full.exitCode, 0);
    EXPECT_TRUE(folder.Items().empty()) << full.output;

    // A file cut short among good ones: strict, it is refused whole and
    // the good ones are stored; else its card that ended is stored too.
    const std::filesystem::path bad = folder.root / "bad.vcf";
    // One complete card, then a second that ends right after its BEGIN.
    std::ofstream(bad, std::ios::binary) << "BEGIN:VCARD\r\nVERSION:3.0\r\nN:Ok;One;;;\r\nEND:VCARD\r\nBEGIN:VCARD\r\n";
    // Uses a device of its own, since the numbers of the first one are used up. The damaged file
    // stands between the good ones, so the test shows both that the earlier file stays stored and
    // that the later one is still read.
    const PimResult mixed = folder.Run(
        {"import", "--strict", Fixtures + "/folder/anna.vcf", bad.string(), Fixtures + "/folder/bo.vcf"}, "other");
    EXPECT_EQ(mixed.exitCode, 1);
    const auto items = folder.Items("other");
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0].Text(TextField::FirstName), u"Anna");
    EXPECT_EQ(items[1].Text(TextField::FirstName), u"Bo");
    const PimResult tolerant =
        folder.Run({"import", Fixtures + "/folder/anna.vcf", bad.string(), Fixtures + "/folder/bo.vcf"}, "tolerant");
    EXPECT_EQ(tolerant.exitCode, 1) << "an item was skipped";
    const auto kept = folder.Items("tolerant");
    ASSERT_EQ(kept.size(), 3u) << tolerant.errors;
    EXPECT_EQ(kept[0].Text(TextField::FirstName), u"Anna");
    EXPECT_EQ(kept[1].Text(TextField::FirstName), u"One");
    EXPECT_EQ(kept[2].Text(TextField::FirstName), u"Bo");

    // --strict refuses a file with anything the store cannot keep.
    const PimResult strict = folder.Run({"import", "--strict", Fixtures + "/contacts-30.vcf"}, "strict");
    EXPECT_EQ(strict.exitCode, 1);
    EXPECT_NE(strict.errors.find("contacts-30.vcf:6: departments in ORG are not kept"), std::string::npos)
        << strict.errors;
    EXPECT_TRUE(folder.Items("strict").empty());
}

}  // namespace
}  // namespace ppc::pim::testing
