// pim sync as a user runs it: deletions going across both ways, unchanged
// files left byte for byte, lines the store has no field for kept through a
// change, conflicts kept by each policy and listed, a broken file left
// alone with its item, a dry run that changes nothing, links never followed.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>
#include <set>
#include <thread>

#include "kernel/unicode_text.h"
#include "pim_process.h"

namespace ppc::pim::testing {
namespace {

namespace fs = std::filesystem;
using pimstore::ItemKind;
using pimstore::TextField;

// Binary mode matters because the files end their lines in CRLF and are compared byte for byte. A
// file that cannot be opened gives an empty string instead of an error.
std::string Bytes(const fs::path& file) {
    std::ifstream stream(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(stream), {});
}

// The stream is a temporary, so the text is flushed and the file closed by the end of the
// statement, before a later line starts pim on it. An existing file is replaced whole. The folder
// must be there already, since a failed open goes unreported.
void Write(const fs::path& file, const std::string& text) { std::ofstream(file, std::ios::binary) << text; }

// The item files of a folder, by name.
std::map<std::string, std::string> FilesOf(const fs::path& folder) {
    // A map keyed by name lets a test look up a file after a sync with at(), which throws when the
    // file was renamed or is gone.
    std::map<std::string, std::string> files;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
        // Dot names and subfolders are left out, so .pim-sync and pim-conflicts do not count as
        // items. A link to a regular file would count, because is_regular_file follows links.
        if (entry.is_regular_file() && entry.path().filename().string()[0] != '.') {
            files[entry.path().filename().string()] = Bytes(entry.path());
        }
    }
    return files;
}

// Nanoseconds let a rewrite within the same second show up as a change. lstat takes the time of
// the path itself and not of a link's target. A missing file gives -1. The seconds are widened to
// 64 bits before the multiplication so that it cannot overflow a narrower type.
int64_t ModifiedNanoseconds(const fs::path& file) {
    struct stat status;
    if (::lstat(file.c_str(), &status) != 0) return -1;
    return int64_t(status.st_mtim.tv_sec) * 1000000000 + status.st_mtim.tv_nsec;
}

// A card as khard writes one, with what the store has no field for.
const char* const RichCard =
    "BEGIN:VCARD\r\nVERSION:3.0\r\nUID:rich-1\r\nN:Lee;Ann;;;\r\nFN:Ann Lee\r\nNICKNAME:Annie\r\n"
    "TEL;TYPE=CELL:+49 30 1\r\nTEL;TYPE=FAX:+49 30 9\r\nADR;TYPE=HOME:;;Main St 1;Berlin;;10115;Germany\r\n"
    "BDAY:1980-02-03\r\nEMAIL;TYPE=INTERNET:ann@example.org\r\nEMAIL;TYPE=INTERNET:a2@example.org\r\n"
    "EMAIL;TYPE=INTERNET:a3@example.org\r\nEMAIL;TYPE=INTERNET:a4@example.org\r\nNOTE:met at the fair\r\n"
    "X-CUSTOM;X-PARAM=1:keep me\r\nEND:VCARD\r\n";

// The change test compares this whole text with the file after an edit, so a line dropped or moved
// by the sync fails it. SEQUENCE and DTSTAMP are here because a write from the device has to
// change them, and the alarm because a new property has to land in front of it.
const char* const RichEvent =
    "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//khal//EN\r\nBEGIN:VEVENT\r\nUID:event-1\r\nDTSTAMP:20270101T000000Z\r\n"
    "SEQUENCE:4\r\nSUMMARY:Lunch\r\nDTSTART:20270211T120000\r\nDTEND:20270211T130000\r\nSTATUS:TENTATIVE\r\n"
    "URL:https://example.org/lunch\r\nX-KHAL-COLOR:#ff0000\r\nBEGIN:VALARM\r\nACTION:DISPLAY\r\nDESCRIPTION:end\r\n"
    "TRIGGER;RELATED=END:-PT5M\r\nEND:VALARM\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n";

// The store holds UIDs as UTF-16, hence the conversion before comparing. The record returned is a
// copy taken at that moment, so it does not follow later edits. Callers must check for an empty
// result before they use it.
std::optional<pimstore::ItemRecord> ItemOfUid(const PimFolder& folder, const std::string& uid) {
    for (const auto& item : folder.Items()) {
        if (kernel::ToUtf8(item.uid) == uid) return item;
    }
    return std::nullopt;
}

TEST(Sync, DeletionsGoAcrossBothWaysAndUnchangedFilesStayByteForByte) {
    PimFolder folder;
    const fs::path contacts = folder.root / "contacts";
    ASSERT_EQ(folder.Run({"add", "contact", "--first", "Ann"}).exitCode, 0);
    ASSERT_EQ(folder.Run({"add", "contact", "--first", "Bob"}).exitCode, 0);
    ASSERT_EQ(folder.Run({"add", "contact", "--first", "Cy"}).exitCode, 0);
    // The test does not make the contacts folder itself, so this first sync also has to cope with
    // starting from nothing there. FilesOf below would throw if the folder were still missing.
    const PimResult first = folder.Run({"sync", "--contacts", contacts.string()});
    ASSERT_EQ(first.exitCode, 0) << first.errors;
    EXPECT_NE(first.output.find("to the folder: 3 added, 0 changed, 0 deleted, 0 conflicts"), std::string::npos) << first.output;
    auto files = FilesOf(contacts);
    ASSERT_EQ(files.size(), 3u);
    std::map<std::string, int64_t> times;
    // Times are noted along with the bytes because a file rewritten with the same text would pass
    // a comparison of contents alone.
    for (const auto& [name, text] : files) times[name] = ModifiedNanoseconds(contacts / name);

    // Deleted on the device: its file goes. Its file removed: the item goes.
    ASSERT_EQ(folder.Run({"delete", "1"}).exitCode, 0);
    std::string removed;
    for (const auto& [name, text] : files) {
        // The file is found by its content, so the test does not depend on how the sync names
        // files.
        if (text.find("Bob") != std::string::npos) removed = name;
    }
    fs::remove(contacts / removed);
    // Each deletion can be told from an addition only by what the first sync left behind. Without
    // that memory, Ann's file with no item would look like a new card for the store, and Bob's
    // item with no file like a new one for the folder.
    const PimResult second = folder.Run({"sync", "--contacts", contacts.string()});
    ASSERT_EQ(second.exitCode, 0) << second.errors;
    EXPECT_NE(second.output.find("to the store: 0 added, 0 changed, 1 deleted, 0 conflicts"), std::string::npos) << second.output;
    EXPECT_NE(second.output.find("to the folder: 0 added, 0 changed, 1 deleted, 0 conflicts"), std::string::npos) << second.output;
    const auto items = folder.Items();
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].Text(TextField::FirstName), u"Cy");
    const auto left = FilesOf(contacts);
    ASSERT_EQ(left.size(), 1u);
    // The file of the item nobody changed: the same bytes, the same time.
    const auto& [name, text] = *left.begin();
    // Looking the name up in the earlier listing also checks that the file kept its name.
    EXPECT_EQ(text, files.at(name));
    EXPECT_EQ(ModifiedNanoseconds(contacts / name), times.at(name));

    // A third sync has nothing to do and writes nothing.
    const PimResult third = folder.Run({"sync", "--contacts", contacts.string()});
    EXPECT_NE(third.output.find("to the store: 0 added, 0 changed, 0 deleted"), std::string::npos) << third.output;
    EXPECT_NE(third.output.find("to the folder: 0 added, 0 changed, 0 deleted"), std::string::npos) << third.output;
    EXPECT_EQ(ModifiedNanoseconds(contacts / name), times.at(name));
}

