// --all-day on pim add appointment and pim edit: whole days from midnight to
// midnight, written as dates, and back to a timed hour.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "com/automation_date.h"
#include "pim_process.h"

namespace ppc::pim::testing {
namespace {

// Runs the pim tool on appointments in temporary folders and compares the stored start, end and
// all-day flag with the text that export and sync write. At gives the expected times as the
// store's day counts, in which midnight is a whole number and an hour is a fraction, 09:00 being
// 0.375. The tests build an argument list, run it, and read the store back through Items. A second
// device name stands for a second store, into which the export is imported again.
double At(int year, int month, int day, int hour = 0) { return com::AutomationDate(year, month, day, hour); }

TEST(AllDay, AddAndEditMakeWholeDaysAndBackAndTheExportWritesDates) {
    // One appointment made by add, perhaps changed by edit, and the times it must end up with. The
    // expected end is the midnight after the last day: --end 2027-02-13 gives At(2027, 2, 14).
    struct Case {
        const char* what;
        std::vector<std::string> add;
        std::vector<std::string> edit;  // after the add, when given
        double start, end;
    };
    // Making a timed event whole widens it to the days it touches: 11 February 12:00 to 12
    // February 09:00 becomes midnight of the 11th to midnight of the 13th. Going back with no
    // times given yields 09:00 to 10:00 on the first day.
    const std::vector<Case> cases = {
        {"one day", {"--start", "2027-02-11", "--all-day", "yes"}, {}, At(2027, 2, 11), At(2027, 2, 12)},
        {"the end is the last day", {"--start", "2027-02-11", "--end", "2027-02-13", "--all-day", "yes"}, {},
         At(2027, 2, 11), At(2027, 2, 14)},
        {"a time of day is dropped", {"--start", "2027-02-11T15:30", "--all-day", "yes"}, {}, At(2027, 2, 11),
         At(2027, 2, 12)},
        {"a timed one made whole", {"--start", "2027-02-11T12:00", "--end", "2027-02-12T09:00"}, {"--all-day", "yes"},
         At(2027, 2, 11), At(2027, 2, 13)},
        {"a whole day made timed", {"--start", "2027-02-11", "--all-day", "yes"}, {"--all-day", "no"},
         At(2027, 2, 11, 9), At(2027, 2, 11, 10)},
        {"made timed with its times", {"--start", "2027-02-11", "--all-day", "yes"},
         {"--all-day", "no", "--start", "2027-02-11T14:00", "--end", "2027-02-11T15:00"}, At(2027, 2, 11, 14),
         At(2027, 2, 11, 15)},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.what);
        PimFolder folder;
        std::vector<std::string> add = {"add", "appointment", "--subject", "Fair"};
        add.insert(add.end(), test.add.begin(), test.add.end());
        const PimResult added = folder.Run(add);
        ASSERT_EQ(added.exitCode, 0) << added.errors;
        if (!test.edit.empty()) {
            // The folder is new in each round, so the appointment just added is item 1.
            std::vector<std::string> edit = {"edit", "1"};
            edit.insert(edit.end(), test.edit.begin(), test.edit.end());
            const PimResult edited = folder.Run(edit);
            ASSERT_EQ(edited.exitCode, 0) << edited.errors;
        }
        const auto items = folder.Items();
        ASSERT_EQ(items.size(), 1u);
        // The tolerance is in days: 1e-9 is under a tenth of a millisecond, while a minute is
        // about 7e-4, so an end one minute off would fail.
        EXPECT_NEAR(*items[0].start, test.start, 1e-9);
        EXPECT_NEAR(*items[0].end, test.end, 1e-9);
        // The expected times themselves tell which form the export must take: both on midnight
        // means a date. Comparing two booleans checks both directions, so the 09:00 to 10:00 case
        // fails if VALUE=DATE appears.
        const bool whole = test.start == std::floor(test.start) && test.end == std::floor(test.end);
        const PimResult exported = folder.Run({"export", "--format", "icalendar"});
        EXPECT_EQ(exported.output.find("DTSTART;VALUE=DATE:") != std::string::npos, whole) << exported.output;
    }
}

// Whether an event takes whole days is kept as it came: a timed one from
// midnight to midnight goes out timed through export and sync, and a file's
// dates go out as dates.
TEST(AllDay, ATimedEventFromMidnightToMidnightStaysTimed) {
    struct Case {
        const char* what;
        std::string event;                 // a VEVENT's times, or nothing
        std::vector<std::string> add;  // else what pim add is given
        bool allDay;
    };
    // The three cases share the same start and end, so the stored flag, not the times, has to
    // decide the form written.
    const std::vector<Case> cases = {
        {"timed in the file", "DTSTART:20270211T000000\r\nDTEND:20270212T000000\r\n", {}, false},
        {"dates in the file", "DTSTART;VALUE=DATE:20270211\r\nDTEND;VALUE=DATE:20270212\r\n", {}, true},
        {"added timed", "", {"--start", "2027-02-11T00:00", "--end", "2027-02-12T00:00", "--all-day", "no"}, false},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.what);
        PimFolder folder;
        if (!test.event.empty()) {
            const std::filesystem::path file = folder.root / "night.ics";
            // Binary mode keeps the CRLF line ends as given on every platform. The unnamed stream
            // closes at the end of the statement, so the file is complete before the import reads
            // it.
            std::ofstream(file, std::ios::binary) << "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nBEGIN:VEVENT\r\nUID:night\r\n" +
                                                         test.event + "SUMMARY:Night\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n";
            const PimResult imported = folder.Run({"import", file.string()});
            ASSERT_EQ(imported.exitCode, 0) << imported.errors;
        } else {
            std::vector<std::string> add = {"add", "appointment", "--subject", "Night"};
            add.insert(add.end(), test.add.begin(), test.add.end());
            const PimResult added = folder.Run(add);
            ASSERT_EQ(added.exitCode, 0) << added.errors;
        }
        const auto items = folder.Items();
        ASSERT_EQ(items.size(), 1u);
        EXPECT_NEAR(*items[0].start, At(2027, 2, 11), 1e-9);
        EXPECT_NEAR(*items[0].end, At(2027, 2, 12), 1e-9);
        EXPECT_EQ(items[0].allDay, test.allDay);
        // The CRLF is part of the match, so a time with a trailing Z, or one with other digits
        // after it, does not pass.
        const std::string expected = test.allDay ? "DTSTART;VALUE=DATE:20270211\r\n" : "DTSTART:20270211T000000\r\n";
        const PimResult exported = folder.Run({"export", "--format", "icalendar"});
        EXPECT_NE(exported.output.find(expected), std::string::npos) << exported.output;
        const std::filesystem::path calendar = folder.root / "calendar";
        ASSERT_EQ(folder.Run({"sync", "--calendar", calendar.string()}).exitCode, 0);
        std::string synced;
        // The names of the files are left to the tool, so the test joins the text of those ending
        // in .ics and searches that.
        for (const auto& entry : std::filesystem::directory_iterator(calendar)) {
            if (entry.path().extension() != ".ics") continue;
            std::ifstream read(entry.path(), std::ios::binary);
            synced += std::string((std::istreambuf_iterator<char>(read)), std::istreambuf_iterator<char>());
        }
        EXPECT_NE(synced.find(expected), std::string::npos) << synced;
        const std::filesystem::path out = folder.root / "out.ics";
        std::ofstream(out, std::ios::binary) << exported.output;
        // Importing the export into an empty second store shows that the flag survives the trip
        // through the file, not just that the text looks right.
        ASSERT_EQ(folder.Run({"import", out.string()}, "second").exitCode, 0);
        const auto back = folder.Items("second");
        ASSERT_EQ(back.size(), 1u);
        EXPECT_EQ(back[0].allDay, test.allDay);
    }
}

// The value is refused with exit code 2, and the empty store shows that nothing was added before
// the refusal.
TEST(AllDay, AValueOtherThanYesOrNoIsRefused) {
    PimFolder folder;
    const PimResult result = folder.Run({"add", "appointment", "--subject", "Fair", "--start", "2027-02-11", "--all-day", "maybe"});
    EXPECT_EQ(result.exitCode, 2);
    EXPECT_NE(result.errors.find("--all-day must be yes or no"), std::string::npos) << result.errors;
    EXPECT_TRUE(folder.Items().empty());
}

}  // namespace
}  // namespace ppc::pim::testing
