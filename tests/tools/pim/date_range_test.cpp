// The dates the store holds, 1900-01-01 to 2999-12-31, through the pim
// tool: a date outside them refused by add, edit and import with what and
// where, the last minute of the range out through export and back the
// same, and an item stored outside the range before never written out.
#include <gtest/gtest.h>

#include <sqlite3.h>

#include <fstream>
#include <map>

#include "pim_process.h"

namespace ppc::pim::testing {
namespace {

using pimstore::ItemRecord;

const std::string Outside = " is outside the dates the store holds, 1900-01-01 to 2999-12-31";

std::map<std::u16string, ItemRecord> ByUid(std::vector<ItemRecord> items) {
    std::map<std::u16string, ItemRecord> byUid;
    for (ItemRecord& item : items) {
        item.oid = 0;
        byUid.emplace(item.uid, std::move(item));
    }
    return byUid;
}

std::string Calendar(const std::string& item) {
    return "BEGIN:VCALENDAR\r\nVERSION:2.0\r\n" + item + "END:VCALENDAR\r\n";
}
std::string Event(const std::string& lines) {
    return Calendar("BEGIN:VEVENT\r\nUID:far\r\nSUMMARY:Far\r\n" + lines + "END:VEVENT\r\n");
}

struct WayIn {
    const char* what;
    std::vector<std::string> arguments;  // with FILE for the file below
    std::string file;                    // an .ics file's content, if any
    std::string message;                 // what standard error holds, FILE standing for the file's path
};

TEST(DateRange, ADateOutsideTheRangeIsRefusedAtEveryWayInAndNothingIsStored) {
    const std::vector<std::string> import = {"import", "FILE"};
    const WayIn cases[] = {
        {"add, the start in 5000", {"add", "appointment", "--subject", "x", "--start", "5000-06-01T10:00"}, "",
         "pim: --start 5000-06-01T10:00" + Outside},
        {"add, the end in 5000",
         {"add", "appointment", "--subject", "x", "--start", "2999-12-31T23:00", "--end", "5000-06-01T10:00"}, "",
         "pim: --end 5000-06-01T10:00" + Outside},
        {"add, a task due in 5000", {"add", "task", "--subject", "x", "--due", "5000-06-01"}, "",
         "pim: --due 5000-06-01" + Outside},
        {"edit, the start in 5000", {"edit", "1", "--start", "5000-06-01T10:00"}, "",
         "pim: --start 5000-06-01T10:00" + Outside},
        // The end moves with the start, to half past midnight of 3000.
        {"edit, a start that moves the end past the range", {"edit", "1", "--start", "2999-12-31T23:30"}, "",
         "pim: the item's End would be 3000-01-01T00:30," + Outside.substr(3)},
        {"import, the start in 5000", import, Event("DTSTART:50000601T100000\r\n"),
         "FILE:6: DTSTART 50000601T100000" + Outside},
        {"import, a whole day in 5000", import, Event("DTSTART;VALUE=DATE:50000601\r\n"),
         "FILE:6: DTSTART 50000601" + Outside},
        {"import, the end in 5000", import, Event("DTSTART:29991231T230000\r\nDTEND:50000601T100000\r\n"),
         "FILE:7: DTEND 50000601T100000" + Outside},
        // 23:30 in UTC is half past midnight of 3000 in the device's zone.
        {"import, a time that its zone moves past the range", import, Event("DTSTART:29991231T233000Z\r\n"),
         "FILE:6: DTSTART 29991231T233000Z" + Outside},
        {"import, a DURATION that ends in 3000", import, Event("DTSTART:29991231T230000\r\nDURATION:PT2H\r\n"),
         "FILE:3: the VEVENT that begins here ends" + Outside.substr(3)},
        {"import, a rule until 5000", import,
         Event("DTSTART:29991230T100000\r\nRRULE:FREQ=DAILY;UNTIL=50000101T000000\r\n"),
         "FILE:7: the UNTIL of RRULE" + Outside},
        {"import, a task due in 5000", import,
         Calendar("BEGIN:VTODO\r\nUID:late\r\nSUMMARY:Late\r\nDUE:50000601T100000\r\nEND:VTODO\r\n"),
         "FILE:6: DUE 50000601T100000" + Outside},
        // Before day 0 the time of day counts up from the day's midnight: these
        // end after they start, and are refused for their dates alone.
        {"import, half an hour on 29 December 1899", import,
         Event("DTSTART:18991229T003000\r\nDTEND:18991229T010000\r\n"), "FILE:6: DTSTART 18991229T003000" + Outside},
        {"import, half an hour in 1800", import, Event("DTSTART:18000101T093000\r\nDTEND:18000101T100000\r\n"),
         "FILE:6: DTSTART 18000101T093000" + Outside},
        {"import, half an hour in the year 100", import, Event("DTSTART:01000101T003000\r\nDTEND:01000101T010000\r\n"),
         "FILE:6: DTSTART 01000101T003000" + Outside},
    };
    for (const WayIn& test : cases) {
        SCOPED_TRACE(test.what);
        PimFolder folder;
        ASSERT_EQ(folder.Run({"add", "appointment", "--subject", "Kept", "--start", "2026-12-07T09:00"}).exitCode, 0);
        const std::vector<ItemRecord> before = folder.Items();
        const std::string file = (folder.root / "far.ics").string();
        std::ofstream(file, std::ios::binary) << test.file;
        std::vector<std::string> arguments = test.arguments;
        for (std::string& argument : arguments) {
            if (argument == "FILE") argument = file;
        }
        std::string message = test.message;
        if (message.starts_with("FILE")) message.replace(0, 4, file);
        const PimResult result = folder.Run(arguments);
        EXPECT_EQ(result.exitCode, test.file.empty() ? 2 : 1);
        EXPECT_NE(result.errors.find(message), std::string::npos) << result.errors;
        EXPECT_EQ(result.errors.find("ends before it starts"), std::string::npos) << result.errors;
        EXPECT_EQ(folder.Items(), before) << "the store is as it was";
    }
}

TEST(DateRange, TheRangesEdgesGoOutAndComeBackTheSame) {
    PimFolder folder;
    const std::vector<std::vector<std::string>> made = {
        {"add", "appointment", "--subject", "Last", "--start", "2999-12-31T22:59", "--end", "2999-12-31T23:59"},
        {"add", "appointment", "--subject", "First", "--start", "1900-01-01T00:00", "--end", "1900-01-01T00:30"},
        {"add", "appointment", "--subject", "Last day", "--start", "2999-12-31", "--end", "2999-12-31"},
        {"add", "task", "--subject", "Due", "--start", "1900-01-01", "--due", "2999-12-31T23:59"},
    };
    for (const auto& arguments : made) ASSERT_EQ(folder.Run(arguments).exitCode, 0);
    const auto items = ByUid(folder.Items());
    const std::string file = (folder.root / "edges.ics").string();
    const PimResult exported = folder.Run({"export", "--format", "icalendar", file});
    ASSERT_EQ(exported.exitCode, 0) << exported.errors;
    std::ifstream stream(file, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(stream)), std::istreambuf_iterator<char>());
    for (const char* line : {"DTEND:29991231T235900", "DTSTART:19000101T000000", "DUE:29991231T235900"}) {
        EXPECT_NE(text.find(line), std::string::npos) << line << " in\n" << text;
    }
    EXPECT_EQ(text.find("00000000"), std::string::npos) << text;
    const PimResult back = folder.Run({"import", file}, "second");
    ASSERT_EQ(back.exitCode, 0) << back.errors;
    EXPECT_EQ(back.errors, "");
    EXPECT_EQ(ByUid(folder.Items("second")), items);
    const PimResult shown = folder.Run({"show", "1"}, "second");
    EXPECT_NE(shown.output.find("End\t2999-12-31T23:59\n"), std::string::npos) << shown.output;
}

// A store written before it kept to its range may hold such a date: the
// export names the item and writes nothing, rather than a date that no
// calendar reads back; mended, the item goes out.
TEST(DateRange, AnItemStoredOutsideTheRangeIsNotWrittenOut) {
    PimFolder folder;
    ASSERT_EQ(folder.Run({"add", "appointment", "--subject", "Far", "--start", "2026-12-07T09:00"}).exitCode, 0);
    {
        auto store = pimstore::Store::Open(folder.Device("device") / "pim.vol").store;
        ASSERT_TRUE(store);
        // 2147483647 minutes, as the helper once saved them: 22 January 5983 02:07.
        ASSERT_EQ(sqlite3_exec(store->Connection(), "UPDATE items SET start = 2147483647 * (1.0 / 1440) WHERE oid = 1",
                               nullptr, nullptr, nullptr),
                  SQLITE_OK);
    }
    const std::string file = (folder.root / "out.ics").string();
    const PimResult refused = folder.Run({"export", "--format", "icalendar", file});
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_NE(refused.errors.find("appointment 1 holds Start 5983-01-22T02:07," + Outside.substr(3)),
              std::string::npos)
        << refused.errors;
    EXPECT_FALSE(std::filesystem::exists(file));
    const PimResult subjectOnly = folder.Run({"edit", "1", "--subject", "Near"});
    EXPECT_EQ(subjectOnly.exitCode, 2);
    EXPECT_NE(subjectOnly.errors.find("the item's Start would be 5983-01-22T02:07," + Outside.substr(3)),
              std::string::npos)
        << subjectOnly.errors;
    ASSERT_EQ(folder.Run({"edit", "1", "--start", "2026-12-07T09:00", "--end", "2026-12-07T10:00"}).exitCode, 0);
    const PimResult mended = folder.Run({"export", "--format", "icalendar", file});
    EXPECT_EQ(mended.exitCode, 0) << mended.errors;
}

}  // namespace
}  // namespace ppc::pim::testing