TEST(Sync, AFirstSyncMatchesByUidAndCalendarAndTasksShareAFolder) {
    PimFolder folder;
    const fs::path contacts = folder.root / "contacts", calendar = folder.root / "calendar";
    ASSERT_EQ(folder.Run({"add", "contact", "--first", "Ann"}).exitCode, 0);
    ASSERT_EQ(folder.Run({"add", "appointment", "--subject", "Lunch", "--start", "2027-02-11T12:00"}).exitCode, 0);
    ASSERT_EQ(folder.Run({"add", "task", "--subject", "Pay"}).exitCode, 0);
    // Exporting first gives the folder the same UIDs as the store while no sync has run between
    // them. The first sync then has to pair items by UID alone.
    ASSERT_EQ(folder.Run({"export", "--format", "vcard", contacts.string() + "/"}).exitCode, 0);
    ASSERT_EQ(folder.Run({"export", "--format", "icalendar", calendar.string() + "/"}).exitCode, 0);
    // Appointments and tasks point at one folder, so each of the two must leave the other's files
    // in place and not take them for its own.
    const PimResult sync = folder.Run({"sync", "--contacts", contacts.string(), "--calendar", calendar.string(),
                                       "--tasks", calendar.string()});
    ASSERT_EQ(sync.exitCode, 0) << sync.errors;
    // Had pairing failed, the single contact would be reported as added on either side. The item
    // and file counts below catch doubling that a different number in the output would hide.
    EXPECT_EQ(sync.output.find(" 1 added"), std::string::npos) << sync.output;
    EXPECT_EQ(folder.Items().size(), 3u);
    EXPECT_EQ(FilesOf(contacts).size(), 1u);
    EXPECT_EQ(FilesOf(calendar).size(), 2u);
}

