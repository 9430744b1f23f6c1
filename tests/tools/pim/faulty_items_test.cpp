// Files with a faulty item, as real calendars and address books have them:
// the item is told with its line and skipped, the rest of the file stored;
// --strict refuses the file whole. Time zones named by a maker's globally
// unique TZID, or by no zone known at all, are read rather than refused.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "com/automation_date.h"
#include "kernel/unicode_text.h"
#include "pim_process.h"

namespace ppc::pim::testing {
namespace {

using pimstore::ItemKind;
using pimstore::TextField;

// The slash at the end matters: a case's bare file name is appended to this, and the resulting
// path is both handed to pim and searched for in its messages.
const std::string Faulty = std::string(FIXTURES_PATH) + "/faulty/";

// One row drives both tests below, so a new row has to hold with and without --strict. An empty
// list of messages means that even --strict has to store the file.
struct FaultyFile {
    const char* what;
    const char* name;  // under fixtures/faulty
    // Each begins with ":LINE:" because the file's path is put directly before it. The search is
    // for a substring, so a text may stop early, as ":10: skipped: the VEVENT that begins here"
    // does, and the order of the messages is not checked.
    std::vector<std::string> told;  // each in standard error after "NAME"
    // Compared as a whole list, so an extra, missing or reordered item fails the case.
    std::vector<std::u16string> stored;  // subjects, or last names of contacts
    double firstStart;  // of the first appointment stored (in Berlin), or 0
};

// Midnight as a count of days, to which an hour adds 1/24: 09:00 is + 0.375 and 15:00 is + 0.625.
// The rows divide by 24.0 since 9 / 24 in integers would be 0.
const double EleventhOfJanuary = com::AutomationDate(2027, 1, 11, 0, 0, 0);

const FaultyFile Cases[] = {
    {"an event without DTSTART", "no-start.ics",
     {":10: the VEVENT that begins here has no DTSTART",
      ":10: skipped: the VEVENT that begins here, the rest of the file stored"},
     {u"Before", u"After"}, EleventhOfJanuary + 9 / 24.0},
    {"a line without a colon in an event", "no-colon.ics",
     {":14: \"these words are no property\" is not a property: it has no colon",
      ":10: skipped: the VEVENT that begins here"},
     {u"Before", u"After"}, 0},
    {"an RRULE with an escaped semicolon", "escaped-rule.ics",
     {":14: the value of RRULE cannot be read", ":10: skipped: the VEVENT that begins here"}, {u"Before", u"After"}, 0},
    {"an END that closes another component", "wrong-end.ics",
     {":14: END:VTODO closes the VEVENT that begins on line 10", ":10: skipped: the VEVENT that begins here"},
     {u"Before", u"After"}, 0},
    {"a file cut short inside an event", "cut-short.ics",
     {":16: the VEVENT that begins here has no END", ":16: skipped: the VEVENT that begins here",
      ":1: note: the VCALENDAR that begins here has no END"},
     {u"Before", u"After"}, 0},
    {"cards with a broken line and cut short", "faulty-cards.vcf",
     {":11: \"these words are no property\" is not a property: it has no colon",
      ":7: skipped: the vCard that begins here", ":19: the vCard that begins here has no END:VCARD",
      ":19: skipped: the vCard that begins here"},
     {u"Before", u"After"}, 0},
    // 09:00 in New York is 15:00 in Berlin.
    {"Evolution's globally unique TZID, without a VTIMEZONE", "evolution-zone.ics", {}, {u"Evolution"},
     EleventhOfJanuary + 15 / 24.0},
    {"a zone neither in the file nor in the tz database", "unknown-zone.ics",
     {":6: note: unknown time zone \"Mars/Olympus\": the file has no VTIMEZONE for it and it is not a zone of the "
      "tz database; its times are read as floating times"},
     {u"Unknown zone"},
     EleventhOfJanuary + 9 / 24.0},
};

std::vector<std::u16string> StoredNames(const std::vector<pimstore::ItemRecord>& items, double& firstStart) {
    std::vector<std::u16string> names;
    // Zero also stands for "no start found yet" in the loop, so whatever the caller passed in must
    // be cleared first.
    firstStart = 0;
    for (const pimstore::ItemRecord& item : items) {
        if (item.kind == ItemKind::Contact) {
            names.push_back(item.Text(TextField::LastName));
            continue;
        }
        names.push_back(item.Text(TextField::Subject));
        // Only the first start found is kept; items without one leave the search open for the
        // next.
        if (firstStart == 0 && item.start) firstStart = *item.start;
    }
    return names;
}

TEST(FaultyItems, AFaultyItemIsToldWithItsLineAndSkippedAndTheRestOfItsFileStored) {
    for (const FaultyFile& test : Cases) {
        SCOPED_TRACE(test.what);
        // A new folder for each row, so that the list compared below holds nothing from the row
        // before.
        PimFolder folder;
        const std::string file = Faulty + test.name;
        const PimResult result = folder.Run({"import", file});
        // The expected exit code follows from the output: a skipped item makes it 1, while a mere
        // note, as for the unknown zone, leaves it 0.
        const bool skips = result.errors.find("skipped") != std::string::npos;
        EXPECT_EQ(result.exitCode, skips ? 1 : 0) << result.errors;
        for (const std::string& told : test.told) {
            EXPECT_NE(result.errors.find(file + told), std::string::npos) << told << "\n" << result.errors;
        }
        EXPECT_EQ(result.errors.find("refused"), std::string::npos) << result.errors;
        double firstStart = 0;
        EXPECT_EQ(StoredNames(folder.Items(), firstStart), test.stored) << result.errors;
        if (test.firstStart != 0) {
            // The tolerance is in days, about 0.09 seconds, enough for the rounding of fractions
            // such as 9 / 24.0.
            EXPECT_NEAR(firstStart, test.firstStart, 1e-6);
        }
    }
}

TEST(FaultyItems, StrictRefusesAFileWithAFaultyItemWhole) {
    for (const FaultyFile& test : Cases) {
        SCOPED_TRACE(test.what);
        PimFolder folder;
        const std::string file = Faulty + test.name;
        const PimResult result = folder.Run({"import", "--strict", file});
        // A row with only a note does not come in here: under --strict the unknown zone is
        // expected to be refused as well, though without it the file is stored with exit code 0.
        if (test.told.empty()) {  // nothing to tell: stored as without --strict
            EXPECT_EQ(result.exitCode, 0) << result.errors;
            EXPECT_EQ(folder.Items().size(), test.stored.size());
            continue;
        }
        EXPECT_EQ(result.exitCode, 1) << result.errors;
        EXPECT_NE(result.errors.find(file + ": refused"), std::string::npos) << result.errors;
        EXPECT_EQ(result.errors.find("skipped"), std::string::npos) << result.errors;
        // Items that stand before the faulty one, such as "Before", must not stay behind either.
        EXPECT_TRUE(folder.Items().empty());
    }
}

}  // namespace
}  // namespace ppc::pim::testing