TEST(Sync, AChangeOnTheDeviceKeepsEveryLineTheStoreHasNoFieldForAndRaisesTheSequence) {
    PimFolder folder;
    const fs::path contacts = folder.root / "contacts", calendar = folder.root / "calendar";
    fs::create_directories(contacts);
    fs::create_directories(calendar);
    Write(contacts / "rich.vcf", RichCard);
    Write(calendar / "event.ics", RichEvent);
    // Both syncs use the same arguments, so the second one continues the pairing the first one set
    // up.
    const std::vector<std::string> sync = {"sync", "--contacts", contacts.string(), "--calendar", calendar.string()};
    ASSERT_EQ(folder.Run(sync).exitCode, 0);
    const auto card = ItemOfUid(folder, "rich-1");
    const auto event = ItemOfUid(folder, "event-1");
    ASSERT_TRUE(card && event);
    // Only the last name and the mobile number are edited, yet three lines of the card are
    // expected to change, because FN is made from the name and has to follow N.
    ASSERT_EQ(folder.Run({"edit", std::to_string(card->oid), "--last", "Lewis", "--mobile", "+49 30 2"}).exitCode, 0);
    ASSERT_EQ(folder.Run({"edit", std::to_string(event->oid), "--subject", "Long lunch", "--location", "Café"}).exitCode, 0);
    const PimResult second = folder.Run(sync);
    ASSERT_EQ(second.exitCode, 0) << second.errors;
    std::string expectedCard = RichCard;
    // The assertion ends only this lambda, not the test, and leaves the text as it was, so the
    // comparison further down fails as well. Only the first match is replaced.
    auto replace = [](std::string& text, const std::string& from, const std::string& to) {
        const size_t at = text.find(from);
        ASSERT_NE(at, std::string::npos) << from;
        text.replace(at, from.size(), to);
    };
    replace(expectedCard, "N:Lee;Ann;;;\r\nFN:Ann Lee", "N:Lewis;Ann;;;\r\nFN:Ann Lewis");
    // The fax number is also a TEL line and must stay as it was; the TYPE=CELL in the pattern
    // keeps the two apart.
    replace(expectedCard, "TEL;TYPE=CELL:+49 30 1", "TEL;TYPE=CELL:+49 30 2");
    EXPECT_EQ(Bytes(contacts / "rich.vcf"), expectedCard);
    std::string expectedEvent = RichEvent;
    // Subject and location were edited together and go across in one write, so the sequence rises
    // by one, from 4 to 5, and not once per field.
    replace(expectedEvent, "SEQUENCE:4", "SEQUENCE:5");
    replace(expectedEvent, "SUMMARY:Lunch", "SUMMARY:Long lunch");
    // A property the file did not have goes before the alarms, as the grammar wants.
    replace(expectedEvent, "BEGIN:VALARM", "LOCATION:Café\r\nBEGIN:VALARM");
    std::string event2 = Bytes(calendar / "event.ics");
    // The stamp is the time of the write.
    const size_t stamp = event2.find("DTSTAMP:");
    ASSERT_NE(stamp, std::string::npos);
    // The offset 8 skips "DTSTAMP:", and 16 is the length of a stamp such as 20270101T000000Z:
    // eight digits, T, six digits, Z. Putting the old stamp back lets the rest be compared byte
    // for byte.
    event2.replace(stamp + 8, 16, "20270101T000000Z");
    EXPECT_EQ(event2, expectedEvent);
}

TEST(Sync, APropertyWithoutAFieldChangedInTheFolderReachesTheStoreAndGoesOnToOtherFolders) {
    PimFolder folder;
    const fs::path contacts = folder.root / "contacts";
    fs::create_directories(contacts);
    Write(contacts / "rich.vcf", RichCard);
    const std::vector<std::string> sync = {"sync", "--contacts", contacts.string()};
    ASSERT_EQ(folder.Run(sync).exitCode, 0);
    const auto card = ItemOfUid(folder, "rich-1");
    ASSERT_TRUE(card);
    // The note changes in the folder while the company changes on the device.
    std::string changed = RichCard;
    // The 20 characters are the length of "NOTE:met at the fair", so the line ending after it
    // stays in place.
    changed.replace(changed.find("NOTE:met at the fair"), 20, "NOTE:met again in May");
    Write(contacts / "rich.vcf", changed);
    // This edit comes before the second sync, so both sides have changed since the last one, but
    // in different properties. They must merge without a conflict: the note goes to the store and
    // the company to the folder.
    ASSERT_EQ(folder.Run({"edit", std::to_string(card->oid), "--company", "Fabrikam"}).exitCode, 0);
    const PimResult second = folder.Run(sync);
    ASSERT_EQ(second.exitCode, 0) << second.errors;
    EXPECT_NE(second.output.find("to the store: 0 added, 1 changed, 0 deleted, 0 conflicts"), std::string::npos)
        << second.output;
    const auto merged = ItemOfUid(folder, "rich-1");
    ASSERT_TRUE(merged);
    EXPECT_EQ(merged->Text(TextField::CompanyName), u"Fabrikam");
    // The note has no field in the record, so it is looked for in the kept properties, as a whole
    // line with its name. The assertion guards the dereference after it.
    ASSERT_TRUE(merged->keptProperties);
    EXPECT_NE(merged->keptProperties->find(u"NOTE:met again in May"), std::u16string::npos);
    const std::string file = Bytes(contacts / "rich.vcf");
    EXPECT_NE(file.find("ORG:Fabrikam"), std::string::npos) << file;
    EXPECT_NE(file.find("NOTE:met again in May"), std::string::npos) << file;
    // After a merge both sides must count as settled. If the merged version were not taken as the
    // new starting point, the note or the company would be reported as changed again here.
    const PimResult third = folder.Run(sync);
    EXPECT_NE(third.output.find("to the store: 0 added, 0 changed"), std::string::npos) << third.output;
    EXPECT_NE(third.output.find("to the folder: 0 added, 0 changed"), std::string::npos) << third.output;
    // Another folder paired with the device gets the note too.
    const fs::path other = folder.root / "other";
    // The second folder gets its card from the store alone, so the note can turn up there only if
    // the store really kept it.
    ASSERT_EQ(folder.Run({"sync", "--contacts", other.string()}).exitCode, 0);
    bool found = false;
    for (const auto& [name, text] : FilesOf(other)) {
        found = found || text.find("NOTE:met again in May") != std::string::npos;
    }
    EXPECT_TRUE(found);
}

TEST(Sync, ANewTimeFromTheDeviceIsWrittenInTheZoneTheEventCameWith) {
    // The zone is held apart from the event so that the last check can look for it as one block
    // and notice any change within it.
    const std::string zone =
        "BEGIN:VTIMEZONE\r\nTZID:America/New_York\r\nBEGIN:STANDARD\r\nDTSTART:20071104T020000\r\n"
        "RRULE:FREQ=YEARLY;BYMONTH=11;BYDAY=1SU\r\nTZOFFSETFROM:-0400\r\nTZOFFSETTO:-0500\r\nEND:STANDARD\r\n"
        "BEGIN:DAYLIGHT\r\nDTSTART:20070311T020000\r\nRRULE:FREQ=YEARLY;BYMONTH=3;BYDAY=2SU\r\n"
        "TZOFFSETFROM:-0500\r\nTZOFFSETTO:-0400\r\nEND:DAYLIGHT\r\nEND:VTIMEZONE\r\n";
    const std::string event = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//khal//EN\r\n" + zone +
                              "BEGIN:VEVENT\r\nUID:zoned-1\r\nDTSTAMP:20270101T000000Z\r\nSUMMARY:Call\r\n"
                              "DTSTART;TZID=America/New_York:20270211T140000\r\n"
                              "DTEND;TZID=America/New_York:20270211T150000\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n";
    PimFolder folder;
    const fs::path calendar = folder.root / "calendar";
    fs::create_directories(calendar);
    Write(calendar / "zoned.ics", event);
    const std::vector<std::string> sync = {"sync", "--calendar", calendar.string()};
    ASSERT_EQ(folder.Run(sync).exitCode, 0);
    // 14:00 in New York is 20:00 on the device, in Berlin; an hour later there.
    ASSERT_EQ(folder.Run({"edit", "1", "--start", "2027-02-11T21:00"}).exitCode, 0);
    ASSERT_EQ(folder.Run(sync).exitCode, 0);
    const std::string written = Bytes(calendar / "zoned.ics");
    // 21:00 in Berlin in February is 20:00 UTC, and New York at -0500 then has 15:00. Only the
    // start was edited, but the end moves with it from 15:00 to 16:00, so the event still lasts an
    // hour. The line breaks in the pattern make sure the whole line matches, with no suffix such
    // as Z.
    EXPECT_NE(written.find("\r\nDTSTART;TZID=America/New_York:20270211T150000\r\n"), std::string::npos) << written;
    EXPECT_NE(written.find("\r\nDTEND;TZID=America/New_York:20270211T160000\r\n"), std::string::npos) << written;
    EXPECT_NE(written.find(zone), std::string::npos) << written;
}

TEST(Sync, TheSameFieldChangedOnBothSidesIsAConflictKeptByEachPolicy) {
    struct Policy {
        const char* name;
        size_t items;            // in the store afterwards
        const char* storeName;   // the original item's first name afterwards
        const char* setAside;    // the version in pim-conflicts, if any
    };
    // In each case the losing version has to survive somewhere: as a second item under keep-both,
    // or in pim-conflicts under the other two. A null setAside sends the checks below to the
    // second item.
    const Policy policies[] = {
        {"keep-both", 2, "Store", nullptr},
        {"store", 1, "Store", "Folder"},
        {"folder", 1, "Folder", "Store"},
    };
    for (const Policy& policy : policies) {
        SCOPED_TRACE(policy.name);
        // Each policy gets a store and folder of its own, so one case's conflict cannot influence
        // the next.
        PimFolder folder;
        const fs::path contacts = folder.root / "contacts";
        fs::create_directories(contacts);
        Write(contacts / "rich.vcf", RichCard);
        const std::vector<std::string> sync = {"sync", "--contacts", contacts.string(), "--conflicts", policy.name};
        ASSERT_EQ(folder.Run(sync).exitCode, 0);
        std::string changed = RichCard;
        // N and FN are changed together so that the card still agrees with itself. The numbers 9,
        // 6 and 15 are the lengths of the texts searched for.
        changed.replace(changed.find("N:Lee;Ann"), 9, "N:Lee;Folder");
        changed.replace(changed.find("FN:Ann"), 6, "FN:Folder");
        // And a field only the folder changed, merged whatever the policy.
        changed.replace(changed.find("ann@example.org"), 15, "new@example.org");
        Write(contacts / "rich.vcf", changed);
        // The first name now has three values: Ann at the last sync, Folder in the file and Store
        // on the device. Two new values that differ from each other are what makes this a
        // conflict.
        ASSERT_EQ(folder.Run({"edit", "1", "--first", "Store"}).exitCode, 0);
        const PimResult result = folder.Run(sync);
        ASSERT_EQ(result.exitCode, 0) << result.errors;
        EXPECT_NE(result.output.find("conflict: rich.vcf (UID rich-1), first name changed on both sides"), std::string::npos)
            << result.output;
        const auto items = folder.Items();
        ASSERT_EQ(items.size(), policy.items);
        const auto original = ItemOfUid(folder, "rich-1");
        ASSERT_TRUE(original);
        EXPECT_EQ(kernel::ToUtf8(original->Text(TextField::FirstName)), policy.storeName);
        EXPECT_EQ(original->Text(TextField::Email1Address), u"new@example.org");
        const auto files = FilesOf(contacts);
        // Each item in the store has one file. The set-aside version does not add to the count,
        // because it lies in a subfolder that FilesOf passes over.
        EXPECT_EQ(files.size(), policy.items);
        EXPECT_NE(files.at("rich.vcf").find(std::string("N:Lee;") + policy.storeName), std::string::npos);
        EXPECT_NE(files.at("rich.vcf").find("NOTE:met at the fair"), std::string::npos);
        if (policy.setAside != nullptr) {
            const auto aside = FilesOf(contacts / "pim-conflicts");
            ASSERT_EQ(aside.size(), 1u);
            EXPECT_NE(aside.begin()->second.find(std::string("N:Lee;") + policy.setAside), std::string::npos);
        } else {
            // The original keeps the UID rich-1 whatever the policy, so under keep-both the item
            // with any other UID must be the copy of the folder's version.
            const auto copy = std::find_if(items.begin(), items.end(), [](const auto& item) { return item.uid != u"rich-1"; });
            ASSERT_NE(copy, items.end());
            EXPECT_EQ(copy->Text(TextField::FirstName), u"Folder");
        }
        // Settled: the next sync finds nothing to do.
        const PimResult again = folder.Run(sync);
        // The colon matters: the summary line says "0 conflicts" even when all is well, while
        // "conflict:" begins the report of a single one.
        EXPECT_EQ(again.output.find("conflict:"), std::string::npos) << again.output;
        EXPECT_EQ(folder.Items().size(), policy.items);
    }
}

TEST(Sync, AFileThatDoesNotReadIsLeftAloneAndSoIsItsItem) {
    PimFolder folder;
    const fs::path contacts = folder.root / "contacts";
    fs::create_directories(contacts);
    Write(contacts / "rich.vcf", RichCard);
    const std::vector<std::string> sync = {"sync", "--contacts", contacts.string()};
    ASSERT_EQ(folder.Run(sync).exitCode, 0);
    // The last line has no colon and the card has no END, so it cannot be read, although the UID
    // before that is still legible.
    const std::string broken = "BEGIN:VCARD\r\nVERSION:3.0\r\nUID:rich-1\r\nN:Lee;Ann;;;\r\nnot a content line\r\n";
    Write(contacts / "rich.vcf", broken);
    // The store now has a change waiting for this very file, so the sync has a reason to overwrite
    // it and must hold back.
    ASSERT_EQ(folder.Run({"edit", "1", "--company", "Acme"}).exitCode, 0);
    const PimResult result = folder.Run(sync);
    // One file left alone makes the exit code 1 even though the sync ran to its end, so a script
    // can notice it.
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_NE(result.errors.find("rich.vcf:"), std::string::npos) << result.errors;
    EXPECT_NE(result.errors.find("left alone"), std::string::npos) << result.errors;
    EXPECT_EQ(Bytes(contacts / "rich.vcf"), broken);
    // A file that cannot be read must not be taken for a removed one, or the item would be deleted
    // along with its new company.
    const auto item = ItemOfUid(folder, "rich-1");
    ASSERT_TRUE(item);
    EXPECT_EQ(item->Text(TextField::CompanyName), u"Acme");
    // Mended, it syncs again: the store's change goes across.
    Write(contacts / "rich.vcf", RichCard);
    // The mended file has the bytes of the last good sync, so the company is the one difference
    // left. This works only if the failed run kept what was known about the pair.
    ASSERT_EQ(folder.Run(sync).exitCode, 0);
    EXPECT_NE(Bytes(contacts / "rich.vcf").find("ORG:Acme"), std::string::npos);
}

TEST(Sync, ADryRunTellsWhatWouldGoAcrossAndChangesNothing) {
    PimFolder folder;
    const fs::path contacts = folder.root / "contacts";
    fs::create_directories(contacts);
    Write(contacts / "rich.vcf", RichCard);
    ASSERT_EQ(folder.Run({"add", "contact", "--first", "Bob"}).exitCode, 0);
    // Whole records are compared afterwards, so a change to a field would show as well as an added
    // or missing item.
    const auto before = folder.Items();
    const PimResult dry = folder.Run({"sync", "--contacts", contacts.string(), "--dry-run"});
    ASSERT_EQ(dry.exitCode, 0) << dry.errors;
    // The card in the folder would go to the store and Bob to the folder, so each direction has
    // one addition to report.
    EXPECT_NE(dry.output.find("to the store: 1 added"), std::string::npos) << dry.output;
    EXPECT_NE(dry.output.find("to the folder: 1 added"), std::string::npos) << dry.output;
    EXPECT_NE(dry.output.find("dry run"), std::string::npos) << dry.output;
    EXPECT_EQ(folder.Items(), before);
    EXPECT_EQ(FilesOf(contacts).size(), 1u);
    // A dry run must not leave .pim-sync behind either, so that a real sync afterwards starts from
    // the same point as if the dry run had not happened.
    EXPECT_FALSE(fs::exists(contacts / ".pim-sync"));
}

TEST(Sync, ASyncKilledAtAnyMomentIsFinishedByTheNextWithNothingLostOrDoubled) {
    // Killed after a growing delay: early in the reading, among the store's
    // saves, among the files, before the state.
    for (const int delay : {1, 5, 10, 20, 35, 50}) {
        SCOPED_TRACE("killed after " + std::to_string(delay) + " ms");
        PimFolder folder;
        const fs::path contacts = folder.root / "contacts";
        fs::create_directories(contacts);
        // The 200 sample contacts on the device and the 200 cards below have different UIDs, so a
        // complete sync ends with 400 on each side.
        ASSERT_EQ(folder.Run({"sample", "--contacts", "200"}).exitCode, 0);
        for (int card = 0; card < 200; ++card) {
            const std::string uid = "folder-" + std::to_string(card);
            Write(contacts / (uid + ".vcf"), "BEGIN:VCARD\r\nVERSION:3.0\r\nUID:" + uid + "\r\nN:Card;" + uid +
                                                 ";;;\r\nFN:" + uid + "\r\nNOTE:kept\r\nEND:VCARD\r\n");
        }
        {
            // The program is started directly because the test needs it still running, while
            // folder.Run hands back a finished result. The root and time zone therefore have to be
            // given here.
            ppc::testing::StartedProgram sync(PIM_PATH, {"--root", (folder.root / "device").string(), "sync", "--contacts",
                                                         contacts.string()},
                                              {{"TZ", DeviceZone}});
            // How far the sync gets in this time depends on the machine. The checks below do not
            // rely on it: they hold for a sync killed before its first write and for one that had
            // already ended.
            std::this_thread::sleep_for(std::chrono::milliseconds(delay));
            sync.Kill();
        }
        const PimResult finish = folder.Run({"sync", "--contacts", contacts.string()});
        ASSERT_EQ(finish.exitCode, 0) << finish.errors;
        std::set<std::u16string> uids;
        // insert reports false for a UID seen before, which catches doubles. The size of the set
        // then shows that none is missing.
        for (const auto& item : folder.Items()) EXPECT_TRUE(uids.insert(item.uid).second) << "twice in the store";
        EXPECT_EQ(uids.size(), 400u);
        const auto files = FilesOf(contacts);
        EXPECT_EQ(files.size(), 400u);
        std::set<std::string> fileUids;
        for (const auto& [name, text] : files) {
            const size_t at = text.find("UID:");
            EXPECT_TRUE(fileUids.insert(text.substr(at, text.find('\r', at) - at)).second) << name << " doubles a UID";
            // rfind with position 0 tests for a prefix. Only the cards written by the test carry
            // the note, so the files made from sample contacts are not asked for it.
            if (name.rfind("folder-", 0) == 0) {
                EXPECT_NE(text.find("NOTE:kept"), std::string::npos) << name;
            }
        }
        // The sync after the interrupted one has to leave a complete record of both sides;
        // otherwise this run would find something to carry over again.
        const PimResult settled = folder.Run({"sync", "--contacts", contacts.string()});
        EXPECT_NE(settled.output.find("to the store: 0 added, 0 changed, 0 deleted, 0 conflicts"), std::string::npos)
            << settled.output;
        EXPECT_NE(settled.output.find("to the folder: 0 added, 0 changed, 0 deleted, 0 conflicts"), std::string::npos)
            << settled.output;
    }
}

TEST(Sync, ALinkInTheFolderIsNeitherReadNorWrittenThrough) {
    PimFolder folder;
    const fs::path contacts = folder.root / "contacts", outside = folder.root / "outside.vcf";
    fs::create_directories(contacts);
    Write(outside, RichCard);
    fs::create_symlink(outside, contacts / "rich-1.vcf");
    // Bob gives the sync a file to write, so the folder is really worked on while the link lies in
    // it.
    ASSERT_EQ(folder.Run({"add", "contact", "--first", "Bob"}).exitCode, 0);
    const PimResult result = folder.Run({"sync", "--contacts", contacts.string()});
    ASSERT_EQ(result.exitCode, 0) << result.errors;
    EXPECT_EQ(folder.Items().size(), 1u);  // the link's card is not read
    // Both ends of the link are checked: the target must keep its bytes, and the link must not
    // have been replaced by a regular file.
    EXPECT_EQ(Bytes(outside), RichCard);
    EXPECT_TRUE(fs::is_symlink(contacts / "rich-1.vcf"));
}

}  // namespace
}  // namespace ppc::pim::testing
